// The network record: allocation, release and the attributes read through
// the network's accessors.
#include <cstddef>
#include <cstring>

#include "astg/astg.h"
#include "clock/clock.h"
#include "delay/delay.h"
#include "latch/latch.h"
#include "list/list_ahead.h"
#include "network/network.h"
#include "network/network_ahead.h"
#include "network/network_build.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

// Releasing a node writes into its record, its names, the first item of
// its block of fanout records and its cover, which for a large network lie
// beyond the caches: the record is asked for a few nodes ahead, then (its
// fields there) the rest, each step with what the step before brought.
// Only the node at hand goes while the walk goes on, so the nodes ahead
// stay.
constexpr int records_freed_ahead = 12, parts_freed_ahead = 6;

__attribute__((always_inline)) inline void prefetch_for_free(const node_t* record,
                                                             const node_t* parts) {
    if (record)
        prefetch_node_head(record);
    if (parts) {
        if (parts->name)
            __builtin_prefetch(parts->name);
        if (parts->short_name)
            __builtin_prefetch(parts->short_name);
        if (parts->fanin_fanout.block)
            __builtin_prefetch(parts->fanin_fanout.block);
        if (parts->F)
            __builtin_prefetch(parts->F);
    }
}

// Releases every node of a network's node list as the list is given up:
// the nodes' own items go with them, items the list made otherwise go back
// to it.
void free_nodes(lsList_t* nodes) {
    lsAhead_t<node_t> records(nodes, records_freed_ahead), parts(nodes, parts_freed_ahead);
    for (lsHandle_t* item = nodes->first; item;) {
        prefetch_for_free(records.step(), parts.step());
        lsHandle_t* next = item->next;
        node_t* node = (node_t*)item->data;
        if (item != &node->net_item) {
            lsGeneric data;
            lsRemoveItem(item, &data);
        }
        node_free(node);
        item = next;
    }
}

void free_latch(lsGeneric latch) { latch_free((latch_t*)latch); }

// The node at position i of a list, or null past its end.
node_t* list_node(lsList_t* list, int i) {
    if (i < 0)
        return nullptr;
    lsHandle_t* item = list->first;
    while (item && i-- > 0)
        item = item->next;
    return item ? (node_t*)item->data : nullptr;
}

} // namespace

// A network's record with its node list just before it, so that a node
// finds its network from its own list item (node_network_of_list).
struct network_block_t {
    lsList_t nodes;
    network_t network;
};
static_assert(offsetof(network_block_t, network) == sizeof(lsList_t),
              "the network record follows its node list");

network_t* network_alloc() {
    network_block_t* block = ALLOC(network_block_t, 1);
    network_t* network = &block->network;
    network->name = nullptr;
    network->name_table = node_name_table_alloc(11);
    network->short_name_table = node_name_table_alloc(11);
    block->nodes.first = block->nodes.last = nullptr;
    block->nodes.length = 0;
    network->nodes = &block->nodes;
    network->pi = lsCreate();
    network->po = lsCreate();
    network->original = nullptr;
    network->area = 0.0;
    network->area_given = 0;
    network->bdd_list = lsCreate();
    network->dc_network = nullptr;
    /* about one latch end per bin: it is looked up for every output and
       input the latch functions are asked about */
    network->latch_table = st_init_table_with_params(st_ptrcmp, st_ptrhash, 11, 1, 2.0, 0);
    network->latch = lsCreate();
    network->stg = nullptr;
    network->clock = nullptr;
    network->default_delay = nullptr;
    network->astg = nullptr;
    network_clock_alloc(network);
    return network;
}

void network_free(network_t* network) {
    if (!network)
        return;

    /* the name tables (their keys belong to the nodes), the lists, the nodes */
    network_enter_deferred_names(network);
    FREE(network->name);
    st_free_table(network->name_table);
    st_free_table(network->short_name_table);
    lsDestroy(network->pi, nullptr);
    lsDestroy(network->po, nullptr);
    free_nodes(network->nodes);

    /* the networks it carries */
    network_free(network->original);
    network_free(network->dc_network);
    lsDestroy(network->bdd_list, nullptr);

    /* the records of the other packages */
    delay_network_free(network);
    st_free_table(network->latch_table);
    lsDestroy(network->latch, free_latch);
    stg_free(network->stg);
    network->stg = nullptr;
    network_clock_free(network);
    astg_free(network->astg);
    network_block_t* block = (network_block_t*)((char*)network - offsetof(network_block_t, network));
    FREE(block);
}

const char* network_name(network_t* network) { return network->name ? network->name : "unknown"; }

char* network_set_name(network_t* network, const char* name) {
    FREE(network->name);
    network->name = util_strsav(name);
    return network->name;
}

int network_num_pi(network_t* network) { return lsLength(network->pi); }

int network_num_po(network_t* network) { return lsLength(network->po); }

int network_num_internal(network_t* network) {
    return lsLength(network->nodes) - lsLength(network->pi) - lsLength(network->po);
}

node_t* network_get_pi(network_t* network, int i) { return list_node(network->pi, i); }

node_t* network_get_po(network_t* network, int i) { return list_node(network->po, i); }

lsList_t* network_bdd_list(network_t* network) { return network->bdd_list; }

lsHandle_t* network_add_bdd(network_t* network, void* manager) {
    lsHandle_t* handle;
    lsNewBegin(network->bdd_list, (lsGeneric)manager, &handle);
    return handle;
}

network_t* network_dc_network(network_t* network) { return network->dc_network; }
