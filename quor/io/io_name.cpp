// The written name of a node: the name under which netlist files and the
// readers' messages show it.
#include "io/io.h"
#include "network/network.h"

namespace {

char* own_name(node_t* node, int short_names) {
    return short_names ? node->short_name : node->name;
}

} // namespace

char* io_name(node_t* node, int short_names) {
    network_t* network = node->network;

    /* real outputs and inputs under their own names; a latch input or
       control output stands for its driver */
    if (node->type == NODE_PO) {
        if (network_is_real_po(network, node))
            return own_name(node, short_names);
        node = node->fanin[0];
    }
    if (node->type == NODE_PI && network_is_real_pi(network, node))
        return own_name(node, short_names);

    /* a node driving exactly one real output takes that output's name */
    node_t* output = nullptr;
    return own_name(io_rpo_fanout_count(node, &output) == 1 ? output : node, short_names);
}

char* io_node_name(node_t* node) { return io_name(node, 0); }
