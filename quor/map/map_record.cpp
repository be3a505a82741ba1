// The mapping record of a node: its creation, release, copy and
// invalidation (the last three as node daemons), records for a whole
// network, and the queries of a primary output's mapping fanin and of a
// network's first latch input.
#include "latch/latch.h"
#include "map/fanout_internal.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "util/util.h"
#include "util/util_pool.h"

namespace {

// Records come from a pool of their own: a mapped network holds one for
// nearly every node.
util_pool_t record_pool = util_pool_of(sizeof(map_t));

// Releases what the node's record owns, not the record itself.
void release_contents(node_t* node) {
    map_t* record = map_record_of(node);
    gate_link_free(node);
    FREE(record->fanin_binding);
    FREE(record->fanin_links);
    FREE(record->fanin_arrivals);
    if (record->kept_tree)
        fanout_tree_free(record->kept_tree, 1);
}

} // namespace

void map_alloc(node_t* node) {
    /* a node that has a record gets it back emptied rather than a new one */
    map_t* record = map_record_of(node);
    if (record)
        release_contents(node);
    else
        record = (map_t*)util_pool_alloc(&record_pool);
    *record = map_t{};
    record->load = 0.0;
    record->required = PLUS_INFINITY;
    node->map_slot = record;
    gate_link_init(node);
}

void map_free(node_t* node) {
    map_t* record = map_record_of(node);
    if (!record)
        return;
    release_contents(node);
    util_pool_free(&record_pool, record);
    node->map_slot = nullptr;
}

void map_dup(node_t* old, node_t* copy) {
    map_t* from = map_record_of(old);
    if (!from)
        return;

    /* a fresh record, then the fields of the old one */
    map_alloc(copy);
    map_t* to = map_record_of(copy);
    st_table_t* links = to->gate_link;
    *to = *from;

    /* its own bindings, no arrivals or fanin links, no fanout sinks */
    to->fanin_binding = from->ninputs ? nodevec_dup(from->fanin_binding, from->ninputs) : nullptr;
    to->fanin_links = nullptr;
    to->kept_tree = nullptr;
    to->fanin_arrivals = nullptr;
    to->gate_link = links;
    to->gate_link_gen = nullptr;
}

void map_invalid(node_t* node) {
    map_t* record = map_record_of(node);
    if (record)
        record->gate = nullptr;
}

void map_setup_network(network_t* network) {
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        map_alloc((node_t*)item->data);
}

node_t* map_po_get_fanin(node_t* po) {
    map_t* record = map_record_of(po);
    if (record->ninputs > 0 && !network_latch_end(po))
        return record->fanin_binding[0];
    return node_get_fanin(po, 0);
}

node_t* network_latch_input(network_t* network) {
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* po = (node_t*)item->data;
        latch_t* latch = latch_from_node(po);
        if (latch && latch->latch_input == po)
            return po;
    }
    return nullptr;
}
