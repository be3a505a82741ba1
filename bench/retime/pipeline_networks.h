// Generated synchronous networks for the retiming benchmarks: adders and
// random logic cut by latches into pipeline stages, and a bit-parallel
// sequential simulation that compares two networks cycle by cycle from
// their initial states.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "../arith_networks.h"
#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

namespace pipeline_networks {

// A random 2-input gate (and, or or exclusive or, random polarities) over
// one of the last `window` signals and another one, or, one time in
// `source_odds`, one of the first `sources` signals. With `distinct`, the
// other signal is drawn again until it differs from the first: a gate over
// one signal twice is a constant or a wire whose cover is not minimal
// (x + x', x x', x ^ x), which mapping's decomposition turns into constant
// nodes inside the logic.
inline node_t* random_gate(arith_networks::builder_t& b, std::mt19937& random,
                           const std::vector<node_t*>& signals, int window, int sources,
                           int source_odds, bool distinct = false) {
    window = (int)signals.size() < window ? (int)signals.size() : window;
    node_t* x = signals[signals.size() - 1 - random() % window];
    node_t* y;
    do
        y = random() % source_odds == 0 ? signals[random() % sources]
                                        : signals[signals.size() - 1 - random() % window];
    while (distinct && y == x);
    node_t* lx = node_literal(x, (int)(random() % 2));
    node_t* ly = node_literal(y, (int)(random() % 2));
    int kind = (int)(random() % 3);
    node_t* gate = kind == 0 ? node_and(lx, ly) : kind == 1 ? node_or(lx, ly) : node_xor(lx, ly);
    node_free(lx);
    node_free(ly);
    return b.add(gate);
}

// Random 2-input logic: every gate reads two of the last signals made (or an
// input), with random polarities, two different ones with `distinct`; gates
// nobody reads become outputs.
inline network_t* random_logic(int gates, unsigned seed, bool distinct = false) {
    arith_networks::builder_t b;
    std::mt19937 random(seed);
    std::vector<node_t*> signals;
    int inputs = gates / 50 > 8 ? gates / 50 : 8;
    for (int i = 0; i < inputs; i++)
        signals.push_back(b.input("i" + std::to_string(i)));
    for (int g = 0; g < gates; g++)
        signals.push_back(random_gate(b, random, signals, 64, inputs, 8, distinct));
    int outputs = 0;
    for (size_t k = inputs; k < signals.size(); k++)
        if (node_num_fanout(signals[k]) == 0)
            b.output(signals[k], "o" + std::to_string(outputs++));
    return b.network;
}

// Random 2-input logic over inputs and `state_bits` latches whose next
// states are read from gates made late (a machine with feedback), the
// latches starting at random values; gates nobody reads become outputs.
inline network_t* random_machine(int gates, int state_bits, unsigned seed) {
    arith_networks::builder_t b;
    std::mt19937 random(seed);
    std::vector<node_t*> signals;
    int inputs = gates / 50 > 4 ? gates / 50 : 4;
    for (int i = 0; i < inputs; i++)
        signals.push_back(b.input("i" + std::to_string(i)));
    std::vector<node_t*> state;
    for (int i = 0; i < state_bits; i++) {
        node_t* present = node_alloc();
        present->name = util_strsav(("s" + std::to_string(i)).c_str());
        network_add_primary_input(b.network, present);
        state.push_back(present);
        signals.push_back(present);
    }
    int sources = (int)signals.size();
    for (int g = 0; g < gates; g++)
        signals.push_back(random_gate(b, random, signals, 48, sources, 4));
    for (int i = 0; i < state_bits; i++) {
        node_t* next = signals[signals.size() - 1 - random() % (gates / 4 + 1)];
        node_t* latch_input = network_add_fake_primary_output(b.network, next);
        latch_t* latch;
        network_create_latch(b.network, &latch, latch_input, state[i]);
        latch->initial_value = latch->current_value = (int)(random() % 2);
        latch->synch_type = RISING_EDGE;
    }
    int outputs = 0;
    for (size_t k = sources; k < signals.size(); k++)
        if (node_num_fanout(signals[k]) == 0)
            b.output(signals[k], "o" + std::to_string(outputs++));
    return b.network;
}

// Puts `count` latches (starting at 0) in front of every output.
inline void registers_at_outputs(network_t* network, int count) {
    std::vector<node_t*> outputs;
    for (lsHandle_t* item = network->po->first; item; item = item->next)
        outputs.push_back((node_t*)item->data);
    for (node_t* output : outputs) {
        for (int k = 0; k < count; k++) {
            node_t* driver = output->fanin[0];
            node_t* latch_input = network_add_fake_primary_output(network, driver);
            node_t* latch_output = node_alloc();
            network_add_primary_input(network, latch_output);
            latch_t* latch;
            network_create_latch(network, &latch, latch_input, latch_output);
            latch->initial_value = latch->current_value = 0;
            latch->synch_type = RISING_EDGE;
            node_patch_fanin_index(output, 0, latch_output);
        }
    }
}

// Cuts a combinational network into `stages` stages by logic level: every
// connection that crosses stage boundaries gets one latch per boundary
// (latches after one node shared), and every output is moved to the last
// stage. The latches start at 0 and are clocked on the rising edge.
inline void cut_into_stages(network_t* network, int stages) {
    array_t* order = network_dfs(network);
    std::map<node_t*, int> level;
    int deepest = 1;
    for (int k = 0; k < array_length(order); k++) {
        node_t* node = array_item(node_t*, order, k);
        int depth = 0;
        for (int i = 0; i < node->nin; i++)
            depth = std::max(depth, level[node->fanin[i]] + (node->type == NODE_PO ? 0 : 1));
        level[node] = depth;
        deepest = std::max(deepest, depth);
    }
    auto stage_of = [&](node_t* node) {
        if (node->type == NODE_PO)
            return stages - 1;
        if (node->type == NODE_PI || level[node] == 0)
            return 0;
        return std::min(stages - 1, (level[node] - 1) * stages / deepest);
    };

    /* chains of latches behind a node, shared by every reader */
    std::map<std::pair<node_t*, int>, node_t*> chain;
    auto delayed = [&](node_t* source, int count) {
        node_t* current = source;
        for (int d = 1; d <= count; d++) {
            node_t*& end = chain[{source, d}];
            if (!end) {
                node_t* latch_input = network_add_fake_primary_output(network, current);
                end = node_alloc();
                network_add_primary_input(network, end);
                latch_t* latch;
                network_create_latch(network, &latch, latch_input, end);
                latch->initial_value = latch->current_value = 0;
                latch->synch_type = RISING_EDGE;
            }
            current = end;
        }
        return current;
    };
    for (int k = 0; k < array_length(order); k++) {
        node_t* node = array_item(node_t*, order, k);
        if (node->type == NODE_PI)
            continue;
        for (int i = 0; i < node->nin; i++) {
            node_t* fanin = node->fanin[i];
            int gap = stage_of(node) - stage_of(fanin);
            if (gap > 0)
                node_patch_fanin_index(node, i, delayed(fanin, gap));
        }
    }
    array_free(order);
}

typedef std::vector<uint64_t> trace_t; // one word per cycle

// The words of every real output per cycle over `cycles` cycles of 64
// random input streams, from the initial state (values above 1 count as 0).
inline std::map<std::string, trace_t> simulate(network_t* network, int cycles, unsigned seed) {
    /* the nodes in order, each with the positions of its fanins */
    array_t* order = network_dfs(network);
    int count = array_length(order);
    std::unordered_map<node_t*, int> position;
    for (int k = 0; k < count; k++)
        position[array_item(node_t*, order, k)] = k;
    std::vector<std::vector<int>> fanins(count);
    std::vector<int> next_state(count, -1); // latch output -> its latch input
    std::vector<uint64_t> value(count, 0);
    std::vector<std::mt19937_64> streams(count);
    std::map<std::string, trace_t> outputs;
    for (int k = 0; k < count; k++) {
        node_t* node = array_item(node_t*, order, k);
        for (int i = 0; i < node->nin; i++)
            fanins[k].push_back(position[node->fanin[i]]);
        if (node->type == NODE_PI)
            streams[k].seed(seed + std::hash<std::string>()(node->name));
    }
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        int output = position[latch->latch_output];
        next_state[output] = position[latch->latch_input];
        value[output] = latch->initial_value == 1 ? ~0ull : 0ull;
    }

