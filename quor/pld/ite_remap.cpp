// Remapping one expensive node of an ITE mapping: the node alone is
// decomposed into a small network, mapped by a nested run and spliced back
// when that needs fewer blocks.
#include <cstdio>

#include "decomp/decomp.h"
#include "pld/ite_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The option record of a nested run: mode 0 (last gasp) maps with both
// representations and a quick phase, mode 1 with the caller's heuristic.
act_map_options_t* nested_options(int mode, act_map_options_t* caller) {
    act_map_options_t* options = act_map_options_alloc();
    options->heuristic_num = mode == 0 ? 3 : caller->heuristic_num;
    options->num_iteration = 1;
    options->collapse_fanin = 8;
    options->gain_factor = 0.001f;
    options->decomp_fanin = 4;
    options->disjoint_decomp = 0;
    options->quick_phase = mode == 0 ? 1 : 0;
    options->last_gasp = 0;
    options->break_network = 1;
    options->mode = 0.0f;
    options->collapse_fanins_of_fanout = 15;
    options->ite_fanin_limit = 40;
    options->collapse_limit_c = 3;
    options->collapse_update_expensive = 0;
    options->bdd_alternate = 0;
    options->partial_matching = caller->partial_matching;
    options->map_method = caller->map_method;
    options->var_select_lit_count = caller->var_select_lit_count;
    options->collapse_method_new = caller->collapse_method_new;
    options->decomp_method_factored = caller->decomp_method_factored;
    return options;
}

// Maps the small network, breaks it into blocks, then maps the blocks
// again without breaking them; the records cost the block network.
void map_nested(network_t* small, int mode, act_map_options_t* caller) {
    act_map_options_t* options = nested_options(mode, caller);
    act_ite_map_network_with_iter(small, options);
    act_free_ite_network(small);
    options->break_network = 0;
    act_ite_map_network_with_iter(small, options);
    act_map_options_free(options);
}

// Moves the small network's record of `from` to its image `to` in the big
// network, its names re-bound through the correspondence table.
void move_record(node_t* to, node_t* from, st_table_t* table, network_t* small,
                 act_map_options_t* options) {
    if (options->map_method == 2 || options->map_method == 3) {
        act_ite_network_update_pi(to, from, table, small);
        return;
    }
    act_ite_cost_struct_replace(to, from, options->partial_matching);
    act_ite_remap_update_ite_fields(table, small, to);
}

// Whether the node's output is driven by an internal node of its own.
bool has_internal_driver(network_t* small) {
    array_t* order = network_dfs(small);
    int length = array_length(order);
    bool internal =
        length >= 2 && node_type(array_item(node_t*, order, length - 2)) == NODE_INTERNAL;
    array_free(order);
    return internal;
}

// The remapping proper: the decomposed copy mapped, kept when it saves a
// block; the gain.
int remap_decomposed(network_t* network, node_t* node, int old_cost, int mode,
                     act_map_options_t* options) {
    /* the node alone, decomposed */
    node_t* copy = node_dup(node);
    network_t* small = network_create_from_node(copy);
    decomp_good_network(small);
    if (mode == 0)
        decomp_tech_network(small, 1000, 1000);
    else if (network_num_internal(small) == 1) {
        network_free(small);
        node_free(copy);
        return 0;
    }

    /* mapped, broken into blocks, mapped again */
    map_nested(small, mode, options);
    int new_cost = ite_print_network(small, -1);
    if (ACT_ITE_DEBUG)
        printf(" the original cost of node = %d, cost after remapping = %d\n", old_cost, new_cost);
    if (old_cost - new_cost < 1 || !has_internal_driver(small)) {
        act_free_ite_network(small);
        network_free(small);
        node_free(copy);
        return 0;
    }

    pld_remap_splice(network, node, small, ACT_ITE_DEBUG ? quorout : nullptr,
                     [&](node_t* image, node_t* part, st_table_t* table) {
                         move_record(image, part, table, small, options);
                     });
    network_free(small);
    node_free(copy);
    return old_cost - new_cost;
}

} // namespace

int act_ite_node_remap(network_t* network, node_t* node, int mode, act_map_options_t* options) {
    if (node_type(node) != NODE_INTERNAL)
        return 0;

    /* only nodes of three blocks or more with a cover worth decomposing */
    int old_cost = ite_record_of(node)->cost;
    if (ACT_ITE_DEBUG)
        printf("original cost of node %s = %d\n", node_long_name(node), old_cost);
    if (old_cost < 3 || node_num_cube(node) == 1 || node_num_cube(node) == node_num_literal(node))
        return 0;

    /* the last gasp first tries the other representation */
    int gain = 0;
    if (mode == 0 && options->bdd_alternate && act_ite_use_alternate_rep(node, options)) {
        gain = old_cost - ite_record_of(node)->cost;
        old_cost = ite_record_of(node)->cost;
        if (old_cost < 3)
            return gain;
    }
    return gain + remap_decomposed(network, node, old_cost, mode, options);
}

int act_ite_network_update_pi(node_t* node, node_t* part, st_table_t* table, network_t* small) {
    ite_cost_t* from = ite_record_of(part);
    network_t* blocks = from->network;
    ite_cost_t* to = act_free_ite_node(node);
    to->node = node;
    if (!blocks) {
        /* a constant or a buffer: no block */
        to->cost = 0;
        return 0;
    }

    /* inputs standing for inner nodes of the small network take their images' names */
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(blocks, gen, input) {
        node_t* inner = network_find_node(small, node_long_name(input));
        char* image = nullptr;
        if (inner && node_type(inner) == NODE_INTERNAL && st_lookup(table, (char*)inner, &image))
            network_change_node_name(blocks, input, util_strsav(node_long_name((node_t*)image)));
    }

    /* the block network moves to the node */
    to->network = blocks;
    to->cost = network_num_nonzero_cost_nodes(blocks);
    from->network = nullptr;
    return 0;
}
