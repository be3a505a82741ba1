// The improvement loop of act_map in area mode: big expensive nodes are
// decomposed again, then nodes are collapsed into their fanouts, until an
// iteration gains too little.
#include <cstdio>

#include "pld/act_internal.h"
#include "util/util.h"

namespace {

// Remaps every big node of more than two blocks whose cover is neither one
// cube nor an OR of literals; the blocks saved.
int decomp_big_nodes(network_t* network, st_table_t* cost_table, act_map_options_t* options) {
    int gain = 0;
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        node_function_t function = node_function(node);
        if (function == FUNC_PI || function == FUNC_PO)
            continue;
        if (node_num_fanin(node) < options->decomp_fanin || cost_of_node(node, cost_table) <= 2 ||
            node_num_cube(node) <= 1 || node_num_literal(node) == node_num_cube(node))
            continue;
        gain += act_node_remap(network, node, cost_table, 1, options->heuristic_num);
    }
    array_free(order);
    return gain;
}

// The greedy collapse, announced under tracing as the way without solver.
int collapse_without_solver(network_t* network, st_table_t* cost_table,
                            act_map_options_t* options) {
    if (ACT_DEBUG) {
        printf("YOU DO NOT HAVE LINDO INTEGER PROGRAMMING PACKAGE\n");
        printf("\tIN YOUR PATH.\n");
        printf("CONTINUING WITHOUT LINDO.....\n");
        printf("PLEASE OBTAIN LINDO FROM\n");
        printf("\tthe supplier of your solver\n");
        printf("\t(postal address not recorded)\n");
        printf("\t(telephone number not recorded)\n");
    }
    return act_partial_collapse_without_lindo(network, cost_table, options);
}

} // namespace

void improve_network(network_t* network, st_table_t* cost_table, act_map_options_t* options) {
    for (int iteration = 0;;) {
        /* the big nodes decomposed again */
        int cost_before = print_network(network, cost_table, iteration);
        int gain = decomp_big_nodes(network, cost_table, options);
        if (ACT_DEBUG)
            printf("---Gain in decomp_big_nodes = %d\n", gain);
        network_check(network);
        if (ACT_DEBUG && gain > 0)
            print_network(network, cost_table, iteration);

        /* then collapsed, unless this was the last decomposition */
        if (++iteration > options->num_iteration)
            return;
        bool no_candidate = false;
        if (options->collapse_fanin != 0 && !act_ip_solver_present()) {
            gain += collapse_without_solver(network, cost_table, options);
        } else if (options->collapse_fanin != 0) {
            int ip_gain = act_ip_collapse(network, cost_table, options, iteration);
            if (ip_gain < 0)
                gain += act_partial_collapse_without_lindo(network, cost_table, options);
            else
                gain += ip_gain;
            no_candidate = ip_gain == 0;
            if (ACT_DEBUG && ip_gain > 0)
                print_network(network, cost_table, iteration);
        }
        if ((float)cost_before * options->gain_factor > (float)gain) {
            if (ACT_DEBUG && no_candidate) {
                printf("****no significant improvement in iteration_gain***\n");
                printf("cost_network before iter. = %d, iteration_gain = %d\n", cost_before, gain);
            }
            return;
        }
    }
}