    std::vector<uint64_t> state(count, 0);
    for (int cycle = 0; cycle < cycles; cycle++) {
        for (int k = 0; k < count; k++) {
            node_t* node = array_item(node_t*, order, k);
            if (node->type == NODE_PI) {
                if (next_state[k] < 0)
                    value[k] = streams[k]();
            } else if (node->type == NODE_PO) {
                value[k] = value[fanins[k][0]];
                if (network_is_real_po(network, node))
                    outputs[node->name].push_back(value[k]);
            } else {
                uint64_t sum = 0;
                for (int c = 0; node->F && c < node->F->count; c++) {
                    set_t cube = sf_set(node->F, c);
                    uint64_t product = ~0ull;
                    for (int i = 0; i < node->nin; i++) {
                        int literal = node_get_literal(cube, i);
                        if (literal == 1)
                            product &= value[fanins[k][i]];
                        else if (literal == 0)
                            product &= ~value[fanins[k][i]];
                    }
                    sum |= product;
                }
                value[k] = sum;
            }
        }
        for (int k = 0; k < count; k++)
            if (next_state[k] >= 0)
                state[k] = value[next_state[k]];
        for (int k = 0; k < count; k++)
            if (next_state[k] >= 0)
                value[k] = state[k];
    }
    array_free(order);
    return outputs;
}

