// Inverting the polarity of primary inputs and outputs: invert_io, and
// force_init_0, which inverts both ends of the latches starting at 1.
#include <cstdio>
#include <vector>

#include "command/command.h"
#include "io/io_internal.h"
#include "latch/latch.h"
#include "network/network.h"
#include "quor.h"

namespace {

// The don't-care network no longer matches the inverted signals.
void drop_dc_network(network_t* network) {
    network_free(network->dc_network);
    network->dc_network = nullptr;
}

} // namespace

int invert_polarity(network_t* network, array_t* nodes) {
    for (int k = 0; k < array_length(nodes); k++) {
        node_t* node = array_item(node_t*, nodes, k);
        if (node->type == NODE_PI) {
            /* an inverter of the input takes its place in every reader */
            std::vector<node_t*> readers;
            for (lsHandle_t* item = node->fanout->first; item; item = item->next)
                readers.push_back(((fanout_t*)item->data)->fanout);
            node_t* inverter = node_literal(node, 0);
            for (node_t* reader : readers) {
                node_patch_fanin(reader, node, inverter);
                node_scc(reader);
            }
            network_add_node(network, inverter);
        } else if (node->type == NODE_PO) {
            /* the output reads an inverter of its driver */
            node_t* inverter = node_literal(node->fanin[0], 0);
            node_patch_fanin(node, node->fanin[0], inverter);
            node_scc(node);
            network_add_node(network, inverter);
        } else {
            fprintf(quorerr, "\"com_io:invert_polarity()\" called for node != PI or PO");
            return 1;
        }
    }
    return 0;
}

int com_invert_io(network_t** network, int argc, char** argv) {
    if (argc < 2) {
        fprintf(quorerr, "usage: invert_io n1 n2 ...\n");
        return 1;
    }

    /* only real inputs and outputs, checked before anything changes */
    array_t* nodes = com_get_true_io_nodes(*network, argc, argv);
    for (int k = 0; k < array_length(nodes); k++) {
        node_t* node = array_item(node_t*, nodes, k);
        if (!network_is_real_pi(*network, node) && !network_is_real_po(*network, node)) {
            fprintf(quorerr, "Error: node %s is not an external PI or PO\n", node_name(node));
            array_free(nodes);
            return 1;
        }
    }

    int result = invert_polarity(*network, nodes);
    array_free(nodes);
    network_sweep(*network);
    drop_dc_network(*network);
    return result;
}

int com_force_init_state_to_zero(network_t** network, int argc, char** argv) {
    /* both ends of every latch that does not start at 0 */
    array_t* nodes = array_make(node_t*, 0);
    for (lsHandle_t* item = (*network)->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        if (latch->initial_value == 0)
            continue;
        array_store_last(node_t*, nodes, latch->latch_output);
        array_store_last(node_t*, nodes, latch->latch_input);
        latch->initial_value = 0;
    }

    int result = invert_polarity(*network, nodes);
    array_free(nodes);
    network_sweep(*network);
    drop_dc_network(*network);
    return result;
}
