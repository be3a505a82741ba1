// Networks built from nodes of another network: copies of the nodes, with
// inputs for the fanins outside the set and outputs for unread copies.
#include <vector>

#include "network/network.h"
#include "util/util.h"

network_t* network_from_nodevec(array_t* nodes) {
    /* a new network and every node copied */
    network_t* network = network_alloc();
    st_table_t* copies = st_init_table(st_ptrcmp, st_ptrhash);
    int count = array_length(nodes);
    std::vector<node_t*> copy(count);
    for (int k = 0; k < count; k++) {
        node_t* node = array_item(node_t*, nodes, k);
        copy[k] = node_dup(node);
        st_insert(copies, (char*)node, (char*)copy[k]);
    }

    /* fanins to their copies, or to new shared inputs; copies added */
    for (int k = 0; k < count; k++) {
        node_t* node = array_item(node_t*, nodes, k);
        if (node->nin > 0) {
            node_t** fanin = ALLOC(node_t*, node->nin);
            for (int i = 0; i < node->nin; i++) {
                char* found;
                if (!st_lookup(copies, (char*)node->fanin[i], &found)) {
                    node_t* input = node_alloc();
                    input->name = util_strsav(node->fanin[i]->name);
                    network_add_primary_input(network, input);
                    st_insert(copies, (char*)node->fanin[i], (char*)input);
                    found = (char*)input;
                }
                fanin[i] = (node_t*)found;
            }
            node_replace_internal(copy[k], fanin, node->nin, sf_save(node->F));
        }
        network_add_node(network, copy[k]);
    }

    /* an output for every unread node */
    std::vector<node_t*> unread;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type != NODE_PO && lsLength(node->fanout) == 0)
            unread.push_back(node);
    }
    for (node_t* node : unread)
        network_add_primary_output(network, node);

    st_free_table(copies);
    return network;
}

network_t* network_create_from_node(node_t* node) {
    array_t* nodes = array_make(node_t*, 1);
    array_store_last(node_t*, nodes, node);
    network_t* network = network_from_nodevec(nodes);
    array_free(nodes);
    return network;
}
