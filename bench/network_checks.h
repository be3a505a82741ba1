// Figures and checks of whole networks shared by the benchmarks that
// rewrite them: the literal count and an equivalence check by random-vector
// simulation (for networks whose BDDs would grow too large).
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "network/network.h"
#include "node/node.h"

// The cover literals of the internal nodes.
inline long sop_literals(network_t* network) {
    long literals = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_INTERNAL)
            literals += node_num_literal(node);
    }
    return literals;
}

typedef std::vector<uint64_t> sim_words_t;

// The value words of every output by name, each input given the words of
// `inputs` under its name.
inline std::map<std::string, sim_words_t>
simulate_outputs(network_t* network, std::map<std::string, sim_words_t>& inputs, int words) {
    std::map<node_t*, sim_words_t> value;
    std::map<std::string, sim_words_t> outputs;
    array_t* order = network_dfs(network);
    for (int k = 0; k < array_length(order); k++) {
        node_t* node = array_item(node_t*, order, k);
        sim_words_t& v = value[node];
        if (node->type == NODE_PI) {
            v = inputs[node->name];
            v.resize(words, 0);
        } else if (node->type == NODE_PO) {
            v = value[node->fanin[0]];
            outputs[node->name] = v;
        } else {
            v.assign(words, 0);
            for (int c = 0; c < node->F->count; c++) {
                set_t cube = sf_set(node->F, c);
                for (int w = 0; w < words; w++) {
                    uint64_t product = ~0ull;
                    for (int i = 0; i < node->nin; i++) {
                        int literal = node_get_literal(cube, i);
                        if (literal != 2)
                            product &=
                                literal ? value[node->fanin[i]][w] : ~value[node->fanin[i]][w];
                    }
                    v[w] |= product;
                }
            }
        }
    }
    array_free(order);
    return outputs;
}

// 1 when both networks give every output the same values on 64 * `words`
// random input vectors drawn from `seed`, inputs matched by name.
inline int simulated_equal(network_t* one, network_t* two, int words, unsigned seed) {
    std::mt19937_64 random(seed);
    std::map<std::string, sim_words_t> inputs;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(one, gen, node) {
        sim_words_t& v = inputs[node->name];
        for (int w = 0; w < words; w++)
            v.push_back(random());
    }
    return simulate_outputs(one, inputs, words) == simulate_outputs(two, inputs, words);
}

// The number of internal nodes.
inline int internal_count(network_t* network) {
    int count = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) count += node->type == NODE_INTERNAL;
    return count;
}

// A hash of the network's structure, independent of ids and generated
// names: for every node in the network's order its type, the terminal
// names, its fanins and fanouts (as positions in that order) and its cubes.
// Two runs that build the same network give the same value.
inline uint64_t structure_fingerprint(network_t* network) {
    std::map<node_t*, uint64_t> position;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        uint64_t next = position.size();
        position[node] = next;
    }
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
    foreach_node(network, gen, node) {
        mix(node->type);
        if (node->type != NODE_INTERNAL)
            for (const char* c = node->name; *c; c++)
                mix((unsigned char)*c);
        mix(node->nin);
        for (int i = 0; i < node->nin; i++)
            mix(position[node->fanin[i]]);
        lsGen_t* fanouts;
        node_t* fanout;
        foreach_fanout(node, fanouts, fanout) mix(position[fanout] + 7919);
        if (node->F) {
            mix(node->F->count);
            for (int c = 0; c < node->F->count; c++)
                for (int i = 0; i < node->nin; i++)
                    mix(node_get_literal(sf_set(node->F, c), i));
        }
    }
    return hash;
}
