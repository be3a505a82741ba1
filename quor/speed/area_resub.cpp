// Area recovery after decomposition: a new 2-input node re-expressed with a
// small neighbour that already computes part of it.
#include "speed/speed_internal.h"

namespace {

// The fanouts (of at most two fanins) of every fanin of `node`, sorted by
// id without repeats, leaving out `node` and the members of `pending`.
array_t* resub_candidates(node_t* node, st_table_t* pending) {
    array_t* candidates = array_make(node_t*, 0);
    for (int i = 0; i < node_num_fanin(node); i++) {
        for (node_t* fanout : node_fanouts(node_get_fanin(node, i))) {
            if (fanout == node || node_num_fanin(fanout) > 2)
                continue;
            if (pending && st_lookup(pending, (const char*)fanout, nullptr))
                continue;
            array_store_last(node_t*, candidates, fanout);
        }
    }
    array_sort(candidates, node_compare_id);
    array_uniq(candidates, node_compare_id, nullptr);
    return candidates;
}

} // namespace

int speed_resub_node(network_t* network, node_t* node, st_table_t* pending) {
    if (node->type != NODE_INTERNAL || node_num_literal(node) == 0 || node_num_fanout(node) > 1)
        return 0;
    array_t* candidates = resub_candidates(node, pending);
    int deleted = 0;
    for (int i = 0; i < array_length(candidates) && !deleted; i++) {
        node_t* candidate = array_item(node_t*, candidates, i);
        if (node_num_fanout(candidate) > 1 || !node_substitute(node, candidate, 0))
            continue;
        if (node_num_fanin(node) >= 2)
            continue;
        /* what is left is a wire or an inverter: fold it into its readers */
        for (node_t* fanout : node_fanouts(node))
            node_collapse(fanout, node);
        if (node_num_fanout(node) == 0) {
            network_delete_node(network, node);
            deleted = 1;
        }
    }
    array_free(candidates);
    return deleted;
}
