// Iterative improvement of an ITE mapping: big nodes remapped by
// decomposition or through their factored form, cheap nodes collapsed into
// their fanouts, and the last gasp remapping every expensive node once more.
#include <cstdio>
#include <cstdlib>

#include "pld/ite_internal.h"
#include "util/util.h"

namespace {

// Whether a node is worth remapping: internal, expensive, of several cubes
// not all single literals.
bool is_big(node_t* node, int fanin_bound) {
    return node_type(node) == NODE_INTERNAL && node_num_fanin(node) >= fanin_bound &&
           ite_record_of(node)->cost >= 3 && node_num_cube(node) > 1 &&
           node_num_cube(node) != node_num_literal(node);
}

// One remapping pass over the big nodes; the gain.
int remap_big_nodes(network_t* network, act_map_options_t* options) {
    int gain = 0;
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (!is_big(node, options->decomp_fanin))
            continue;
        switch (options->decomp_method_factored) {
        case 0:
            gain += act_ite_node_remap(network, node, 1, options);
            break;
        case 1:
            gain += act_ite_map_factored_form(node, options);
            break;
        default:
            puts("unexpected DECOMP_METHOD");
            fflush(stdout);
            exit(1);
        }
    }
    array_free(order);
    return gain;
}

// The last gasp over every internal node in DFS order; the gain.
int last_gasp_pass(network_t* network, act_map_options_t* options) {
    int total = 0;
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++)
        total += act_ite_node_remap(network, array_item(node_t*, order, i), 0, options);
    array_free(order);
    return total;
}

// A record of the node alone, with every field zero.
ite_cost_t* fresh_record(node_t* node) {
    ite_cost_t* record = ALLOC(ite_cost_t, 1);
    *record = ite_cost_t{};
    record->node = node;
    return record;
}

// Puts `kept` back into the node's slot, releasing the record there.
void restore_record(node_t* node, ite_cost_t* kept) {
    ite_free_cost_struct(act_free_ite_node(node));
    node->ite_slot = kept;
}

} // namespace

int act_ite_iterative_improvement(network_t* network, act_map_options_t* options) {
    if (options->num_iteration > 0)
        ite_improve_network(network, options);
    if (options->last_gasp == 1) {
        int total = last_gasp_pass(network, options);
        if (ACT_ITE_STATISTICS)
            printf("total gain in remapping = %d\n", total);
    }
    if (ACT_ITE_DEBUG >= 4)
        network_check(network);
    if (ACT_ITE_STATISTICS)
        printf("block count = %d\n", ite_print_network(network, -1));
    return 0;
}

int ite_improve_network(network_t* network, act_map_options_t* options) {
    for (int iteration = 0; iteration < options->num_iteration;) {
        /* big nodes remapped */
        int gain = remap_big_nodes(network, options);
        if (ACT_ITE_DEBUG)
            printf("---Gain in decomp_big_nodes = %d\n", gain);
        if (ACT_ITE_DEBUG > 3)
            network_check(network);

        /* cheap nodes collapsed */
        gain += act_ite_partial_collapse(network, options);
        iteration++;
        if (ACT_ITE_DEBUG && gain != 0) {
            printf("gain after an iteration = %d\n", gain);
            ite_print_network(network, iteration);
        }
        if (gain < 1)
            break;
    }
    return 0;
}

int act_ite_map_factored_form(node_t* node, act_map_options_t* options) {
    if (node_type(node) != NODE_INTERNAL)
        return 0;

    /* the current record put aside, a fresh one for the factored form */
    ite_cost_t* old = ite_record_of(node);
    node->ite_slot = fresh_record(node);
    ite_vertex_t* root = act_ite_create_from_factored_form(node, options);
    if (!root) {
        restore_record(node, old);
        return 0;
    }
    ite_record_of(node)->ite = root;
    int gain = old->cost - act_ite_map_and_record(node);

    /* kept only when it saves a block */
    if (gain < 1) {
        restore_record(node, old);
        return 0;
    }
    ite_cost_t* fresh = ite_record_of(node);
    node->ite_slot = old;
    restore_record(node, fresh);
    return gain;
}

int act_ite_use_alternate_rep(node_t* node, act_map_options_t* options) {
    node_type_t type = node_type(node);
    if (type == NODE_PI || type == NODE_PO || options->heuristic_num == 3)
        return 0;
    ite_cost_t* record = ite_record_of(node);
    if (record->cost <= 2 || record->network)
        return 0;

    /* the ACT against the ITE (heuristics 0 and 1), or the ITE against the ACT */
    bool act_candidate = options->heuristic_num != 2;
    if (act_candidate ? !record->ite : !record->act)
        return 0;
    int cost;
    if (act_candidate) {
        record->act = my_create_act(node, options->mode, nullptr, node_network(node), nullptr);
        cost = act_bdd_make_tree_and_map(node);
    } else {
        make_ite(node);
        cost = act_ite_make_tree_and_map(node);
    }

    /* an ACT wins ties, an ITE must be strictly cheaper */
    bool wins = act_candidate ? cost <= record->cost : cost < record->cost;
    if (wins == act_candidate) {
        ite_my_free(record->ite);
        record->ite = nullptr;
    } else {
        my_free_act(record->act);
        record->act = nullptr;
    }
    if (!wins)
        return 0;
    record->cost = cost;
    record->node = node;
    record->arrival_time = act_candidate ? record->act->arrival_time : record->ite->arrival_time;
    return 1;
}

network_t* act_ite_network_remap(network_t* network, act_map_options_t* options) {
    int total = last_gasp_pass(network, options);
    if (ACT_ITE_STATISTICS)
        printf("total gain after remapping = %d\n", total);
    return network;
}

int act_last_gasp(network_t* network, act_map_options_t* options) {
    int total = last_gasp_pass(network, options);
    if (ACT_ITE_STATISTICS)
        printf("total gain in remapping = %d\n", total);
    return total;
}

int ite_print_network(network_t* network, int iteration) {
    return act_network_block_total(
        network, iteration, ACT_ITE_DEBUG,
        [](node_t* node, void*) { return ite_record_of(node)->cost; }, nullptr);
}
