// The written name of a node: the name under which netlist files and the
// readers' messages show it.
#include "io/io.h"
#include "network/network.h"
#include "st/st.h"

namespace {

// While a writer runs over a network, the drivers of its real outputs, each
// with the one real output it drives, or null when it drives several. A
// written netlist names every fanin, and looking the fanin up here spares
// walking its fanout list each time.
struct real_output_index_t {
    network_t* network = nullptr;
    st_table_t* drivers = nullptr;
};
real_output_index_t output_index;

char* own_name(node_t* node, int short_names) {
    return short_names ? node->short_name : node->name;
}

// The one real output among the node's fanouts, or null (none or several).
node_t* single_real_output(node_t* node) {
    if (output_index.network && output_index.network == node->network) {
        char* output = nullptr;
        return st_lookup(output_index.drivers, (char*)node, &output) ? (node_t*)output : nullptr;
    }
    node_t* output = nullptr;
    return io_rpo_fanout_count(node, &output) == 1 ? output : nullptr;
}

} // namespace

void io_index_real_outputs(network_t* network) {
    io_drop_real_output_index();
    st_table_t* drivers = st_init_table(st_ptrcmp, st_ptrhash);
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* output = (node_t*)item->data;
        if (!network_is_real_po(network, output))
            continue;
        char** slot = nullptr;
        if (st_find_or_add(drivers, (char*)output->fanin[0], &slot))
            *slot = nullptr; // a second real output of the same driver
        else
            *slot = (char*)output;
    }
    output_index.network = network;
    output_index.drivers = drivers;
}

void io_drop_real_output_index() {
    if (output_index.drivers)
        st_free_table(output_index.drivers);
    output_index = real_output_index_t{};
}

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
    node_t* output = single_real_output(node);
    return own_name(output ? output : node, short_names);
}

char* io_node_name(node_t* node) { return io_name(node, 0); }
