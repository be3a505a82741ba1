// Helpers of the table-lookup mapping tests: one-node networks from BLIF
// rows, random networks of two-input nodes, the widest node of a network,
// a network's BLIF text and a node's fanins and cubes as they stand.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "../stream_text.h"
#include "pld/pld_internal.h"
#include "pld_test_support.h"

namespace xl_test {

// A one-output network f over the inputs named by the letters of `inputs`,
// with the cubes given as BLIF rows.
inline pld_test::network_ptr one_node(const std::string& inputs,
                                      const std::vector<std::string>& rows) {
    std::string names;
    for (char c : inputs)
        names += std::string(" ") + c;
    std::string text = ".model t\n.inputs" + names + "\n.outputs f\n.names" + names + " f\n";
    for (const std::string& row : rows)
        text += row + " 1\n";
    return pld_test::network_of_blif(text + ".end\n");
}

// The largest fanin count of an internal node.
inline int widest_node(network_t* network) {
    int widest = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_INTERNAL && node_num_fanin(node) > widest)
            widest = node_num_fanin(node);
    }
    return widest;
}

// `nodes` random two-input AND and XOR nodes, each over two distinct earlier
// signals (the inputs i0 .. and the nodes before); the last is the output o.
inline pld_test::network_ptr random_two_input_network(std::mt19937& random, int inputs, int nodes) {
    std::string text = ".model r\n.inputs";
    std::vector<std::string> names;
    for (int i = 0; i < inputs; i++) {
        names.push_back("i" + std::to_string(i));
        text += " " + names.back();
    }
    text += "\n.outputs o\n";
    for (int j = 0; j < nodes; j++) {
        std::string a = names[random() % names.size()], b = names[random() % names.size()];
        while (b == a)
            b = names[random() % names.size()];
        std::string name = j == nodes - 1 ? "o" : "n" + std::to_string(j);
        text += ".names " + a + " " + b + " " + name + "\n" +
                (random() % 2 ? "11 1\n" : "10 1\n01 1\n");
        names.push_back(name);
    }
    return pld_test::network_of_blif(text + ".end\n");
}

inline std::string blif_text(network_t* network) {
    return stream_text([&](FILE* fp) { write_blif(fp, network, 0, 0); });
}

// A node's fanins and cubes in their order: "<- a b |1-0 |-11".
inline std::string cover_text(node_t* node) {
    std::string text = "<-";
    for (int i = 0; i < node_num_fanin(node); i++)
        text += std::string(" ") + node_long_name(node_get_fanin(node, i));
    if (node->F) {
        for (int c = 0; c < node_num_cube(node); c++) {
            text += " |";
            for (int i = 0; i < node_num_fanin(node); i++)
                text += "?01-"[pld_cube_literal(node_get_cube(node, c), i)];
        }
    }
    return text;
}

} // namespace xl_test
