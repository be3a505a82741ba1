// The act_map driver: every node's ACT built by the chosen heuristic and
// covered with basic blocks, its cost record kept in the cost table; the
// network cost and the release of the table.
#include <cstdio>
#include <cstdlib>

#include "decomp/decomp.h"
#include "pld/act_internal.h"
#include "util/util.h"

namespace {

// Enters a node's record under a copy of its name.
void enter_record(st_table_t* cost_table, node_t* node, act_cost_t* record) {
    st_insert(cost_table, util_strsav(node_long_name(node)), (char*)record);
}

// The ACT of the node's local entry, handed over to the caller.
act_vertex_t* take_local_act(node_t* node) {
    act_slot_t* slot = act_slot_of(node);
    act_vertex_t* root = slot->local->act->root;
    slot->local->act->root = nullptr;
    return root;
}

// What mapping one node needs: the options, and in delay mode the network,
// the delay table and the records of the fanins.
struct map_context_t {
    act_map_options_t* options;
    network_t* network;
    array_t* delay_table;
    st_table_t* cost_table;
};

// Maps the ACT of the node's local entry (area or delay covering); the
// record owns the ACT and the entry is released.
act_cost_t* map_local_act(node_t* node, const map_context_t& c) {
    act_vertex_t* root = take_local_act(node);
    root->node = node;
    act_cost_t* record =
        c.options->mode == 0.0f
            ? make_tree_and_map(node, root)
            : make_tree_and_map_delay(node, root, c.network, c.delay_table, c.cost_table,
                                      c.options->mode);
    local_actFree(node);
    return record;
}

act_cost_t* map_by_cofactor_tree(node_t* node, const map_context_t& c) {
    make_act(node);
    return map_local_act(node, c);
}

act_cost_t* map_by_order(node_t* node, const map_context_t& c) {
    my_create_act(node, c.options->mode, c.cost_table, c.network, c.delay_table);
    return map_local_act(node, c);
}

} // namespace

act_cost_t* act_evaluate_map_cost(node_t* node, act_map_options_t* options, network_t* network,
                                  array_t* delay_table, st_table_t* cost_table) {
    if (ACT_DEBUG)
        node_print(stdout, node);

    /* an OR of single literals or a single cube: always an ordered ACT */
    map_context_t c{options, network, delay_table, cost_table};
    int cubes = node_num_cube(node), literals = node_num_literal(node);
    if (literals == cubes || cubes == 1)
        return map_by_order(node, c);

    switch (options->heuristic_num) {
    case 1:
        return map_by_order(node, c);
    case 2:
        return map_by_cofactor_tree(node, c);
    case 3:
        if (node_num_fanin(node) <= MAXOPTIMAL || literals == node_num_fanin(node))
            return map_by_order(node, c);
        return map_by_cofactor_tree(node, c);
    case 4: {
        /* both; the cofactor tree only when strictly better */
        act_cost_t* tree = map_by_cofactor_tree(node, c);
        if (tree->cost <= 1)
            return tree;
        act_cost_t* ordered = map_by_order(node, c);
        bool tree_better = options->mode == 0.0f ? tree->cost < ordered->cost
                                                 : tree->arrival_time < ordered->arrival_time;
        if (tree_better) {
            free_cost_struct(ordered);
            return tree;
        }
        free_cost_struct(tree);
        return ordered;
    }
    default:
        printf("Error: act_map_evaluate(): %d is not a valid heuristic number\n",
               options->heuristic_num);
        exit(1);
    }
}

network_t* act_map_network(network_t* network, act_map_options_t* options,
                           st_table_t* cost_table) {
    /* optional disjoint decomposition first; the delay table in delay mode */
    if (options->disjoint_decomp)
        decomp_disj_network(network);
    int delay_mode = options->mode != 0.0f;
    array_t* delay_table = delay_mode ? act_read_delay(options->delayfile) : nullptr;

    /* every node after its fanins */
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        switch (node_function(node)) {
        case FUNC_PI:
            if (delay_mode)
                act_set_pi_arrival_time_node(node, cost_table);
            break;
        case FUNC_PO:
            break;
        case FUNC_ZERO:
        case FUNC_ONE:
            enter_record(cost_table, node,
                         act_allocate_cost_node(node, 0, 0.0, -1.0, -1.0, 0, 0.0, -1.0, nullptr));
            break;
        default:
            enter_record(cost_table, node,
                         delay_mode ? act_evaluate_map_cost(node, options, network, delay_table,
                                                            cost_table)
                                    : act_evaluate_map_cost(node, options, nullptr, nullptr,
                                                            nullptr));
            break;
        }
    }
    array_free(order);

    /* area mode: the improvements, then the network cost */
    if (!delay_mode) {
        if (options->num_iteration >= 1)
            improve_network(network, cost_table, options);
        if (options->quick_phase)
            act_quick_phase(network, options, cost_table);
        if (ACT_DEBUG)
            network_check(network);
        if (options->last_gasp)
            act_network_remap(network, cost_table);
    }
    int blocks = print_network(network, cost_table, -1);
    if (ACT_STATISTICS)
        printf(" block count: %d\n", blocks);
    network_check(network);

    /* the basic blocks and their netlist */
    if (options->break_network) {
        network = act_break_network(network, cost_table);
        if (ACT_STATISTICS || ACT_DEBUG)
            printf(" number of blocks using OR gate = %d\n", num_or_patterns);
    }
    if (delay_table)
        array_free(delay_table);
    return network;
}

int act_network_block_total(network_t* network, int iteration, int debug,
                            int (*cost_of)(node_t* node, void* arg), void* arg) {
    if (debug)
        printf("printing network %s\n", network_name(network));
    int total = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_PI || node_type(node) == NODE_PO)
            continue;
        int cost = cost_of(node, arg);
        if (debug) {
            node_print(stdout, node);
            printf("cost = %d\n\n", cost);
        }
        total += cost;
    }
    if (debug) {
        if (iteration < 0)
            printf("**** total cost of network after all iterations is %d\n***", total);
        else
            printf("**** total cost of network after iteration %d is %d\n***", iteration,
                   total);
    }
    return total;
}

int print_network(network_t* network, st_table_t* cost_table, int iteration) {
    return act_network_block_total(
        network, iteration, ACT_DEBUG,
        [](node_t* node, void* table) { return cost_of_node(node, (st_table_t*)table); },
        cost_table);
}

int cost_of_node(node_t* node, st_table_t* cost_table) {
    return act_cost_of(node, cost_table)->cost;
}

void free_cost_struct(act_cost_t* record) {
    if (ACT_DEBUG && record->cost && record->act)
        act_check(record->act);
    my_free_act(record->act);
    FREE(record);
}

int free_table_entry(char* key, char* value, char* arg) {
    (void)arg;
    free_cost_struct((act_cost_t*)value);
    FREE(key);
    return 2;
}

int free_table_entry_without_freeing_key(char* key, char* value, char* arg) {
    (void)key;
    (void)arg;
    free_cost_struct((act_cost_t*)value);
    return 2;
}

void free_cost_table(st_table_t* cost_table) {
    st_foreach(cost_table, free_table_entry, nullptr);
}

void free_cost_table_without_freeing_key(st_table_t* cost_table) {
    st_foreach(cost_table, free_table_entry_without_freeing_key, nullptr);
}

void act_delay_iterative_improvement() {}
