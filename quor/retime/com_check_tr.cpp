// The _check_tr command: a network translated into its retiming graph and
// rebuilt from it unchanged, with every stage printed.
#include "clock/clock.h"
#include "command/command.h"
#include "delay/delay.h"
#include "error/error.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "retime/retime_internal.h"
#include "util/util.h"

namespace {

// The network as print, print_io and print_latch show it.
void print_network(network_t* network) {
    com_execute(&network, "print");
    com_execute(&network, "print_io");
    com_execute(&network, "print_latch");
}

// Gives up on a translation: the network loses its temporary nodes.
int give_up(network_t* network, re_graph_t* graph) {
    re_delete_temp_nodes(network);
    re_graph_free(graph);
    return 1;
}

} // namespace

int com__check_tr(network_t** network, int argc, char** argv) {
    /* options: -n, the unmapped model */
    retime_debug = 100;
    error_init();
    int mapped = 1;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "n")) != -1;) {
        mapped = 0;
        if (option != 'n') {
            fprintf(quorout, "Unknown option \n");
            return 1;
        }
    }
    if (network_num_pi(*network) == 0 && network_num_po(*network) == 0)
        return 0;

    /* the latches' drivers and the network as it is */
    fprintf(quorout, "Latches have true inputs\n");
    for (lsHandle_t* item = (*network)->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        fprintf(quorout, "%s \n", node_name(latch->latch_input->fanin[0]));
    }
    fprintf(quorout, "\n\n \t Initial Network \n\n");
    print_network(*network);

    /* the graph */
    if (mapped)
        mapped = lib_network_is_mapped(*network);
    re_graph_t* graph = retime_network_to_graph(*network, 1, mapped);
    if (!graph) {
        fprintf(quorerr, "%s", error_string());
        return 1;
    }
    fprintf(quorout, "\n\n \t Corresponding retiming graph \n\n");
    retime_dump_graph(quorout, graph);
    retime_check_graph(graph);

    /* the latch data */
    int unknown_type, initial_state_flag = 1, latch_type;
    double register_delay = 0.0, register_area = 1.0;
    if (retime_get_clock_data(*network, mapped, &unknown_type, &initial_state_flag, &latch_type,
                              &register_delay, &register_area)) {
        fprintf(quorerr, "%s", error_string());
        return give_up(*network, graph);
    }
    retime_report_unknown_type(unknown_type, latch_type);
    fprintf(quorout, "Latch-delay %5.3f, Area %6.2f\n", register_delay, register_area);

    /* the network rebuilt from the unchanged graph */
    network_t* rebuilt = retime_graph_to_network(graph, mapped);
    if (!rebuilt) {
        fprintf(quorerr, "Unable to reconstruct network: %s", error_string());
        return give_up(*network, graph);
    }
    fprintf(quorout, "\n\n \t Final Network \n\n");
    print_network(rebuilt);
    if (mapped && !lib_network_is_mapped(rebuilt)) {
        fprintf(quorout, "Network after translation is not mapped\n");
        network_free(rebuilt);
        return give_up(*network, graph);
    }

    /* the rebuilt network takes the old one's place */
    network_clock_dup(*network, rebuilt);
    delay_network_dup(rebuilt, *network);
    network_free(*network);
    *network = rebuilt;
    re_delete_temp_nodes(rebuilt);
    re_graph_free(graph);
    return 0;
}
