// Asynchronous latches for a network whose signals appear twice, as a
// present-state input "x_" and a next-state output: each real output gets a
// latch from its next-state copy to its present-state input, initialised
// from the graph's initial state code.
#include <cstdio>
#include <string>
#include <vector>

#include "astg/astg_internal.h"
#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "util/util.h"

void bwd_astg_latch(network_t* network, int latch_type, int keep_fanout_free) {
    /* the initial state code of the network's graph */
    astg_graph_t* astg = astg_current(network);
    astg_scode initial_code = 0;
    if (astg && astg_initial_state(astg, &initial_code) != 0) {
        fprintf(quorerr, "inconsistency during token flow (use astg_flow)\n");
        return;
    }

    /* the outputs as they are before any is added */
    std::vector<node_t*> outputs;
    for (lsHandle_t* item = network->po->first; item; item = item->next)
        outputs.push_back((node_t*)item->data);

    for (node_t* output : outputs) {
        if (!network_is_real_po(network, output))
            continue;
        node_t* present = network_find_node(network, bwd_fake_pi_name(node_long_name(output)));
        if (!present || present == output)
            continue;
        if (!keep_fanout_free && node_type(present) == NODE_PI && node_num_fanout(present) == 0) {
            network_delete_node(network, present);
            continue;
        }

        /* the next state goes out through a new output into the latch */
        node_t* driver = node_get_fanin(output, 0);
        node_t* next = network_add_fake_primary_output(network, driver);
        latch_t* latch = nullptr;
        network_create_latch(network, &latch, next, present);
        node_patch_fanin(output, driver, present);
        latch->synch_type = latch_type;
        latch->initial_value = 0;
        if (astg) {
            astg_signal_t* signal =
                astg_find_named_signal(astg, bwd_po_name(node_long_name(present)));
            if (!signal)
                fprintf(quorerr, "cannot find signal for %s\n", node_long_name(present));
            else if (astg_state_bit(signal) & initial_code)
                latch->initial_value = 1;
        }

        /* the output shows the signal, the new output its next state */
        network_change_node_name(network, output, util_strsav(bwd_po_name(node_long_name(output))));
        std::string base = bwd_po_name(node_long_name(output));
        network_change_node_name(network, next, util_strsav((base + "_next").c_str()));
    }
}
