// The clause writer's record of every node (literals, fanins and fanouts in
// depth-first order), and the set-up and release of a simulation record's
// SAT part.
#include <cstdlib>

#include "atpg/atpg_internal.h"
#include "util/util.h"

int order_cmp(const void* a, const void* b) {
    node_t* x = *(node_t* const*)a;
    node_t* y = *(node_t* const*)b;
    return atpg_node_info(x)->order - atpg_node_info(y)->order;
}

int* fanin_dfs_sort(node_t* node, atpg_fanin_pair_t* scratch) {
    int n = node_num_fanin(node);
    for (int i = 0; i < n; i++)
        scratch[i] = {node_get_fanin(node, i), i};
    qsort(scratch, n, sizeof(atpg_fanin_pair_t), order_cmp);
    int* positions = ALLOC(int, n);
    for (int i = 0; i < n; i++)
        positions[i] = scratch[i].position;
    return positions;
}

node_t** sat_fanout_dfs_sort(node_t* node) {
    int n = node_num_fanout(node);
    node_t** fanouts = ALLOC(node_t*, n);
    for (int i = 0; i < n; i++)
        fanouts[i] = node_get_fanout(node, i);
    qsort(fanouts, n, sizeof(node_t*), order_cmp);
    return fanouts;
}

void atpg_sat_node_info_setup(network_t* network) {
    /* a record per node, numbered in depth-first order */
    array_t* order = network_dfs(network);
    int max_fanin = 0;
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        atpg_node_info_t* info = ALLOC(atpg_node_info_t, 1);
        *info = atpg_node_info_t{};
        info->good_var = info->faulty_var = info->diff_var = info->current_var = -1;
        info->order = i;
        info->function = node_function(node);
        node->atpg_slot = info;
        if (node_num_fanin(node) > max_fanin)
            max_fanin = node_num_fanin(node);
    }

    /* fanins and fanouts sorted by that order */
    atpg_fanin_pair_t* scratch = ALLOC(atpg_fanin_pair_t, max_fanin);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        atpg_node_info_t* info = atpg_node_info(node);
        info->num_fanin = node_num_fanin(node);
        info->num_fanout = node_num_fanout(node);
        info->fanin_order = fanin_dfs_sort(node, scratch);
        info->fanout_order = sat_fanout_dfs_sort(node);
    }
    FREE(scratch);
    array_free(order);
}

// Releases the node records of a network and clears the slots.
void atpg_free_node_info(network_t* network) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        atpg_node_info_t* info = atpg_node_info(node);
        if (!info)
            continue;
        FREE(info->fanin_order);
        FREE(info->fanout_order);
        FREE(info);
        node->atpg_slot = nullptr;
    }
}

void atpg_sat_init(atpg_sim_sat_info_t* sim) {
    if (!sim->network)
        return;
    atpg_sat_node_info_setup(sim->network);
    atpg_sat_clause_begin();
    sim->sat = sat_new();
    sim->sat_vars = array_make(atpg_sat_var_t, sim->n_pi);
}

void atpg_sat_free(atpg_sim_sat_info_t* sim) {
    if (sim->sat)
        sat_delete(sim->sat);
    sim->sat = nullptr;
    if (sim->network)
        atpg_free_node_info(sim->network);
    atpg_sat_clause_end();
    if (sim->sat_vars)
        array_free(sim->sat_vars);
    sim->sat_vars = nullptr;
}
