// Collapsing a network, or one node, onto the primary inputs.
#include "network/network.h"

namespace {

// The first fanin that node_collapse accepts is collapsed into the node and
// the scan starts again, until only primary inputs are left; 1 when one was.
int collapse_onto_inputs(node_t* node) {
    int changed = 0;
    for (int i = 0; i < node->nin;) {
        if (node_collapse(node, node->fanin[i])) {
            changed = 1;
            i = 0;
        } else {
            i++;
        }
    }
    return changed;
}

} // namespace

int network_collapse(network_t* network) {
    /* every fanin is collapsed before the nodes that read it */
    int changed = 0;
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node->type == NODE_INTERNAL)
            changed |= collapse_onto_inputs(node);
    }
    array_free(order);

    /* the nodes that lost their last reader go */
    changed |= network_cleanup(network);
    return changed;
}

int network_collapse_single(node_t* node) { return collapse_onto_inputs(node); }
