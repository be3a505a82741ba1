// The removal of plain buffers in front of primary outputs after a read.
#include "io/io_internal.h"
#include "map/map.h"
#include "network/network.h"

namespace {

// A buffer not bound to a library gate whose input is no latch output.
int is_removable_buffer(network_t* network, node_t* node) {
    if (node_function(node) != FUNC_BUF || lib_gate_of(node))
        return 0;
    node_t* input = node->fanin[0];
    return input->type != NODE_PI || network_is_real_pi(network, input);
}

} // namespace

void read_cleanup_buffers(network_t* network) {
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* buffer = ((node_t*)item->data)->fanin[0];
        if (!is_removable_buffer(network, buffer))
            continue;

        /* every reader of the buffer reads its input instead, last one first */
        node_t* input = buffer->fanin[0];
        while (lsLength(buffer->fanout) > 0) {
            lsGeneric last;
            lsLastItem(buffer->fanout, &last, nullptr);
            node_patch_fanin(((fanout_t*)last)->fanout, buffer, input);
        }
        network_delete_node(network, buffer);
    }
}
