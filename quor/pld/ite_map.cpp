// The ITE mapping driver: every internal node gets a direct match, an ITE or
// an ACT and its block count; then the improvement steps and the report.
#include <cstdio>
#include <cstdlib>

#include "decomp/decomp.h"
#include "pld/ite_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

const char map_source[] = "pld/ite_map";

int is_constant_or_buffer(node_t* node) {
    node_function_t function = node_function(node);
    return function == FUNC_ZERO || function == FUNC_ONE || function == FUNC_BUF;
}

// The ACT alternative: built, costed and installed in the record.
int install_act(node_t* node, ite_cost_t* record, act_map_options_t* options) {
    record->act = my_create_act(node, options->mode, nullptr, node_network(node), nullptr);
    int cost = act_bdd_make_tree_and_map(node);
    record->cost = cost;
    record->node = node;
    record->arrival_time = record->act->arrival_time;
    return cost;
}

// The ITE of the old construction, built, costed and recorded.
int install_ite(node_t* node) {
    make_ite(node);
    return act_ite_map_and_record(node);
}

[[noreturn]] void unknown_map_method(int method) {
    printf("mapping method %d not known\n", method);
    fflush(stdout);
    exit(1);
}

// The option fields a per-node mapping run changes.
struct saved_fields_t {
    int collapse_fanin, num_iteration, break_network, last_gasp, map_method;
};

saved_fields_t save_fields(const act_map_options_t* options) {
    return {options->collapse_fanin, options->num_iteration, options->break_network,
            options->last_gasp, options->map_method};
}

void restore_fields(act_map_options_t* options, const saved_fields_t& saved) {
    options->collapse_fanin = saved.collapse_fanin;
    options->num_iteration = saved.num_iteration;
    options->break_network = saved.break_network;
    options->last_gasp = saved.last_gasp;
    options->map_method = saved.map_method;
}

// Maps the small network with one improvement iteration, breaks it into
// blocks and releases its records; the blocks it holds.
int map_into_blocks(network_t* small, act_map_options_t* options) {
    act_ite_map_network_with_iter(small, options);
    act_free_ite_network(small);
    return network_num_nonzero_cost_nodes(small);
}

} // namespace

void act_ite_map_network_with_iter(network_t* network, act_map_options_t* options) {
    act_ite_map_network(network, options);
    act_ite_iterative_improvement(network, options);
    if (options->break_network == 1)
        act_ite_break_network(network, options);
}

int act_ite_map_network(network_t* network, act_map_options_t* options) {
    if (options->map_method < 0 || options->map_method > 3)
        unknown_map_method(options->map_method);
    int total = 0;
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++)
        total += act_ite_map_node_by_method(array_item(node_t*, order, i), options);
    array_free(order);
    if (ACT_ITE_DEBUG || ACT_ITE_STATISTICS)
        printf("number of basic blocks = %d\n", total);
    return total;
}

int act_ite_map_node(node_t* node, act_map_options_t* options) {
    if (node_type(node) != NODE_INTERNAL)
        return 0;
    ite_cost_t* record = act_free_ite_node(node);

    /* a direct match onto one block */
    act_match_t* match = act_is_act_function(node, options->partial_matching, act_is_or_used);
    if (match) {
        record->match = match;
        record->node = node;
        record->cost = is_constant_or_buffer(node) ? 0 : 1;
        record->arrival_time = 0.0;
        return record->cost;
    }

    /* else by the heuristic */
    switch (options->heuristic_num) {
    case 0:
        return install_ite(node);
    case 2:
        return install_act(node, record, options);
    case 3: {
        int cost = install_ite(node);
        if (cost < 3 || node_num_fanin(node) > options->ite_fanin_limit)
            return cost;
        ite_vertex_t* ite = record->ite;
        record->ite = nullptr;
        int act_cost = install_act(node, record, options);
        if (cost < act_cost) {
            /* the ITE is strictly cheaper: it stays */
            my_free_act(record->act);
            record->act = nullptr;
            record->ite = ite;
            record->cost = cost;
            record->arrival_time = ite->arrival_time;
            return cost;
        }
        ite_my_free(ite);
        return act_cost;
    }
    default:
        fail(map_source, 173, "heuristic number out of range");
    }
}

int act_ite_new_map_node(node_t* node, act_map_options_t* options) {
    node_type_t type = node_type(node);
    if (type == NODE_PI || type == NODE_PO)
        return 0;
    act_free_ite_node(node);
    act_ite_intermediate_new_make_ite(node, options);
    return act_ite_map_and_record(node);
}

int act_ite_map_node_by_method(node_t* node, act_map_options_t* options) {
    switch (options->map_method) {
    case 0:
        return act_ite_map_node(node, options);
    case 1:
        return act_ite_new_map_node(node, options);
    case 2:
    case 3:
        return act_ite_map_node_with_iter_imp(node, options);
    default:
        unknown_map_method(options->map_method);
    }
}

int act_ite_map_node_with_iter_imp(node_t* node, act_map_options_t* options) {
    node_type_t type = node_type(node);
    if (type == NODE_PI || type == NODE_PO)
        return 0;
    ite_cost_t* record = act_free_ite_node(node);
    record->node = node;
    if (is_constant_or_buffer(node)) {
        record->cost = 0;
        return 0;
    }

    /* the node as a network of its own, mapped by the new construction */
    network_t* small = network_create_from_node(node);
    saved_fields_t saved = save_fields(options);
    if (saved.map_method == 3)
        options->collapse_fanin = 0;
    options->num_iteration = 1;
    options->map_method = 1;
    options->break_network = 1;
    options->last_gasp = 0;
    record->cost = map_into_blocks(small, options);

    /* method 2 maps the blocks once more unless the node is an AND or an OR */
    node_function_t function = node_function(node);
    if (saved.map_method == 2 && record->cost > 2 && function != FUNC_AND && function != FUNC_OR)
        record->cost = map_into_blocks(small, options);

    record->network = small;
    restore_fields(options, saved);
    return record->cost;
}

int act_bdd_make_tree_and_map(node_t* node) {
    act_vertex_t* root = act_slot_of(node)->local->act->root;
    root->node = node;
    int total = map_act_trees(node, root);

    /* the slot lets go of the ACT, whose vertices stay with the caller */
    act_act_free(node);
    return total;
}

int network_num_nonzero_cost_nodes(network_t* network) {
    int count = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_INTERNAL && !is_constant_or_buffer(node))
            count++;
    }
    return count;
}

void act_ite_preprocess(network_t* network, act_map_options_t* options) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) == NODE_INTERNAL &&
            node_num_literal(node) > options->quick_decomp_literal_limit)
            decomp_quick_node(network, node);
    }
    array_free(order);
}

node_t** act_ite_order_fanins(node_t* node) {
    int n = node_num_fanin(node);
    node_t** fanins = ALLOC(node_t*, n > 0 ? n : 1);
    for (int i = 0; i < n; i++)
        fanins[i] = node_get_fanin(node, i);
    return fanins;
}
