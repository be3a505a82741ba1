// Figures of a network mapped into table-lookup blocks, and the lower
// bounds they are measured against, shared by the LUT benchmarks.
#pragma once

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "network/network.h"
#include "node/node.h"

namespace lut_figures {

// The unit-delay depth: the most internal nodes on a path to an output.
inline int depth_of(network_t* network) {
    std::map<node_t*, int> level;
    int depth = 0;
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        int below = 0;
        for (int j = 0; j < node_num_fanin(node); j++)
            below = std::max(below, level[node_get_fanin(node, j)]);
        level[node] = below + (node_type(node) == NODE_INTERNAL ? 1 : 0);
        if (node_type(node) == NODE_PO)
            depth = std::max(depth, level[node]);
    }
    array_free(order);
    return depth;
}

// The most fanins of an internal node.
inline int widest_fanin(network_t* network) {
    int widest = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_INTERNAL)
            widest = std::max(widest, node_num_fanin(node));
    }
    return widest;
}

// The number of primary inputs in an output's transitive fanin.
inline int output_support(node_t* output) {
    array_t* cone = network_tfi(output, INT_MAX);
    int inputs = 0;
    for (int i = 0; i < array_length(cone); i++)
        inputs += node_type(array_item(node_t*, cone, i)) == NODE_PI;
    array_free(cone);
    return inputs;
}

// At least ceil((s - 1) / (k - 1)) LUTs and ceil(log_k s) levels for a
// function of s inputs.
inline int lut_bound(int s, int k) { return s <= 1 ? 0 : (s - 1 + k - 2) / (k - 1); }
inline int level_bound(int s, int k) {
    int levels = 0;
    for (long long reach = 1; reach < s; reach *= k)
        levels++;
    return levels;
}

// The whole table-lookup flow for k-input LUTs.
inline std::string full_flow(int k) {
    std::string n = std::to_string(k);
    return "xl_imp -n " + n + "; xl_part_coll -n " + n + "; xl_cover -n " + n + " -u 100000; xl_rl -n " + n;
}

// The scripts of the quality table for one k, in the order of the table;
// the one that collapses the network first runs on small circuits only.
inline std::vector<std::string> quality_scripts(int k) {
    std::string n = std::to_string(k);
    return {"xl_partition -n " + n,
            "xl_partition -n " + n + "; xl_rl -n " + n,
            "xl_imp -n " + n + "; xl_cover -n " + n,
            "xl_imp -n " + n + "; xl_cover -n " + n + " -u 100000",
            "collapse; xl_imp -n " + n + "; xl_cover -n " + n,
            full_flow(k)};
}
const int collapse_input_limit = 10;
inline bool collapses_first(const std::string& script) { return script.rfind("collapse;", 0) == 0; }

}  // namespace lut_figures
