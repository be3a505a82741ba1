// Deleting what nobody reads: internal nodes without fanouts, round after
// round, and (for network_cleanup) latches whose outputs feed nothing.
#include "latch/latch.h"
#include "network/network.h"
#include "network/network_internal.h"

namespace {

// The node of that long name and type in a network, or null.
node_t* find_of_type(network_t* network, const char* name, node_type_t type) {
    node_t* node = network_find_node(network, name);
    return node && node->type == type ? node : nullptr;
}

// Deletes every internal node without fanouts, in node order; 1 when one went.
int delete_unused_nodes(network_t* network) {
    int changed = 0;
    lsGen_t* gen = lsStart(network->nodes);
    lsGeneric data;
    while (lsNext(gen, &data, nullptr) == LS_OK) {
        node_t* node = (node_t*)data;
        if (node->type == NODE_INTERNAL && lsLength(node->fanout) == 0) {
            network_delete_node_gen(network, gen);
            changed = 1;
        }
    }
    lsFinish(gen);
    return changed;
}

// The don't-care network forgets a latch about to go: the input standing for
// its output reads as constant 0, the output standing for its input goes.
void forget_latch_in_dc_network(network_t* dc, latch_t* latch) {
    node_t* input = find_of_type(dc, latch->latch_output->name, NODE_PI);
    if (input) {
        node_t* zero = node_constant(0);
        network_add_node(dc, zero);
        while (lsLength(input->fanout) > 0) {
            lsGeneric last;
            lsLastItem(input->fanout, &last, nullptr);
            node_patch_fanin(((fanout_t*)last)->fanout, input, zero);
        }
        network_delete_node(dc, input);
    }
    node_t* output = find_of_type(dc, latch->latch_input->name, NODE_PO);
    if (output)
        network_delete_node(dc, output);
}

// Deletes every latch whose output feeds nothing, with its two end nodes;
// 1 when one went.
int delete_unused_latches(network_t* network) {
    int changed = 0;
    lsGen_t* gen = lsStart(network->latch);
    lsGeneric data;
    while (lsNext(gen, &data, nullptr) == LS_OK) {
        latch_t* latch = (latch_t*)data;
        node_t* input = latch->latch_input;
        node_t* output = latch->latch_output;
        if (lsLength(output->fanout) > 0)
            continue;
        if (network->dc_network)
            forget_latch_in_dc_network(network->dc_network, latch);
        network_delete_latch_gen(network, gen);
        network_delete_node(network, input);
        network_delete_node(network, output);
        changed = 1;
    }
    lsFinish(gen);
    return changed;
}

// The don't-care network is swept once the network is clean.
void sweep_dc_network(network_t* network) {
    if (network->dc_network)
        network_sweep(network->dc_network);
}

} // namespace

int network_cleanup_util(network_t* network, int with_latches, int* latch_removed) {
    int changed = 0;
    for (int round_changed = 1; round_changed;) {
        /* unused internal nodes, then latches whose outputs feed nothing */
        round_changed = delete_unused_nodes(network);
        if (with_latches && delete_unused_latches(network)) {
            round_changed = 1;
            if (latch_removed)
                *latch_removed = 1;
        }
        changed |= round_changed;
    }
    sweep_dc_network(network);
    return changed;
}

int network_cleanup(network_t* network) {
    int removed = 0;
    int changed = network_cleanup_util(network, 1, &removed);
    /* the don't-care network no longer matches the latches */
    if (removed && network->dc_network) {
        network_free(network->dc_network);
        network->dc_network = nullptr;
    }
    return changed;
}

int network_ccleanup(network_t* network) { return network_cleanup_util(network, 0, nullptr); }
