// The benchmark's own check of test-generation verdicts: good and faulty
// networks simulated from the node covers, 64 input vectors per word, over
// every input vector of a small network.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "network/network.h"
#include "node/node.h"

namespace fault_check {

typedef std::uint64_t word_t;

// A network in depth-first order with its fanin positions and real outputs.
struct simulator_t {
    std::vector<node_t*> order;
    std::vector<std::vector<int>> fanins;
    std::vector<int> inputs;  // positions of the primary inputs, in input order
    std::vector<int> outputs; // positions of the real primary outputs

    explicit simulator_t(network_t* network) {
        std::map<node_t*, int> position;
        array_t* dfs = network_dfs(network);
        for (int i = 0; i < array_length(dfs); i++) {
            position[array_item(node_t*, dfs, i)] = i;
            order.push_back(array_item(node_t*, dfs, i));
        }
        array_free(dfs);
        for (node_t* node : order) {
            std::vector<int> in;
            for (int j = 0; j < node->nin; j++)
                in.push_back(position[node->fanin[j]]);
            fanins.push_back(in);
        }
        lsGen_t* gen;
        node_t* node;
        foreach_primary_input(network, gen, node) inputs.push_back(position[node]);
        foreach_primary_output(network, gen, node) {
            if (network_is_real_po(network, node))
                outputs.push_back(position[node]);
        }
    }

    // The real outputs' words for input words in input order, with a line
    // (node's output when fanin is null, else one input) stuck at value
    // when node is given.
    std::vector<word_t> outputs_of(const std::vector<word_t>& in_words, node_t* node,
                                   node_t* fanin, int value) const {
        std::vector<word_t> values(order.size(), 0);
        for (std::size_t k = 0; k < inputs.size(); k++)
            values[inputs[k]] = in_words[k];
        word_t stuck = value ? ~(word_t)0 : 0;
        for (std::size_t i = 0; i < order.size(); i++) {
            node_t* n = order[i];
            if (n->type == NODE_PO) {
                values[i] = values[fanins[i][0]];
            } else if (n->type != NODE_PI) {
                word_t v = 0;
                for (int c = 0; c < n->F->count; c++) {
                    set_t cube = sf_set(n->F, c);
                    word_t term = ~(word_t)0;
                    for (int j = 0; j < n->nin; j++) {
                        word_t w = (n == node && n->fanin[j] == fanin) ? stuck
                                                                        : values[fanins[i][j]];
                        int literal = node_get_literal(cube, j);
                        if (literal != 2)
                            term &= literal ? w : ~w;
                    }
                    v |= term;
                }
                values[i] = v;
            }
            if (n == node && !fanin)
                values[i] = stuck;
        }
        std::vector<word_t> out;
        for (int position : outputs)
            out.push_back(values[position]);
        return out;
    }

    // The bits where some real output differs from the good network.
    word_t detecting(const std::vector<word_t>& in_words, node_t* node, node_t* fanin,
                     int value) const {
        std::vector<word_t> good = outputs_of(in_words, nullptr, nullptr, 0);
        std::vector<word_t> bad = outputs_of(in_words, node, fanin, value);
        word_t differ = 0;
        for (std::size_t k = 0; k < good.size(); k++)
            differ |= good[k] ^ bad[k];
        return differ;
    }

    // Input words of block b of the exhaustive vectors: bit k is vector
    // 64 b + k.
    std::vector<word_t> exhaustive_block(long block) const {
        std::vector<word_t> words(inputs.size(), 0);
        long vectors = 1L << inputs.size();
        for (std::size_t i = 0; i < inputs.size(); i++)
            for (int k = 0; k < 64 && 64 * block + k < vectors; k++)
                if (((64 * block + k) >> i) & 1)
                    words[i] |= (word_t)1 << k;
        return words;
    }

    long exhaustive_blocks() const { return ((1L << inputs.size()) + 63) / 64; }

    bool detectable(node_t* node, node_t* fanin, int value) const {
        for (long b = 0; b < exhaustive_blocks(); b++)
            if (detecting(exhaustive_block(b), node, fanin, value))
                return true;
        return false;
    }
};

} // namespace fault_check
