// Classification of a network as unmapped, annotated with a cover on its
// subject graph, or mapped gate by gate.
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"

namespace {

enum network_type_t {
    UNMAPPED = 0,
    ANNOTATED = 1,
    MAPPED = 2,
    NO_NETWORK = 4,
};

} // namespace

int map_get_network_type(network_t* network) {
    if (!network)
        return NO_NETWORK;

    /* the internal nodes with fanins */
    bool mapped = true, annotated = true, any_gate_node = false;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type != NODE_INTERNAL || node->nin == 0)
            continue;
        any_gate_node = true;
        map_t* record = map_record_of(node);
        if (!record) {
            mapped = annotated = false;
            break;
        }
        if (!record->gate)
            mapped = false;
        else if (record->fanin_binding)
            mapped = false;
        else
            annotated = false;
    }
    if (!any_gate_node)
        return UNMAPPED;

    /* the latches */
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        if (!latch->gate)
            mapped = false;
        node_t* input = latch->latch_input;
        if (input->nin == 0 || !lib_gate_of(input->fanin[0]))
            annotated = false;
    }
    return mapped ? MAPPED : annotated ? ANNOTATED : UNMAPPED;
}
