// Node remapping of act_map: an expensive node is decomposed into a small
// network of its own, mapped by a nested run, and spliced back when that
// costs fewer blocks.
#include <cstdio>

#include "decomp/decomp.h"
#include "pld/act_internal.h"
#include "pld/pld_internal.h"
#include "util/util.h"

namespace {

// The option record of a nested mapping run: method 0 maps two-input
// gates with both heuristics, a quick phase and two improvement
// iterations; the others map the algebraic decomposition once.
act_map_options_t* nested_options(int method, int heuristic) {
    act_map_options_t* options = act_map_options_alloc();
    options->gain_factor = 0.001f;
    options->mode = 0.0f;
    if (method == 0) {
        options->heuristic_num = 4;
        options->num_iteration = 2;
        options->collapse_fanin = 4;
        options->decomp_fanin = 4;
        options->quick_phase = 1;
    } else {
        options->heuristic_num = heuristic;
    }
    return options;
}

void release_small(network_t* small, st_table_t* table) {
    free_cost_table(table);
    st_free_table(table);
    network_free(small);
}

// Moves the small network's record of `from` into the cost table for
// `to`, its ACT's names re-bound through the correspondence.
void move_record(st_table_t* small_table, node_t* from, st_table_t* corr, network_t* small,
                 node_t* to, st_table_t* cost_table) {
    char* key = node_long_name(from);
    char* record = nullptr;
    if (!st_delete(small_table, &key, &record))
        return;
    FREE(key);
    act_remap_update_act_fields(corr, small, to, (act_cost_t*)record);
    act_replace_cost_record(cost_table, to, (act_cost_t*)record);
}

} // namespace

int act_node_remap(network_t* network, node_t* node, st_table_t* cost_table, int method,
                   int heuristic) {
    /* only nodes of two or more blocks with a cover worth decomposing */
    if (node_type(node) == NODE_PI || node_type(node) == NODE_PO)
        return 0;
    int old_cost = cost_of_node(node, cost_table);
    if (ACT_DEBUG)
        printf("original cost of node %s = %d\n", node_long_name(node), old_cost);
    if (old_cost < 2 || node_num_cube(node) == 1 || node_num_cube(node) == node_num_literal(node))
        return 0;

    /* the node alone, decomposed */
    network_t* small = network_create_from_node(node);
    decomp_good_network(small);
    if (method == 1 && network_num_internal(small) == 1) {
        network_free(small);
        return 0;
    }
    if (method == 0)
        decomp_tech_network(small, 2, 2);

    /* the nested mapping */
    act_map_options_t* options = nested_options(method, heuristic);
    st_table_t* small_table = st_init_table(strcmp, st_strhash);
    small = act_map_network(small, options, small_table);
    act_map_options_free(options);
    int new_cost = print_network(small, small_table, -1);
    if (ACT_DEBUG)
        printf(" the original cost of node = %d, cost after remapping = %d\n", old_cost, new_cost);
    if (old_cost - new_cost <= 0) {
        release_small(small, small_table);
        return 0;
    }

    /* the decomposed nodes join the network, the root replaces the node */
    pld_remap_splice(network, node, small, ACT_DEBUG ? stdout : nullptr,
                     [&](node_t* image, node_t* part, st_table_t* corr) {
                         move_record(small_table, part, corr, small, image, cost_table);
                     });
    release_small(small, small_table);
    return old_cost - new_cost;
}

int act_network_remap(network_t* network, st_table_t* cost_table) {
    int total = 0;
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++)
        total += act_node_remap(network, array_item(node_t*, order, i), cost_table, 0, 0);
    array_free(order);
    if (ACT_STATISTICS)
        printf("total gain after remapping = %d\n", total);
    return total;
}
