// Helpers of the node tests: leaf nodes, random nodes, the minimum-base
// check, printed text and truth tables combined.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../stream_text.h"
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

// Random cubes over some fanins: one character per fanin.
inline std::vector<std::string> random_cubes(std::mt19937& random, int count, int nin) {
    std::vector<std::string> cubes;
    for (int c = 0; c < count; c++) {
        std::string cube;
        for (int i = 0; i < nin; i++)
            cube += "01--"[random() % 4];
        cubes.push_back(cube);
    }
    return cubes;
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
    std::vector<std::string> cover = random_cubes(random, cubes, nin);
    node_t* node = network_test::node_of(nullptr, fanins);
    node->F = cubes ? network_test::cover_of(nin, cover) : sf_new(1, 2 * nin);
    return node;
}

// What a print function writes for a node.
inline std::string printed(void (*print)(FILE*, node_t*), node_t* node) {
    return stream_text([&](FILE* stream) { print(stream, node); });
}

// The expression node_print_rhs writes for a node.
inline std::string rhs(node_t* node) { return printed(node_print_rhs, node); }

// One character per assignment: c(x, y) of two truth tables.
inline std::string combine(const std::string& x, const std::string& y, char (*c)(char, char)) {
    std::string z;
    for (std::size_t i = 0; i < x.size(); i++)
        z += c(x[i], y[i]);
    return z;
}

} // namespace node_test
