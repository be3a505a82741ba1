// Helpers of the node and network tests: nodes with covers written as cube
// texts, networks built from a node table, names read back from lists, and
// a check of the network record's invariants through network_check.
#pragma once

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "error/error.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

namespace network_test {

// Appends a cube over n variables to a cover, one character per variable:
// '0' complemented literal, '1' positive literal, '-' absent.
inline void add_cube(set_family_t* cover, int n, const char* text) {
    set_t cube = set_clear(sf_set(cover, cover->count++), 2 * n);
    for (int j = 0; j < n; j++) {
        if (text[j] != '1')
            set_insert(cube, 2 * j);
        if (text[j] != '0')
            set_insert(cube, 2 * j + 1);
    }
}

// A cover over n variables from cube texts.
inline set_family_t* cover_of(int n, const std::vector<std::string>& cubes) {
    set_family_t* cover = sf_new((int)cubes.size(), 2 * n);
    for (const std::string& text : cubes)
        add_cube(cover, n, text.c_str());
    return cover;
}

// A new node of no network reading `fanins`, with a cover when cubes are
// given, and the long name `name` unless it is null.
inline node_t* node_of(const char* name, const std::vector<node_t*>& fanins,
                       const std::vector<std::string>& cubes = {}) {
    node_t* node = node_alloc();
    if (name)
        node->name = util_strsav(name);
    node->nin = (int)fanins.size();
    if (!fanins.empty()) {
        node->fanin = ALLOC(node_t*, fanins.size());
        for (std::size_t i = 0; i < fanins.size(); i++)
            node->fanin[i] = fanins[i];
    }
    if (!cubes.empty())
        node->F = cover_of(node->nin, cubes);
    return node;
}

inline node_t* add_input(network_t* network, const char* name) {
    node_t* node = node_of(name, {});
    network_add_primary_input(network, node);
    return node;
}

inline node_t* add_internal(network_t* network, const char* name,
                            const std::vector<node_t*>& fanins,
                            const std::vector<std::string>& cubes) {
    node_t* node = node_of(name, fanins, cubes);
    network_add_node(network, node);
    return node;
}

// The long names of the nodes of a list, separated by blanks.
inline std::string names_of(lsList_t* list) {
    std::string names;
    for (lsHandle_t* item = list->first; item; item = item->next)
        names += (names.empty() ? "" : " ") + std::string(((node_t*)item->data)->name);
    return names;
}

// The long names of a node's fanouts in list order, each with its pin.
inline std::string fanouts_of(node_t* node) {
    std::string text;
    for (lsHandle_t* item = node->fanout->first; item; item = item->next) {
        fanout_t* record = (fanout_t*)item->data;
        text += (text.empty() ? "" : " ") + std::string(record->fanout->name) + ":" +
                std::to_string(record->pin);
    }
    return text;
}

// A primary output driven by `driver` under the long name `name`; the driver
// keeps its names.
inline node_t* add_output(network_t* network, node_t* driver, const char* name) {
    node_t* output = network_add_fake_primary_output(network, driver);
    network_change_node_name(network, output, util_strsav(name));
    return output;
}

// The long names of the nodes of an order, separated by blanks; the array
// is released.
inline std::string names_of(array_t* order) {
    std::string names;
    for (int i = 0; i < array_length(order); i++)
        names += (i ? " " : "") + std::string(array_item(node_t*, order, i)->name);
    array_free(order);
    return names;
}

// The cubes of a cover over n variables, one character per variable as in
// add_cube, in cover order and separated by blanks; cubes_of gives a node's.
inline std::string cover_text(const set_family_t* cover, int n) {
    std::string text;
    for (int c = 0; c < cover->count; c++) {
        set_t cube = sf_set(cover, c);
        text += c ? " " : "";
        for (int j = 0; j < n; j++)
            text += "?01-"[(cube[(2 * j) / 32 + 1] >> ((2 * j) % 32)) & 3u];
    }
    return text;
}

inline std::string cubes_of(node_t* node) { return cover_text(node->F, node->nin); }

// The value of a node when some nodes have given values: a node with a value
// keeps it, an output takes its driver's, any other node evaluates its cover
// over its fanins' values (a cube holds when each fanin meets its literal).
inline int node_value(node_t* node, std::map<node_t*, int>& values) {
    auto known = values.find(node);
    if (known != values.end())
        return known->second;
    int value = 0;
    if (node->type == NODE_PO) {
        value = node_value(node->fanin[0], values);
    } else {
        for (int c = 0; !value && c < node->F->count; c++) {
            set_t cube = sf_set(node->F, c);
            bool holds = true;
            for (int j = 0; holds && j < node->nin; j++) {
                unsigned int bits = (cube[(2 * j) / 32 + 1] >> ((2 * j) % 32)) & 3u;
                holds = bits == 3 || (bits == 2 && node_value(node->fanin[j], values)) ||
                        (bits == 1 && !node_value(node->fanin[j], values));
            }
            value = holds;
        }
    }
    values[node] = value;
    return value;
}

// The truth table of a node over leaf nodes, one character per assignment
// (leaf 0 the most significant bit of the assignment's number).
inline std::string truth_table(node_t* node, const std::vector<node_t*>& leaves) {
    std::string table;
    int n = (int)leaves.size();
    for (int m = 0; m < (1 << n); m++) {
        std::map<node_t*, int> values;
        for (int i = 0; i < n; i++)
            values[leaves[i]] = (m >> (n - 1 - i)) & 1;
        table += node_value(node, values) ? '1' : '0';
    }
    return table;
}

// Every way in which the network breaks its record's invariants: the
// message of network_check, then, one line each, the faults of the
// bookkeeping that network_check does not look at (repeats on the input and
// output lists, the fanout-record handle each fanin position keeps); empty
// when it keeps them all. The error buffer is left as it was.
inline std::string invariant_faults(network_t* network) {
    std::ostringstream faults;
    std::string pending = error_string() ? error_string() : "";
    error_init();
    if (!network_check(network))
        faults << error_string();
    error_init();
    error_append(pending.c_str());

    auto list_has_repeat = [](lsList_t* list) {
        std::set<node_t*> listed;
        for (lsHandle_t* item = list->first; item; item = item->next)
            listed.insert((node_t*)item->data);
        return (int)listed.size() != lsLength(list);
    };
    if (list_has_repeat(network->pi))
        faults << "input list has a repeat\n";
    if (list_has_repeat(network->po))
        faults << "output list has a repeat\n";

    /* each fanin position's handle names its own record in the fanin's list */
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        for (int i = 0; i < node->nin; i++) {
            lsHandle_t* handle = node->fanin_fanout ? node->fanin_fanout[i] : nullptr;
            fanout_t* held = handle ? (fanout_t*)handle->data : nullptr;
            if (!held || handle->list != node->fanin[i]->fanout || held->fanout != node ||
                held->pin != i)
                faults << (node->name ? node->name : "(no name)")
                       << ": fanout record handle of fanin " << i << " wrong\n";
        }
    }
    return faults.str();
}

