// latch_output: latches moved forward until each given primary output is
// driven directly by a latch; the command and its engine.
#include <cstdlib>

#include "command/command.h"
#include "io/io.h"
#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "st/st.h"
#include "util/util.h"

namespace {

enum class output_state_t { done, moved, blocked };

// One step for the output: done when its driver is a latch output or a
// constant, moved after a forward retiming step, blocked when its driver
// depends on a real primary input through logic only.
output_state_t latch_output_step(network_t* network, node_t* output, int verbose) {
    node_t* driver = node_get_fanin(output, 0);
    if (node_type(driver) == NODE_PI && latch_from_node(driver))
        return output_state_t::done;
    if (node_type(driver) == NODE_INTERNAL && node_num_fanin(driver) == 0) {
        fprintf(quorerr, "Warning: node \"%s\" is fed by a constant\n", io_name(output, 0));
        return output_state_t::done;
    }
    /* a real primary input driving the output is a combinational dependency */
    st_table_t* visited = st_init_table(st_ptrcmp, st_ptrhash);
    node_t* candidate = get_candidate_node_rec(driver, visited);
    st_free_table(visited);
    if (!candidate)
        return output_state_t::blocked;
    move_latches_forward(network, candidate, verbose);
    network_sweep(network);
    return output_state_t::moved;
}

} // namespace

int Prl_LatchOutput(network_t* network, array_t* nodes, int verbose) {
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* output = array_item(node_t*, nodes, i);
        if (!network_is_real_po(network, output)) {
            fprintf(quorerr, "cannot apply latch_output to node %s\n", io_name(output, 0));
            return 1;
        }
        network_sweep(network);
        output_state_t state;
        while ((state = latch_output_step(network, output, verbose)) == output_state_t::moved) {
        }
        if (state == output_state_t::blocked) {
            fprintf(quorerr, "Combinational logic dependency detected for node \"%s\":",
                    io_name(output, 0));
            fprintf(quorerr, "latches cannot be moved forward\n");
            return 1;
        }
    }
    return 0;
}

int com_latch_output(network_t** network, int argc, char** argv) {
    int verbose = 0;
    int c;
    util_getopt_reset();
    while ((c = util_getopt(argc, argv, "v:")) != -1) {
        if (c != 'v') {
            fprintf(quorerr, "latch_output [-v verbosity_level] <node_list>\n");
            return 1;
        }
        verbose = atoi(util_optarg);
    }
    if (!*network || lsLength((*network)->nodes) == 0) {
        fprintf(quorerr, "no network specified\n");
        return 1;
    }
    array_t* nodes = com_get_true_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    int status = Prl_LatchOutput(*network, nodes, verbose);
    array_free(nodes);
    return status;
}
