// Levels of nodes (depth from the primary inputs), the critical nodes by
// level, and the level listing of print_level.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"

namespace {

// Every node of the network to its level while a levelling runs.
std::unordered_map<node_t*, int>* level_table = nullptr;

int level_of(node_t* node) {
    auto entry = level_table->find(node);
    return entry == level_table->end() ? 0 : entry->second;
}

// The level of a node in the table; 0 when it has none.
int lookup_level(node_t* node, int* level) {
    auto entry = level_table->find(node);
    if (entry == level_table->end())
        return 0;
    *level = entry->second;
    return 1;
}

// The table with every node at level 0, then the levels of the transitive
// fanin of every primary output.
void compute_levels(network_t* network) {
    level_table = new std::unordered_map<node_t*, int>();
    level_table->reserve(network_num_pi(network) + network_num_po(network) +
                         network_num_internal(network));
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node)(*level_table)[node] = 0;
    foreach_primary_output(network, gen, node) assign_level(node);
}

// The nodes from the inputs on, sorted by level (equal levels keep their
// depth-first order); each level is looked up once.
std::vector<node_t*> nodes_by_level(network_t* network) {
    array_t* order = network_dfs_from_input(network);
    std::vector<std::pair<int, node_t*>> keyed;
    keyed.reserve(array_length(order));
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        keyed.push_back({level_of(node), node});
    }
    array_free(order);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const std::pair<int, node_t*>& a, const std::pair<int, node_t*>& b) {
                         return a.first < b.first;
                     });
    std::vector<node_t*> nodes;
    nodes.reserve(keyed.size());
    for (const auto& entry : keyed)
        nodes.push_back(entry.second);
    return nodes;
}

void free_levels() {
    delete level_table;
    level_table = nullptr;
}

} // namespace

int assign_level(node_t* node) {
    /* depth first with an explicit stack: a node is levelled once all of
       its fanins are */
    std::vector<std::pair<node_t*, int>> stack = {{node, 0}};
    while (!stack.empty()) {
        node_t* current = stack.back().first;
        int& next = stack.back().second;
        if (current->type == NODE_PI || level_of(current) >= 1) {
            stack.pop_back();
            continue;
        }
        if (next < node_num_fanin(current)) {
            stack.push_back({node_get_fanin(current, next++), 0});
            continue;
        }
        int highest = 0;
        for (int i = 0; i < node_num_fanin(current); i++)
            highest = std::max(highest, level_of(node_get_fanin(current, i)));
        (*level_table)[current] = highest + 1;
        stack.pop_back();
    }
    return level_of(node);
}

int level_cmp(node_t** a, node_t** b) { return level_of(*a) - level_of(*b); }

st_table_t* speed_levelize_crit(network_t* network, speed_options_t* options, int* max_level) {
    compute_levels(network);
    st_table_t* critical = st_init_table(st_ptrcmp, st_ptrhash);
    *max_level = -1;
    for (node_t* node : nodes_by_level(network)) {
        if (node->type == NODE_PO || !speed_critical(node, options))
            continue;
        int level;
        if (!lookup_level(node, &level)) {
            fprintf(quorerr, "Node %s not assigned a level\n", node_name(node));
            continue;
        }
        *max_level = std::max(*max_level, level);
        st_insert(critical, (char*)node, (char*)(intptr_t)level);
    }
    free_levels();
    return critical;
}

int speed_print_level(network_t* network, array_t* nodes, double thresh, int crit_only, int print) {
    /* levels and the nodes considered */
    compute_levels(network);
    std::vector<node_t*> order = nodes_by_level(network);
    st_table_t* considered = nullptr;
    if (nodes) {
        considered = st_init_table(st_ptrcmp, st_ptrhash);
        for (int i = 0; i < array_length(nodes); i++) {
            node_t* node = array_item(node_t*, nodes, i);
            st_insert(considered, (char*)node, nullptr);
            array_t* fanin = network_tfi(node, 1 << 30);
            for (int j = 0; j < array_length(fanin); j++)
                st_insert(considered, (char*)array_item(node_t*, fanin, j), nullptr);
            array_free(fanin);
        }
    }

    /* the listing, a line per level */
    int highest = 0;
    if (print)
        fprintf(quorout, "%3d:", 0);
    for (node_t* node : order) {
        if (node->type == NODE_PO || (considered && !st_lookup(considered, (char*)node, nullptr)))
            continue;
        if (crit_only) {
            delay_time_t slack = delay_slack_time(node);
            if (slack.rise > thresh && slack.fall > thresh)
                continue;
        }
        int level;
        if (!lookup_level(node, &level)) {
            if (print)
                fprintf(quorout, "Node %s not assigned a level\n", node_name(node));
            continue;
        }
        if (level > highest) {
            highest = level;
            if (print)
                fprintf(quorout, "\n%3d:", level);
        }
        if (print)
            fprintf(quorout, " %s", node_name(node));
    }
    if (print)
        fprintf(quorout, " \n");

    if (considered)
        st_free_table(considered);
    free_levels();
    return highest;
}
