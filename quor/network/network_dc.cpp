// The external don't-care network: pairing its inputs and outputs with the
// network's by name.
#include "network/network.h"

namespace {

// The node of that long name and type in a network, or null.
node_t* find_of_type(network_t* network, const char* name, node_type_t type) {
    node_t* node = network_find_node(network, name);
    return node && node->type == type ? node : nullptr;
}

} // namespace

st_table_t* attach_dcnetwork_to_network(network_t* network) {
    if (!network || !network->dc_network)
        return nullptr;
    network_t* dc = network->dc_network;
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);

    /* each output to the don't-care output of its name */
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* output = (node_t*)item->data;
        if (node_t* partner = find_of_type(dc, output->name, NODE_PO))
            st_insert(table, (char*)output, (char*)partner);
    }

    /* each don't-care input to the input of its name */
    for (lsHandle_t* item = dc->pi->first; item; item = item->next) {
        node_t* input = (node_t*)item->data;
        if (node_t* partner = find_of_type(network, input->name, NODE_PI))
            st_insert(table, (char*)input, (char*)partner);
    }
    return table;
}
