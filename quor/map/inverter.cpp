// Inverters around mapping: the check that a network is in the base form of
// the library (two-input NAND or NOR nodes and inverters), the inverter
// pairs that make every signal available in both polarities, and the removal
// of inverters that cancel or duplicate each other.
#include <cstdio>
#include <string>
#include <vector>

#include "array/array.h"
#include "error/error.h"
#include "latch/latch.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

bool is_inverter(node_t* node) { return node_function(node) == FUNC_INV; }

// 1 when every fanin of the node appears once, complemented, and never
// positive in its cover.
bool fanins_complemented_once(node_t* node) {
    for (int i = 0; i < node_num_fanin(node); i++) {
        /* the cubes lacking the positive part, and those lacking the
           complemented part, of the fanin's variable */
        int positive = 0, complemented = 0;
        for (int c = 0; c < node->F->count; c++) {
            unsigned int bits = (sf_set(node->F, c)[(2 * i) / 32 + 1] >> ((2 * i) % 32)) & 3u;
            positive += (bits & 1u) == 0;
            complemented += (bits & 2u) == 0;
        }
        if (positive != 0 || complemented != 1)
            return false;
    }
    return true;
}

bool in_base_form(node_t* node, int nand_flag) {
    if (node_num_fanin(node) > 2)
        return false;
    node_function_t function = node_function(node);
    if (function == FUNC_ZERO || function == FUNC_ONE)
        return true;
    node_function_t gate = nand_flag ? FUNC_OR : FUNC_AND;
    if (function != FUNC_INV && function != gate)
        return false;
    return fanins_complemented_once(node);
}

// Whether map_add_inverter treats the node.
bool wants_pair(node_t* node, int all) {
    switch (node_function(node)) {
    case FUNC_PI:
        return all || node_num_fanout(node) >= 2;
    case FUNC_AND:
    case FUNC_OR: {
        if (node_num_fanout(node) != 1)
            return true;
        node_t* fanout = node_get_fanout(node, 0);
        if (node_type(fanout) != NODE_PO)
            return true;
        if (latch_from_node(fanout))
            return false;
        return all != 0;
    }
    default:
        // outputs, constants and inverters need nothing; buffers and
        // complex nodes are outside the base form and left alone
        return false;
    }
}

// Work of one map_add_inverter walk: nodes made and nodes to delete.
struct pair_walk_t {
    std::vector<node_t*> added;
    std::vector<node_t*> doomed;

    node_t* new_inverter(node_t* fanin) {
        node_t* inverter = node_literal(fanin, 0);
        added.push_back(inverter);
        return inverter;
    }

    bool is_doomed(node_t* node) const {
        for (node_t* d : doomed)
            if (d == node)
                return true;
        return false;
    }

    void process(node_t* node) {
        /* 1: the inverters among the fanouts; the first is the main one */
        std::vector<node_t*> fanouts = node_fanouts(node);
        std::vector<node_t*> inverters;
        for (node_t* fanout : fanouts)
            if (is_inverter(fanout))
                inverters.push_back(fanout);
        node_t* main = inverters.empty() ? new_inverter(node) : inverters[0];

        /* 2: every other fanout reads the node through two inverters */
        for (node_t* fanout : fanouts)
            if (!is_inverter(fanout))
                node_patch_fanin(fanout, node, new_inverter(main));

        /* 3: readers of the complement go to the main inverter, or to three inverters */
        for (node_t* inverter : inverters) {
            for (node_t* fanout : node_fanouts(inverter)) {
                if (is_inverter(fanout) || node_type(fanout) == NODE_PO) {
                    if (inverter != main)
                        node_patch_fanin(fanout, inverter, main);
                } else {
                    node_patch_fanin(fanout, inverter, new_inverter(new_inverter(main)));
                }
            }
        }

        /* 4: the other inverters go */
        for (node_t* inverter : inverters)
            if (inverter != main)
                doomed.push_back(inverter);
    }
};

// The nodes of a network in node-list order.
std::vector<node_t*> nodes_of(network_t* network) {
    std::vector<node_t*> nodes;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) nodes.push_back(node);
    return nodes;
}

// Moves every fanout of `from` to `to`.
void move_fanouts(node_t* from, node_t* to) {
    for (node_t* fanout : node_fanouts(from))
        node_patch_fanin(fanout, from, to);
}

void remove_serial_inverters(network_t* network) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (!is_inverter(node))
            continue;
        node_t* fanin = node_get_fanin(node, 0);
        if (!is_inverter(fanin))
            continue;
        move_fanouts(node, node_get_fanin(fanin, 0));
        network_delete_node(network, node);
    }
    array_free(order);
}

void remove_parallel_inverters(network_t* network) {
    array_t* order = network_dfs_from_input(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) == NODE_PO || is_inverter(node))
            continue;
        node_t* first = nullptr;
        for (node_t* fanout : node_fanouts(node)) {
            if (!is_inverter(fanout))
                continue;
            if (!first) {
                first = fanout;
                continue;
            }
            move_fanouts(fanout, first);
            network_delete_node(network, fanout);
        }
    }
    array_free(order);
}

} // namespace

int map_check_form(network_t* network, int nand_flag) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) != NODE_INTERNAL || in_base_form(node, nand_flag))
            continue;
        std::string text = std::string("\"") + network_name(network) + "\": '" + node_name(node) +
                           "' is not a 1 or 2-input " + (nand_flag ? "nand" : "nor") + " gate\n";
        error_append(text.c_str());
        lsFinish(gen);
        return 0;
    }
    return 1;
}

void map_add_inverter(network_t* network, int all) {
    pair_walk_t walk;
    for (node_t* node : nodes_of(network))
        if (!walk.is_doomed(node) && wants_pair(node, all))
            walk.process(node);

    /* the new nodes join, the merged inverters go */
    for (node_t* node : walk.added)
        network_add_node(network, node);
    for (node_t* node : walk.doomed)
        network_delete_node(network, node);
}

int map_remove_inverter(network_t* network, void (*report)(network_t*)) {
    if (report) {
        fprintf(quorout, ">>> before removing serial inverters <<<\n");
        report(network);
    }
    remove_serial_inverters(network);
    if (report) {
        fprintf(quorout, ">>> before removing parallel inverters <<<\n");
        report(network);
    }
    remove_parallel_inverters(network);
    return network_cleanup(network);
}
