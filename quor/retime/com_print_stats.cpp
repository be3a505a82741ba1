// The _print_stats command: the period, registers and areas of a network as
// its retiming graph sees them.
#include <cstdlib>

#include "graph/graph.h"
#include "error/error.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "retime/retime_internal.h"
#include "util/util.h"

namespace {

void print_stg_data(network_t* network) {
    stg_t* stg = network_stg(network);
    if (!stg)
        return;
    fprintf(quorout, "STG data: %d inputs, %d outputs, %d states, %d edges\n",
            (int)(long)g_get_g_slot_static(stg, 2), (int)(long)g_get_g_slot_static(stg, 3),
            (int)(long)g_get_g_slot_static(stg, 5), (int)(long)g_get_g_slot_static(stg, 4));
}

} // namespace

int com__print_stats(network_t** network, int argc, char** argv) {
    /* options: the delay and area of a register */
    retime_debug = 0;
    double register_delay = 0.0, register_area = 1.0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "d:a:")) != -1;) {
        if (option == 'd') {
            register_delay = strtod(util_optarg, nullptr);
        } else if (option == 'a') {
            register_area = strtod(util_optarg, nullptr);
        } else {
            fprintf(quorout, "Unknown option\n");
            return 1;
        }
    }

    /* a network that is only a state transition graph */
    if (network_num_pi(*network) == 0 && network_num_po(*network) == 0) {
        print_stg_data(*network);
        return 0;
    }

    /* the model: mapped when a library is loaded and the network is mapped */
    int mapped = 1;
    if (!lib_get_library() || !lib_network_is_mapped(*network)) {
        fprintf(quorout, "Using the \"unit-fanout\" delay model\n");
        mapped = 0;
    }

    /* the graph and the latch data */
    error_init();
    re_graph_t* graph = retime_network_to_graph(*network, 1, mapped);
    if (!graph) {
        fprintf(quorerr, "%s", error_string());
        return 1;
    }
    re_delete_temp_nodes(*network);
    int unknown_type, initial_state_flag = 1, latch_type;
    if (retime_get_clock_data(*network, mapped, &unknown_type, &initial_state_flag, &latch_type,
                              &register_delay, &register_area)) {
        fprintf(quorerr, "%s", error_string());
        re_graph_free(graph);
        return 1;
    }

    /* the figures */
    int registers = lsLength((*network)->latch);
    fprintf(quorout, "Latch-delay %5.3f, Area %6.2f\n", register_delay, register_area);
    fprintf(quorout, "Cycle delay         = %-5.2f\n", re_cycle_delay(graph, register_delay));
    fprintf(quorout, "Number of registers = %-d\n", registers);
    fprintf(quorout, "Register area       = %-5.2f\n", registers * register_area);
    fprintf(quorout, "Combinational area  = %-5.2f\n\n", re_sum_node_area(graph));
    print_stg_data(*network);
    re_graph_free(graph);
    return 0;
}