// Moves the initial state onto a cycle of the machine under all-0 inputs
// (the first state seen twice), so that the initial state has a
// predecessor and retiming can keep it.
inline void initial_state_on_a_cycle(network_t* network, int steps = 100000) {
    array_t* order = network_dfs(network);
    int count = array_length(order);
    std::unordered_map<node_t*, int> position;
    for (int k = 0; k < count; k++)
        position[array_item(node_t*, order, k)] = k;
    std::vector<latch_t*> latches;
    for (lsHandle_t* item = network->latch->first; item; item = item->next)
        latches.push_back((latch_t*)item->data);
    std::vector<char> value(count, 0);
    std::string state(latches.size(), 0);
    for (size_t i = 0; i < latches.size(); i++)
        state[i] = latches[i]->initial_value == 1;
    std::map<std::string, int> seen;
    for (int step = 0; step < steps && seen.emplace(state, step).second; step++) {
        for (size_t i = 0; i < latches.size(); i++)
            value[position[latches[i]->latch_output]] = state[i];
        for (int k = 0; k < count; k++) {
            node_t* node = array_item(node_t*, order, k);
            if (node->type == NODE_PO) {
                value[k] = value[position[node->fanin[0]]];
            } else if (node->type != NODE_PI) {
                char sum = 0;
                for (int c = 0; node->F && c < node->F->count && !sum; c++) {
                    set_t cube = sf_set(node->F, c);
                    char product = 1;
                    for (int i = 0; i < node->nin; i++) {
                        int literal = node_get_literal(cube, i);
                        char input = value[position[node->fanin[i]]];
                        if ((literal == 1 && !input) || (literal == 0 && input))
                            product = 0;
                    }
                    sum = product;
                }
                value[k] = sum;
            }
        }
        for (size_t i = 0; i < latches.size(); i++)
            state[i] = value[position[latches[i]->latch_input]];
    }
    for (size_t i = 0; i < latches.size(); i++)
        latches[i]->initial_value = latches[i]->current_value = state[i];
    array_free(order);
}

// 1 when both networks give the same outputs for the same random inputs.
inline bool same_simulation(network_t* first, network_t* second, int cycles) {
    return simulate(first, cycles, 7) == simulate(second, cycles, 7);
}

} // namespace pipeline_networks
