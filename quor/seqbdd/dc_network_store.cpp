// The don't-care network of a network: one function stored on every
// output, and its removal.
#include <string>

#include "network/network.h"
#include "node/node.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

network_t* Prl_StoreAsSingleOutputDcNetwork(network_t* network, network_t* dc) {
    if (!dc)
        return network;
    Prl_RemoveDcNetwork(network);
    node_t* entry_output = network_get_po(dc, 0);
    node_t* function = entry_output->fanin[0];
    /* the entry output goes first, so that its name is free for an output */
    network_delete_node(dc, entry_output);
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        node_t* buffer = node_literal(function, 1);
        network_add_node(dc, buffer);
        network_change_node_name(dc, buffer, util_strsav(node_long_name(output)));
        network_add_primary_output(dc, buffer);
    }
    network_sweep(dc);
    network_set_name(dc, (std::string(network_name(network)) + ".dc").c_str());
    network->dc_network = dc;
    return network;
}

void Prl_RemoveDcNetwork(network_t* network) {
    if (network->dc_network) {
        network_free(network->dc_network);
        network->dc_network = nullptr;
    }
}
