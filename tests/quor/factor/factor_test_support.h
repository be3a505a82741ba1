// Helpers of the factor tests: the factored-form daemons registered once, a
// network of inputs to build nodes on, printed factored forms, tree outlines
// and the truth table of a factored form through its converted nodes.
#pragma once

#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "../node/node_test_support.h"
#include "factor/factor.h"
#include "network/network.h"
#include "node/node.h"

namespace factor_test {

// Registers the slot's daemons the first time it is called, as the
// package's start-up does.
inline void register_daemons() {
    static bool registered = false;
    if (registered)
        return;
    node_register_daemon(DAEMON_ALLOC, factor_alloc);
    node_register_daemon(DAEMON_FREE, factor_free);
    node_register_daemon(DAEMON_DUP, factor_dup);
    node_register_daemon(DAEMON_INVALID, factor_invalid);
    registered = true;
}

// A network of n inputs a, b, c, ... to which nodes are added.
struct Inputs {
    network_t* network;
    std::vector<node_t*> in;
    explicit Inputs(int n = 4) {
        register_daemons();
        network = network_alloc();
        for (int i = 0; i < n; i++)
            in.push_back(network_test::add_input(network, std::string(1, (char)('a' + i)).c_str()));
    }
    ~Inputs() { network_free(network); }
    node_t* node(const char* name, const std::vector<node_t*>& fanins,
                 const std::vector<std::string>& cubes) {
        if (cubes.empty()) {
            node_t* constant = network_test::node_of(name, fanins);
            constant->F = sf_new(1, 2 * (int)fanins.size());
            network_add_node(network, constant);
            return constant;
        }
        return network_test::add_internal(network, name, fanins, cubes);
    }
};

// The expression factor_print writes.
inline std::string printed(node_t* node) { return node_test::printed(factor_print, node); }

// The tree kinds in pre-order, leaves by their fanin's long name, e.g.
// "AND(a OR(b INV(c)))".
inline std::string shape(node_t* node, ft_t* ft) {
    static const char* kinds[] = {"0", "1", "AND", "OR", "INV"};
    if (ft->type == FT_LEAF)
        return node_get_fanin(node, ft->index)->name;
    std::string text = kinds[ft->type];
    if (!ft->child)
        return text;
    text += "(";
    for (ft_t* operand = ft->child; operand; operand = operand->sibling)
        text += (operand == ft->child ? "" : " ") + shape(node, operand);
    return text + ")";
}

inline std::string shape(node_t* node) {
    factor(node);
    return shape(node, (ft_t*)node->factor_slot);
}

// The truth table of the node's factored form over the leaves, through the
// nodes factor_to_nodes makes.
inline std::string factored_table(node_t* node, const std::vector<node_t*>& leaves) {
    array_t* nodes = factor_to_nodes(node);
    std::string table = network_test::truth_table(array_item(node_t*, nodes, 0), leaves);
    for (int i = 0; i < array_length(nodes); i++)
        node_free(array_item(node_t*, nodes, i));
    array_free(nodes);
    return table;
}

} // namespace factor_test