// A generated network of `size` nodes built through the package: one input
// in fifty, internal nodes reading two to four earlier nodes (seven in eight
// among the last 256, as logic cones are local, the others anywhere) with
// covers of one to three cubes, and one output in fifty driven by the last
// internal nodes. Internal nodes carry made-up names; outputs take their
// drivers'. With `chains`, one node in eight among the others starts a chain
// of one to sixteen buffers and inverters, each reading the node before it.
inline network_t* generated_network(int size, unsigned seed = 1, bool chains = false) {
    std::mt19937 random(seed);
    network_t* network = network_alloc();
    int inputs = size / 50 > 2 ? size / 50 : 2;
    int outputs = size / 50 > 1 ? size / 50 : 1;
    std::vector<node_t*> nodes;
    nodes.reserve(size);
    for (int i = 0; i < inputs; i++)
        nodes.push_back(add_input(network, ("i" + std::to_string(i)).c_str()));

    /* internal nodes over earlier nodes */
    const char literals[] = "01-";
    int chain_left = 0;
    for (int k = inputs; k < size - outputs; k++) {
        if (chains && chain_left == 0 && random() % 8 == 0)
            chain_left = 1 + (int)(random() % 16);
        if (chain_left > 0) {
            chain_left--;
            nodes.push_back(
                add_internal(network, nullptr, {nodes.back()}, {random() % 2 ? "1" : "0"}));
            continue;
        }
        node_t* node = node_alloc();
        node->nin = 2 + (int)(random() % 3);
        node->fanin = ALLOC(node_t*, node->nin);
        for (int j = 0; j < node->nin; j++) {
            std::size_t window = random() % 8 != 0 && nodes.size() > 256 ? 256 : nodes.size();
            node->fanin[j] = nodes[nodes.size() - 1 - random() % window];
        }
        int cubes = 1 + (int)(random() % 3);
        node->F = sf_new(cubes, 2 * node->nin);
        for (int c = 0; c < cubes; c++) {
            char cube[4];
            for (int j = 0; j < node->nin; j++)
                cube[j] = literals[random() % 3];
            add_cube(node->F, node->nin, cube);
        }
        network_add_node(network, node);
        nodes.push_back(node);
    }

    /* outputs of the last internal nodes */
    for (int k = 0; k < outputs; k++)
        network_add_primary_output(network, nodes[nodes.size() - 1 - k]);
    return network;
}

// Reduces every internal node as the BLIF reader leaves it (node_scc): no
// repeated fanin, no cube inside another, every fanin used, as the node
// functions need.
inline void reduce_nodes(network_t* network) {
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type == NODE_INTERNAL)
            node_scc(node);
    }
}

// How two networks built the same way differ in structure, node by node in
// list order: the first node whose fanin count, fanins (by their places in
// their own lists) or cubes differ, as a line naming its place; empty when
// every node reads the same nodes with the same cubes in the same order.
inline std::string structure_difference(network_t* a, network_t* b) {
    auto places = [](network_t* network) {
        std::map<node_t*, int> place;
        int k = 0;
        for (lsHandle_t* item = network->nodes->first; item; item = item->next)
            place[(node_t*)item->data] = k++;
        return place;
    };
    std::map<node_t*, int> a_place = places(a), b_place = places(b);
    if (a_place.size() != b_place.size())
        return "node counts " + std::to_string(a_place.size()) + " and " +
               std::to_string(b_place.size());
    int k = 0;
    for (lsHandle_t *x = a->nodes->first, *y = b->nodes->first; x; x = x->next, y = y->next, k++) {
        node_t *p = (node_t*)x->data, *q = (node_t*)y->data;
        bool same = p->nin == q->nin && (p->F ? cubes_of(p) : "") == (q->F ? cubes_of(q) : "");
        for (int i = 0; same && i < p->nin; i++)
            same = a_place[p->fanin[i]] == b_place[q->fanin[i]];
        if (!same)
            return "node " + std::to_string(k) + " differs";
    }
    return "";
}

} // namespace network_test
