// Helpers of the node and network tests: nodes with covers written as cube
// texts, networks built from a node table, names read back from lists, and
// a check of the network record's invariants.
#pragma once

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// Every way in which the network breaks its record's invariants, one line
// each; empty when it keeps them all.
inline std::string invariant_faults(network_t* network) {
    std::ostringstream faults;
    std::set<node_t*> members;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        members.insert((node_t*)item->data);

    auto list_matches_type = [&](lsList_t* list, node_type_t type, const char* what) {
        std::set<node_t*> listed;
        for (lsHandle_t* item = list->first; item; item = item->next)
            listed.insert((node_t*)item->data);
        for (node_t* node : members)
            if ((node->type == type) != (listed.count(node) == 1))
                faults << what << " list and type disagree at " << node->name << "\n";
        if ((int)listed.size() != lsLength(list))
            faults << what << " list has a stranger or a repeat\n";
    };
    list_matches_type(network->pi, NODE_PI, "input");
    list_matches_type(network->po, NODE_PO, "output");

    long fanin_count = 0, fanout_count = 0;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        const char* name = node->name ? node->name : "(no name)";

        /* ownership and the list handle */
        if (node->network != network || node->net_handle != item)
            faults << name << ": owner or list handle wrong\n";
        if (node->type != NODE_PI && node->type != NODE_PO && node->type != NODE_INTERNAL)
            faults << name << ": type " << node->type << "\n";
        if (node->type == NODE_PI && node->nin != 0)
            faults << name << ": input with fanins\n";
        if (node->type == NODE_PO && (node->nin != 1 || lsLength(node->fanout) != 0))
            faults << name << ": output without one fanin or with fanouts\n";

        /* each fanin holds exactly one record {node, i}, the one the handle names */
        for (int i = 0; i < node->nin; i++) {
            node_t* fanin = node->fanin[i];
            if (!members.count(fanin)) {
                faults << name << ": fanin " << i << " not in the network\n";
                continue;
            }
            int records = 0;
            for (lsHandle_t* use = fanin->fanout->first; use; use = use->next) {
                fanout_t* record = (fanout_t*)use->data;
                if (record->fanout == node && record->pin == i)
                    records++;
            }
            lsHandle_t* handle = node->fanin_fanout ? node->fanin_fanout[i] : nullptr;
            fanout_t* held = handle ? (fanout_t*)handle->data : nullptr;
            if (records != 1 || !held || handle->list != fanin->fanout || held->fanout != node ||
                held->pin != i)
                faults << name << ": fanout record of fanin " << i << " wrong\n";
        }
        fanin_count += node->nin;

        /* every fanout reads this node at its pin */
        for (lsHandle_t* use = node->fanout->first; use; use = use->next) {
            fanout_t* record = (fanout_t*)use->data;
            if (!members.count(record->fanout) || record->pin < 0 ||
                record->pin >= record->fanout->nin || record->fanout->fanin[record->pin] != node)
                faults << name << ": fanout record names a node that does not read it\n";
            fanout_count++;
        }

        /* both names present and entered under this node */
        char* found;
        if (!node->name || !st_lookup(network->name_table, node->name, &found) ||
            (node_t*)found != node)
            faults << name << ": not in the long-name table\n";
        if (!node->short_name || !st_lookup(network->short_name_table, node->short_name, &found) ||
            (node_t*)found != node)
            faults << name << ": not in the short-name table\n";
    }
    if (fanin_count != fanout_count)
        faults << "fanins and fanout records differ in number\n";

    /* the tables hold exactly the nodes: no more entries than nodes */
    if (network->name_table->num_entries != (int)members.size())
        faults << "long-name table holds " << network->name_table->num_entries << " entries for "
               << members.size() << " nodes\n";
    if (network->short_name_table->num_entries != (int)members.size())
        faults << "short-name table holds " << network->short_name_table->num_entries
               << " entries for " << members.size() << " nodes\n";
    return faults.str();
}

// A generated network of `size` nodes built through the package: one input
// in fifty, internal nodes reading two to four earlier nodes (seven in eight
// among the last 256, as logic cones are local, the others anywhere) with
// covers of one to three cubes, and one output in fifty driven by the last
// internal nodes. Internal nodes carry made-up names; outputs take their
// drivers'.
inline network_t* generated_network(int size, unsigned seed = 1) {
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
    for (int k = inputs; k < size - outputs; k++) {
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

} // namespace network_test
