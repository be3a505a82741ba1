// Helpers of the node tests: leaf nodes, random nodes, the minimum-base
// check and printed text.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "node/node.h"

namespace node_test {

// Leaf nodes of no network named a, b, c, ... (after the prefix).
inline std::vector<node_t*> leaves(int n, const char* prefix = "") {
    std::vector<node_t*> nodes;
    for (int i = 0; i < n; i++)
        nodes.push_back(
            network_test::node_of((prefix + std::string(1, (char)('a' + i))).c_str(), {}));
    return nodes;
}

inline void free_all(const std::vector<node_t*>& nodes) {
    for (node_t* node : nodes)
        node_free(node);
}

// Every way in which a node is not in minimum base, one line each.
inline std::string minimum_base_faults(node_t* node) {
    std::string faults;
    if (!node->fanins_distinct || (node->nin > 0 && !node->cover_minimal))
        faults += "flags not set\n";
    for (int i = 0; i < node->nin; i++) {
        bool used = false;
        for (int j = 0; j < node->nin; j++)
            if (j != i && node->fanin[j] == node->fanin[i])
                faults += "fanin repeated\n";
        for (int c = 0; c < node->F->count; c++)
            used = used || node_get_literal(node_get_cube(node, c), i) != 2;
        if (!used)
            faults += "fanin unused\n";
    }
    for (int c = 0; c < node->F->count; c++)
        for (int d = 0; d < node->F->count; d++)
            if (c != d && setp_implies(sf_set(node->F, c), sf_set(node->F, d)))
                faults += "cube contained\n";
    if (node->nin == 0 && node->F->count > 1)
        faults += "constant with several cubes\n";
    return faults;
}

// A node of up to max_fanins fanins drawn from `pool` (so fanins repeat and
// nodes share them) with up to max_cubes random cubes; not in minimum base.
inline node_t* random_node(std::mt19937& random, const std::vector<node_t*>& pool,
                           int max_fanins = 8, int max_cubes = 4) {
    int nin = (int)(random() % (max_fanins + 1));
    std::vector<node_t*> fanins;
    for (int i = 0; i < nin; i++)
        fanins.push_back(pool[random() % pool.size()]);
    int cubes = (int)(random() % (max_cubes + 1));
    std::vector<std::string> cover;
    for (int c = 0; c < cubes; c++) {
        std::string cube;
        for (int i = 0; i < nin; i++)
            cube += "01--"[random() % 4];
        cover.push_back(cube);
    }
    node_t* node = network_test::node_of(nullptr, fanins);
    node->F = cubes ? network_test::cover_of(nin, cover) : sf_new(1, 2 * nin);
    return node;
}

// What a print function writes for a node.
inline std::string printed(void (*print)(FILE*, node_t*), node_t* node) {
    char* buffer = nullptr;
    size_t length = 0;
    FILE* stream = open_memstream(&buffer, &length);
    print(stream, node);
    fclose(stream);
    std::string text(buffer, length);
    free(buffer);
    return text;
}

} // namespace node_test
