// Helpers of the table-lookup mapping tests: one-node networks from BLIF
// rows, the widest node of a network and a network's BLIF text.
#pragma once

#include <string>
#include <vector>

#include "../stream_text.h"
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

inline std::string blif_text(network_t* network) {
    return stream_text([&](FILE* fp) { write_blif(fp, network, 0, 0); });
}

} // namespace xl_test
