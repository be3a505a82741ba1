// Real primary outputs: outputs that are neither latch inputs nor latch
// control nodes.
#include "network/network.h"

int network_is_real_po(network_t* network, node_t* node) {
    char* latch;
    return node->type == NODE_PO && !st_lookup(network->latch_table, (char*)node, &latch);
}
