// Algebraic resubstitution: a node divided by the existing nodes that read
// its fanins, and the Boolean name that falls back to it.
#include "quor.h"
#include "resub/resub.h"

namespace {

// Every fanout of every fanin of the node, sorted by id, each once.
array_t* resub_candidates(node_t* node) {
    array_t* candidates = array_make(node_t*, 0);
    for (int i = 0; i < node->nin; i++) {
        array_t* fanouts = network_tfo(node->fanin[i], 1);
        array_append(candidates, fanouts);
        array_free(fanouts);
    }
    array_sort(candidates, node_compare_id);
    array_uniq(candidates, node_compare_id, nullptr);
    return candidates;
}

void bool_resub_warning() {
    fprintf(quorerr, "Warning!: Boolean resub has not been ");
    fprintf(quorerr, "implemented, algebraic resub is used.\n");
}

} // namespace

int resub_alge_node(node_t* node, int use_complement) {
    if (node->type == NODE_PI || node->type == NODE_PO)
        return 0;

    /* each candidate sees the node as the earlier ones left it */
    array_t* candidates = resub_candidates(node);
    int changed = 0;
    for (int i = 0; i < array_length(candidates); i++)
        if (node_substitute(node, array_item(node_t*, candidates, i), use_complement))
            changed = 1;
    array_free(candidates);
    return changed;
}

void resub_alge_network(network_t* network, int use_complement) {
    for (int changed = 1; changed;) {
        changed = 0;
        lsGen_t* gen;
        node_t* node;
        foreach_node(network, gen, node) {
            if (resub_alge_node(node, use_complement))
                changed = 1;
        }
    }
}

int resub_bool_node(node_t* node) {
    bool_resub_warning();
    return resub_alge_node(node, 1);
}

void resub_bool_network(network_t* network) {
    bool_resub_warning();
    resub_alge_network(network, 1);
}
