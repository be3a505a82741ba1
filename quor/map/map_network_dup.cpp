// Redirecting the fanin bindings of a network copied node by node: the
// copies still name the nodes of the original, whose copy fields lead to
// their copies.
#include "map/map.h"
#include "network/network.h"

void map_network_dup(network_t* network) {
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        map_t* record = map_record_of((node_t*)item->data);
        if (!record)
            continue;
        for (int i = 0; i < record->ninputs; i++)
            record->fanin_binding[i] = record->fanin_binding[i]->copy;
    }
}
