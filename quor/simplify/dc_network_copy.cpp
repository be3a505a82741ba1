// The copy of the external don't-care network over the network's own
// primary inputs, and the external don't care of each primary output.
#include "network/network.h"
#include "simplify/simplify_internal.h"
#include "util/util.h"

namespace {

// The counterpart of a don't-care network node (its record's exdc field).
node_t* counterpart(node_t* node) { return CSPF(node) ? CSPF(node)->exdc : nullptr; }

// A new node with the cubes of `node` over the counterparts of its fanins.
node_t* copy_over_counterparts(node_t* node) {
    node_t** fanins = node->nin > 0 ? ALLOC(node_t*, node->nin) : nullptr;
    for (int j = 0; j < node->nin; j++)
        fanins[j] = counterpart(node->fanin[j]);
    return node_create(sf_save(node->F), fanins, node->nin);
}

} // namespace

node_t* dcnetwork_unmatched_input(network_t* network) {
    network_t* dc_network = network_dc_network(network);
    if (!dc_network)
        return nullptr;
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(dc_network, gen, input) {
        node_t* own = network_find_node(network, input->name);
        if (!own || own->type != NODE_PI) {
            lsFinish(gen);
            return input;
        }
    }
    return nullptr;
}

int copy_dcnetwork(network_t* network) {
    network_t* dc_network = network_dc_network(network);
    if (!dc_network)
        return 0;
    /* fanins before the nodes that read them */
    array_t* order = network_dfs(dc_network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        cspf_alloc(node);
        if (node->type == NODE_PI)
            CSPF(node)->exdc = network_find_node(network, node->name);
        else if (node->type == NODE_PO)
            CSPF(node)->exdc = counterpart(node->fanin[0]);
        else
            CSPF(node)->exdc = copy_over_counterparts(node);
    }
    array_free(order);
    return 1;
}

node_t* find_node_exdc(node_t* output, st_table_t* pairing) {
    char* partner;
    if (!pairing || !st_lookup(pairing, (const char*)output, &partner))
        return node_constant(0);
    node_t* source = counterpart((node_t*)partner);
    if (!source)
        return node_constant(0);
    if (source->type == NODE_PI)
        return node_literal(source, 1);
    return node_dup(source);
}

void free_dcnetwork_copy(network_t* network) {
    network_t* dc_network = network_dc_network(network);
    if (!dc_network)
        return;
    lsGen_t* gen;
    node_t* node;
    foreach_node(dc_network, gen, node) {
        cspf_t* record = CSPF(node);
        if (!record)
            continue;
        /* only an internal node's counterpart is its own */
        if (node->type != NODE_PI && node->type != NODE_PO && record->exdc)
            node_free(record->exdc);
        FREE(record);
        node->dc_slot = nullptr;
    }
}
