// The consistency check of a whole network: every node passes the node
// check, belongs to the network with its fanins and fanouts, sits on the
// lists its type asks for, is recorded once in each fanin's fanout list and
// is entered under its names in both name tables.
#include <string>

#include "error/error.h"
#include "network/network.h"
#include "util/util.h"

namespace {

// Appends the message, at a node when one is given; the check's result 0.
int inconsistent(node_t* node, const char* message) {
    std::string text = "network_check: inconsistency detected";
    if (node)
        text = text + " at " + node_name(node);
    text = text + " -- " + message + "\n";
    error_append(text.c_str());
    return 0;
}

node_t* node_of(lsHandle_t* item) { return (node_t*)item->data; }

fanout_t* record_of(lsHandle_t* item) { return (fanout_t*)item->data; }

/* every node passes the node check */
int nodes_pass_node_check(network_t* network) {
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        if (!node_check(node_of(item)))
            return 0;
    return 1;
}

/* nodes, their fanins and their fanouts belong to the network */
int nodes_belong(network_t* network) {
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = node_of(item);
        if (node->network != network)
            return inconsistent(node, "node on network list not in network");
        if (!node->net_handle || node->net_handle->data != (lsGeneric)node)
            return inconsistent(node, "net handle messed up");
        for (int i = 0; i < node->nin; i++)
            if (node->fanin[i]->network != network)
                return inconsistent(node, "a fanin of a node is not in network");
        for (lsHandle_t* use = node->fanout->first; use; use = use->next)
            if (record_of(use)->fanout->network != network)
                return inconsistent(node, "a fanout of a node is not in network");
    }
    return 1;
}

/* the output and input lists hold nodes of their type and shape */
int io_lists_hold_their_types(network_t* network) {
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* node = node_of(item);
        if (node->type != NODE_PO)
            return inconsistent(node, "node on PO list is not type PO");
        if (node->nin != 1)
            return inconsistent(node, "node on PO list has fanin not 1");
        if (lsLength(node->fanout) != 0)
            return inconsistent(node, "node on PO list has fanout not 0");
    }
    for (lsHandle_t* item = network->pi->first; item; item = item->next) {
        node_t* node = node_of(item);
        if (node->type != NODE_PI)
            return inconsistent(node, "node on PI list is not type PI");
        if (node->nin != 0)
            return inconsistent(node, "node on PI list has fanin not 0");
    }
    return 1;
}

int on_list(lsList_t* list, node_t* node) {
    for (lsHandle_t* item = list->first; item; item = item->next)
        if (node_of(item) == node)
            return 1;
    return 0;
}

// Each fanin of an internal node lists the record {node, i} exactly once.
int fanins_record_node(node_t* node) {
    for (int i = 0; i < node->nin; i++) {
        int records = 0;
        for (lsHandle_t* use = node->fanin[i]->fanout->first; use; use = use->next) {
            fanout_t* record = record_of(use);
            if (record->fanout == node && record->pin == i && ++records > 1)
                return inconsistent(node, "fanout duplicated for some node");
        }
        if (records == 0)
            return inconsistent(node, "fanout list of some fanin is corrupted");
    }
    return 1;
}

// Each fanout record {f, i} of an internal node has the node at f's fanin i.
int fanouts_read_node(node_t* node) {
    for (lsHandle_t* use = node->fanout->first; use; use = use->next) {
        fanout_t* record = record_of(use);
        node_t* fanout = record->fanout;
        if (record->pin < 0 || record->pin >= fanout->nin || fanout->fanin[record->pin] != node)
            return inconsistent(node, "fanin list of some fanout is corrupted");
    }
    return 1;
}

/* each node's type, its list and, for internal nodes, the fanout records */
int types_and_fanouts_agree(network_t* network) {
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = node_of(item);
        switch (node->type) {
        case NODE_PO:
            if (!on_list(network->po, node))
                return inconsistent(node, "node has type PO, but is not on PO list");
            break;
        case NODE_PI:
            if (!on_list(network->pi, node))
                return inconsistent(node, "node has type PI, but is not on PI list");
            break;
        case NODE_INTERNAL:
            if (!fanins_record_node(node) || !fanouts_read_node(node))
                return 0;
            break;
        default:
            return inconsistent(node, "node type is not PI, PO, or INTERNAL");
        }
    }
    return 1;
}

// The messages of one name table.
struct table_messages_t {
    const char* missing;
    const char* mismatch;
    const char* superfluous;
};

/* a copy of a name table loses every node's entry and is then empty */
int table_holds_the_nodes(network_t* network, st_table_t* table, bool long_names,
                          const table_messages_t& messages) {
    st_table_t* copy = st_copy(table);
    int consistent = 1;
    for (lsHandle_t* item = network->nodes->first; consistent && item; item = item->next) {
        node_t* node = node_of(item);
        char* key = long_names ? node->name : node->short_name;
        char* record;
        if (!key || !st_delete(copy, &key, &record))
            consistent = inconsistent(node, messages.missing);
        else if ((node_t*)record != node)
            consistent = inconsistent(node, messages.mismatch);
    }
    if (consistent && copy->num_entries != 0)
        consistent = inconsistent(nullptr, messages.superfluous);
    st_free_table(copy);
    return consistent;
}

} // namespace

int network_check(network_t* network) {
    const table_messages_t long_messages = {"node name is not in name_table",
                                            "node doesn't match in name_table",
                                            "name_table contains superfluous entries"};
    const table_messages_t short_messages = {"node short_name is not in short_name_table",
                                             "node doesn't match in short_name_table",
                                             "short_name_table contains superfluous entries"};
    return nodes_pass_node_check(network) && nodes_belong(network) &&
           io_lists_hold_their_types(network) && types_and_fanouts_agree(network) &&
           table_holds_the_nodes(network, network->name_table, true, long_messages) &&
           table_holds_the_nodes(network, network->short_name_table, false, short_messages);
}
