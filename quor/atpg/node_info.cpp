// The clause writer's record of every node (literals, fanins and fanouts in
// depth-first order), and the set-up and release of a simulation record's
// SAT part.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "atpg/atpg_internal.h"
#include "util/util.h"

int order_cmp(const void* a, const void* b) {
    node_t* x = *(node_t* const*)a;
    node_t* y = *(node_t* const*)b;
    return atpg_node_info(x)->order - atpg_node_info(y)->order;
}

namespace {

// The sorted fanin positions of a node into `positions`.
void sort_fanins(node_t* node, atpg_fanin_pair_t* scratch, int* positions) {
    int n = node_num_fanin(node);
    for (int i = 0; i < n; i++)
        scratch[i] = {node_get_fanin(node, i), i};
    qsort(scratch, n, sizeof(atpg_fanin_pair_t), order_cmp);
    for (int i = 0; i < n; i++)
        positions[i] = scratch[i].position;
}

// The fanouts of a node into `fanouts`, sorted.
void sort_fanouts(node_t* node, node_t** fanouts) {
    int n = node_num_fanout(node);
    for (int i = 0; i < n; i++)
        fanouts[i] = node_get_fanout(node, i);
    qsort(fanouts, n, sizeof(node_t*), order_cmp);
}

} // namespace

int* fanin_dfs_sort(node_t* node, atpg_fanin_pair_t* scratch) {
    int* positions = ALLOC(int, node_num_fanin(node));
    sort_fanins(node, scratch, positions);
    return positions;
}

node_t** sat_fanout_dfs_sort(node_t* node) {
    node_t** fanouts = ALLOC(node_t*, node_num_fanout(node));
    sort_fanouts(node, fanouts);
    return fanouts;
}

void atpg_sat_node_info_setup(network_t* network) {
    /* one block for the records and their orders, set up again for each
       pass of a command and released at once */
    array_t* order = network_dfs(network);
    int n_nodes = array_length(order);
    int max_fanin = 0;
    std::size_t n_fanins = 0, n_fanouts = 0;
    for (int i = 0; i < n_nodes; i++) {
        node_t* node = array_item(node_t*, order, i);
        n_fanins += node_num_fanin(node);
        n_fanouts += node_num_fanout(node);
        if (node_num_fanin(node) > max_fanin)
            max_fanin = node_num_fanin(node);
    }
    std::size_t size = sizeof(atpg_node_info_t) * n_nodes + sizeof(node_t*) * n_fanouts +
                       sizeof(int) * n_fanins;
    char* block = ALLOC(char, size > 0 ? size : 1);
    atpg_node_info_t* records = reinterpret_cast<atpg_node_info_t*>(block);
    node_t** fanouts = reinterpret_cast<node_t**>(records + n_nodes);
    int* fanins = reinterpret_cast<int*>(fanouts + n_fanouts);

    /* a record per node, numbered in depth-first order */
    for (int i = 0; i < n_nodes; i++) {
        node_t* node = array_item(node_t*, order, i);
        atpg_node_info_t* info = &records[i];
        *info = atpg_node_info_t{};
        info->good_var = info->faulty_var = info->diff_var = info->current_var = -1;
        info->order = i;
        info->function = node_function(node);
        info->block = block;
        node->atpg_slot = info;
    }

    /* fanins and fanouts sorted by that order */
    atpg_fanin_pair_t* scratch = ALLOC(atpg_fanin_pair_t, max_fanin);
    for (int i = 0; i < n_nodes; i++) {
        node_t* node = array_item(node_t*, order, i);
        atpg_node_info_t* info = &records[i];
        info->num_fanin = node_num_fanin(node);
        info->num_fanout = node_num_fanout(node);
        info->fanin_order = fanins;
        sort_fanins(node, scratch, fanins);
        fanins += info->num_fanin;
        info->fanout_order = fanouts;
        sort_fanouts(node, fanouts);
        fanouts += info->num_fanout;
    }
    FREE(scratch);
    array_free(order);
}

// Releases the node records of a network (their blocks) and clears the
// slots.
void atpg_free_node_info(network_t* network) {
    std::vector<void*> blocks;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        atpg_node_info_t* info = atpg_node_info(node);
        if (!info)
            continue;
        if (blocks.empty() || blocks.back() != info->block)
            blocks.push_back(info->block);
        node->atpg_slot = nullptr;
    }
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    for (void* block : blocks)
        FREE(block);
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
