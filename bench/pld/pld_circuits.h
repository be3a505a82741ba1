// Circuits generated for the FPGA-mapping benchmarks: ripple adders (of
// full-adder nodes or of two-input gates), array multipliers, balanced XOR2
// parity trees, decoders, equality comparators and seeded random layered
// DAGs of two- to four-input nodes, and their BLIF files.
#pragma once

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "../arith_networks.h"
#include "../cube_nodes.h"
#include "../gate_circuits.h"
#include "io/io.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

namespace pld_circuits {

inline node_t* add_input(network_t* network, const std::string& name) {
    return input(network, name);
}

inline void add_output(network_t* network, node_t* driver, const std::string& name) {
    node_t* po = network_add_primary_output(network, driver);
    network_change_node_name(network, po, util_strsav(name.c_str()));
}

// Ripple adder of one XOR3 node (four cubes) and one majority node (three
// cubes) per bit, over a0.., b0.. and cin; outputs s0.. and cout.
inline network_t* ripple_adder_nodes(int bits) {
    network_t* network = network_alloc();
    std::vector<node_t*> a, b;
    for (int i = 0; i < bits; i++)
        a.push_back(add_input(network, "a" + std::to_string(i)));
    for (int i = 0; i < bits; i++)
        b.push_back(add_input(network, "b" + std::to_string(i)));
    node_t* carry = add_input(network, "cin");
    for (int i = 0; i < bits; i++) {
        node_t* sum = gate(network, {a[i], b[i], carry}, {"100", "010", "001", "111"});
        carry = gate(network, {a[i], b[i], carry}, {"11-", "1-1", "-11"});
        add_output(network, sum, "s" + std::to_string(i));
    }
    add_output(network, carry, "cout");
    return network;
}

// Ripple adder of two-input gates.
inline network_t* ripple_adder_gates(int bits) { return arith_networks::ripple_adder(bits); }

// n x n array multiplier of two-input gates.
inline network_t* array_multiplier(int bits) { return arith_networks::array_multiplier(bits); }

// A balanced tree of XOR2 nodes over x0 .. x(n-1); output p.
inline network_t* parity_tree(int n) {
    network_t* network = network_alloc();
    std::vector<node_t*> level;
    for (int i = 0; i < n; i++)
        level.push_back(add_input(network, "x" + std::to_string(i)));
    while (level.size() > 1) {
        std::vector<node_t*> next;
        for (std::size_t i = 0; i + 1 < level.size(); i += 2)
            next.push_back(exclusive_or(network, level[i], level[i + 1]));
        if (level.size() % 2)
            next.push_back(level.back());
        level = next;
    }
    add_output(network, level[0], "p");
    return network;
}

// m-to-2^m decoder: output dK is the AND of the m literals of K's bits
// (input s0 the most significant).
inline network_t* decoder(int m) {
    network_t* network = network_alloc();
    std::vector<node_t*> select;
    for (int i = 0; i < m; i++)
        select.push_back(add_input(network, "s" + std::to_string(i)));
    for (int k = 0; k < (1 << m); k++) {
        std::string cube(m, '0');
        for (int i = 0; i < m; i++)
            cube[i] = (k >> (m - 1 - i)) & 1 ? '1' : '0';
        add_output(network, gate(network, select, {cube}), "d" + std::to_string(k));
    }
    return network;
}

// n-bit equality comparator: an XNOR2 node per bit and one n-input AND.
inline network_t* equality_comparator(int bits) {
    network_t* network = network_alloc();
    std::vector<node_t*> same;
    std::vector<node_t*> a, b;
    for (int i = 0; i < bits; i++)
        a.push_back(add_input(network, "a" + std::to_string(i)));
    for (int i = 0; i < bits; i++)
        b.push_back(add_input(network, "b" + std::to_string(i)));
    for (int i = 0; i < bits; i++)
        same.push_back(gate(network, {a[i], b[i]}, {"11", "00"}));
    add_output(network, gate(network, same, {std::string(bits, '1')}), "eq");
    return network;
}

// A random function of nin fanins as one to three cubes of at least two
// literals each.
inline std::vector<std::string> random_cubes(std::mt19937& random, int nin) {
    std::vector<std::string> cubes(1 + random() % 3);
    for (std::string& cube : cubes) {
        cube.assign(nin, '-');
        for (int literals = 0; literals < 2;) {
            int j = (int)(random() % nin);
            if (cube[j] == '-') {
                cube[j] = random() % 2 ? '1' : '0';
                literals++;
            }
        }
        for (int j = 0; j < nin; j++)
            if (cube[j] == '-' && random() % 3 == 0)
                cube[j] = random() % 2 ? '1' : '0';
    }

    /* every fanin is read by some cube */
    for (int j = 0; j < nin; j++) {
        bool used = false;
        for (const std::string& cube : cubes)
            used = used || cube[j] != '-';
        if (!used)
            cubes[random() % cubes.size()][j] = random() % 2 ? '1' : '0';
    }
    std::sort(cubes.begin(), cubes.end());
    cubes.erase(std::unique(cubes.begin(), cubes.end()), cubes.end());
    return cubes;
}

// A seeded random layered DAG of `size` internal nodes of two to four
// fanins over sqrt(size) inputs: each node reads distinct nodes of the two
// layers before it, the oldest node nobody reads yet first; the nodes left
// unread drive the outputs.
inline network_t* random_layered_dag(int size, unsigned seed) {
    std::mt19937 random(seed);
    network_t* network = network_alloc();
    int width = 8;
    while (width * width < size)
        width++;
    std::vector<node_t*> nodes;
    std::size_t oldest_unread = 0;
    for (int i = 0; i < width; i++)
        nodes.push_back(add_input(network, "x" + std::to_string(i)));
    for (int k = 0; k < size; k++) {
        /* the window of the two layers before this node */
        int end = (int)nodes.size() - (k % width);
        int start = std::max(0, end - 2 * width);
        int nin = 2 + (int)(random() % 3);
        while (oldest_unread < nodes.size() && node_num_fanout(nodes[oldest_unread]) > 0)
            oldest_unread++;
        std::vector<node_t*> fanins;
        if (oldest_unread < (std::size_t)end)
            fanins.push_back(nodes[oldest_unread]);
        while ((int)fanins.size() < nin) {
            node_t* fanin = nodes[start + random() % (end - start)];
            if (std::find(fanins.begin(), fanins.end(), fanin) == fanins.end())
                fanins.push_back(fanin);
        }
        node_t* node = cube_node(fanins, random_cubes(random, nin));
        network_add_node(network, node);
        nodes.push_back(node);
    }

    /* every node nobody reads drives an output */
    int outputs = 0;
    for (std::size_t i = width; i < nodes.size(); i++)
        if (node_num_fanout(nodes[i]) == 0)
            add_output(network, nodes[i], "y" + std::to_string(outputs++));
    return network;
}

// `size` random nodes of exactly `fanin` fanins each over `fanin` + 4
// inputs, every node reading distinct inputs and earlier nodes; the nodes
// nobody reads drive the outputs.
inline network_t* random_fixed_fanin(int size, int fanin, unsigned seed) {
    std::mt19937 random(seed);
    network_t* network = network_alloc();
    std::vector<node_t*> nodes;
    for (int i = 0; i < fanin + 4; i++)
        nodes.push_back(add_input(network, "x" + std::to_string(i)));
    for (int k = 0; k < size; k++) {
        std::vector<node_t*> fanins;
        while ((int)fanins.size() < fanin) {
            node_t* candidate = nodes[random() % nodes.size()];
            if (std::find(fanins.begin(), fanins.end(), candidate) == fanins.end())
                fanins.push_back(candidate);
        }
        node_t* node = cube_node(fanins, random_cubes(random, fanin));
        network_add_node(network, node);
        nodes.push_back(node);
    }
    int outputs = 0;
    for (std::size_t i = fanin + 4; i < nodes.size(); i++)
        if (node_num_fanout(nodes[i]) == 0)
            add_output(network, nodes[i], "y" + std::to_string(outputs++));
    return network;
}

// `size` random nodes of 2 to `max_fanin` fanins each over `max_fanin` + 4
// inputs, reading distinct inputs and earlier nodes; the nodes nobody reads
// drive the outputs.
inline network_t* random_mixed_fanin(int size, int max_fanin, unsigned seed) {
    std::mt19937 random(seed);
    network_t* network = network_alloc();
    std::vector<node_t*> nodes;
    for (int i = 0; i < max_fanin + 4; i++)
        nodes.push_back(add_input(network, "x" + std::to_string(i)));
    for (int k = 0; k < size; k++) {
        int nin = 2 + (int)(random() % (max_fanin - 1));
        std::vector<node_t*> fanins;
        while ((int)fanins.size() < nin) {
            node_t* candidate = nodes[random() % nodes.size()];
            if (std::find(fanins.begin(), fanins.end(), candidate) == fanins.end())
                fanins.push_back(candidate);
        }
        node_t* node = cube_node(fanins, random_cubes(random, nin));
        network_add_node(network, node);
        nodes.push_back(node);
    }
    int outputs = 0;
    for (std::size_t i = max_fanin + 4; i < nodes.size(); i++)
        if (node_num_fanout(nodes[i]) == 0)
            add_output(network, nodes[i], "y" + std::to_string(outputs++));
    return network;
}

// Writes a network as a BLIF file; false when the file cannot be written.
inline bool write_blif_file(network_t* network, const std::string& path) {
    FILE* file = fopen(path.c_str(), "w");
    if (!file)
        return false;
    write_blif(file, network, 0, 0);
    return fclose(file) == 0;
}

} // namespace pld_circuits
