// Helpers of the node-BDD tests: the whole environment started once per
// test program (node daemons of every package), networks built from node
// tables and random networks, truth tables of BDDs over their variables,
// and leaves tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../environment_once.h"
#include "../network/network_test_support.h"
#include "../node/node_test_support.h"
#include "network/network.h"
#include "ntbdd/ntbdd.h"

namespace ntbdd_test {

// The environment as the converter starts it, once for the program.
inline bool start_once() { return quor_test::start_environment_once(); }

// A leaves table of the nodes, each with the given index (-1 by default).
inline st_table_t* leaves_of(const std::vector<node_t*>& nodes,
                             const std::vector<int>& indices = {}) {
    st_table_t* leaves = st_init_table(st_ptrcmp, st_ptrhash);
    for (std::size_t i = 0; i < nodes.size(); i++)
        st_insert(leaves, (const char*)nodes[i],
                  (char*)(intptr_t)(i < indices.size() ? indices[i] : -1));
    return leaves;
}

inline int index_in(st_table_t* leaves, node_t* node) {
    int index = -99;
    st_lookup_int(leaves, (const char*)node, &index);
    return index;
}

// The truth table of f over variables 0 .. n-1 (variable 0 the most
// significant bit of the assignment's number).
inline std::string table_of(bdd_t* f, int n) {
    std::string table;
    bdd_manager_t* manager = bdd_get_manager(f);
    for (int m = 0; m < (1 << n); m++) {
        bdd_t* r = bdd_dup(f);
        for (int i = 0; i < n; i++) {
            bdd_t* var = bdd_get_variable(manager, (unsigned int)i);
            bdd_t* literal = ((m >> (n - 1 - i)) & 1) ? bdd_dup(var) : bdd_not(var);
            bdd_t* next = bdd_cofactor(r, literal);
            bdd_free(r);
            bdd_free(literal);
            bdd_free(var);
            r = next;
        }
        table += bdd_is_tautology(r, 1) ? '1' : '0';
        bdd_free(r);
    }
    return table;
}

// A BDD over variables 0 .. n-1 from its truth table (variable 0 the most
// significant bit of the assignment's number).
inline bdd_t* bdd_of_table(bdd_manager_t* manager, const std::string& table, int n) {
    bdd_t* f = bdd_zero(manager);
    for (int m = 0; m < (1 << n); m++) {
        if (table[m] != '1')
            continue;
        bdd_t* cube = bdd_one(manager);
        for (int i = 0; i < n; i++) {
            bdd_t* var = bdd_get_variable(manager, (unsigned int)i);
            bdd_t* next = bdd_and(cube, var, 1, (m >> (n - 1 - i)) & 1);
            bdd_free(cube);
            bdd_free(var);
            cube = next;
        }
        bdd_t* next = bdd_or(f, cube, 1, 1);
        bdd_free(f);
        bdd_free(cube);
        f = next;
    }
    return f;
}

// The same from a truth table of at most 64 rows held in bits (bit m: the
// assignment numbered m).
inline bdd_t* bdd_of_bits(bdd_manager_t* manager, std::uint64_t bits, int n) {
    std::string table;
    for (int m = 0; m < (1 << n); m++)
        table += (bits >> m & 1) ? '1' : '0';
    return bdd_of_table(manager, table, n);
}

// A random network of n inputs x0 .. x(n-1) and `size` internal nodes, each
// reading up to four earlier nodes, reduced as the reader leaves nodes;
// every fifth internal node and the last one drive outputs o0, o1, ...
inline network_t* random_network(std::mt19937& random, int n, int size) {
    network_t* network = network_alloc();
    std::vector<node_t*> pool;
    for (int i = 0; i < n; i++)
        pool.push_back(network_test::add_input(network, ("x" + std::to_string(i)).c_str()));
    std::vector<node_t*> internal;
    for (int k = 0; k < size; k++) {
        node_t* node = node_test::random_node(random, pool, 4, 3);
        network_add_node(network, node);
        pool.push_back(node);
        internal.push_back(node);
    }
    network_test::reduce_nodes(network);
    int outputs = 0;
    for (int k = 0; k < size; k++)
        if (k % 5 == 4 || k == size - 1)
            network_test::add_output(network, internal[k],
                                     ("o" + std::to_string(outputs++)).c_str());
    return network;
}

// The primary inputs in list order.
inline std::vector<node_t*> inputs_of(network_t* network) {
    std::vector<node_t*> inputs;
    for (int i = 0; i < network_num_pi(network); i++)
        inputs.push_back(network_get_pi(network, i));
    return inputs;
}

// 1 when no node of the network holds a BDD.
inline bool no_bdd_left(network_t* network) {
    lsGen_t* gen;
    node_t* node;
    bool none = true;
    foreach_node(network, gen, node) none = none && ntbdd_at_node(node) == nullptr;
    return none;
}

} // namespace ntbdd_test
