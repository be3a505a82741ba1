// The `print_stats` command: one line of counts for the network (inputs,
// outputs, nodes, latches, literals of the covers and of the factored forms),
// or the cube and literal counts of chosen nodes.
#include <cstdint>
#include <cstdio>

#include "array/array.h"
#include "command/command.h"
#include "factor/factor.h"
#include "io/io_internal.h"
#include "list/list.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

int print_stats_usage() {
    fprintf(quorerr, "print_stats [-d] [-f] [n1 n2 ...]\n");
    return 1;
}

int stg_count(stg_t* stg, int slot) { return (int)(std::intptr_t)g_get_g_slot_static(stg, slot); }

// The line of the whole network; a state transition graph gives the input
// and output counts of the machine.
void print_network_stats(network_t* network) {
    int latches = lsLength(network->latch);
    int inputs = network_num_pi(network) - latches;
    int outputs = network_num_po(network) - latches;
    if (stg_t* stg = network_stg(network)) {
        inputs = stg_count(stg, STG_NUM_INPUTS);
        outputs = stg_count(stg, STG_NUM_OUTPUTS);
    }

    /* literals of every node: inputs and outputs count none */
    int sop_literals = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) sop_literals += node_num_literal(node);
    int factored_literals = network_factored_literals(network);

    fprintf(quorout, "%-5s  pi=%2d  po=%2d  node=%3d  latch=%2d  lits(sop)=%4d  lits(ff)=%4d\n",
            network_name(network), inputs, outputs, network_num_internal(network), latches,
            sop_literals, factored_literals);
}

void print_node_stats(node_t* node) {
    if (node->type == NODE_PI)
        fprintf(quorout, "%-10s (primary input)\n", node_name(node));
    else if (node->type == NODE_PO)
        fprintf(quorout, "%-10s (primary output)\n", node_name(node));
    else
        fprintf(quorout, "%-10s %d terms, %d literals\n", node_name(node), node_num_cube(node),
                node_num_literal(node));
}

} // namespace

int com_print_stats(network_t** network, int argc, char** argv) {
    /* options; -f is accepted and changes nothing */
    int dont_care = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "fd")) != -1;) {
        if (option == 'd')
            dont_care = 1;
        else if (option != 'f')
            return print_stats_usage();
    }
    network_t* shown = dont_care ? (*network)->dc_network : *network;
    if (!shown)
        return 0;

    /* the whole network */
    if (util_optind == argc) {
        print_network_stats(shown);
        return 0;
    }

    /* the chosen nodes in order */
    array_t* nodes = com_get_nodes(shown, argc - util_optind + 1, argv + util_optind - 1);
    int result = 0;
    if (array_length(nodes) == 0)
        result = print_stats_usage();
    for (int i = 0; i < array_length(nodes); i++)
        print_node_stats(array_item(node_t*, nodes, i));
    array_free(nodes);
    return result;
}
