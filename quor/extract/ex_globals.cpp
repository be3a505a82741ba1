// The shared state of one extraction call: the network changed, the dense
// node index and the saved node functions.
#include "extract/extract.h"

network_t* global_network = nullptr;
nodeindex_t* global_node_index = nullptr;
array_t* global_old_fct = nullptr;
int use_complement = 0;

void ex_setup_globals(network_t* network, int save) {
    global_network = network;
    global_node_index = nodeindex_alloc();
    global_old_fct = save ? array_make(node_t*, 10) : nullptr;

    /* every node but the primary outputs, in list order */
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_PO)
            continue;
        int index = nodeindex_insert(global_node_index, node);
        if (save)
            array_store(node_t*, global_old_fct, index, node_dup(node));
    }
}

void ex_setup_globals_single(node_t* node) {
    global_network = nullptr;
    global_node_index = nodeindex_alloc();
    for (int i = 0; i < node->nin; i++)
        nodeindex_insert(global_node_index, node->fanin[i]);
    nodeindex_insert(global_node_index, node);
    global_old_fct = nullptr;
}

void ex_free_globals(int save) {
    if (save && global_old_fct) {
        for (int i = 0; i < array_length(global_old_fct); i++)
            node_free(array_item(node_t*, global_old_fct, i));
        array_free(global_old_fct);
        global_old_fct = nullptr;
    }
    nodeindex_free(global_node_index);
    global_node_index = nullptr;
}

const char* ex_map_index_to_name(int i) {
    return node_name(nodeindex_nodeof(global_node_index, i));
}
