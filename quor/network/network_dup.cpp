// The deep copy of a network: nodes in list order, the input and output
// lists, the name tables, fanout lists rebuilt from the fanins, and the
// records the other packages attach to a network.
#include "astg/astg.h"
#include "clock/clock.h"
#include "delay/delay.h"
#include "latch/latch.h"
#include "list/list_ahead.h"
#include "map/map.h"
#include "network/network.h"
#include "network/network_ahead.h"
#include "node/node_internal.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

// A list of the copies of the nodes of `list`, in the same order.
void copy_node_list(lsList_t* list, lsList_t* copy) {
    for (lsHandle_t* item = list->first; item; item = item->next)
        lsNewEnd(copy, (lsGeneric)((node_t*)item->data)->copy, nullptr);
}

// Asks early for what the loop that points the copies' fanins at copies
// reads, a few nodes ahead, each step with what the step before brought: the
// copies' fanin arrays (still naming the source fanins), then the source
// fanins' copy fields, then the fanout lists of the copies they name, then
// the last items of those lists, which the new records follow.
class fanin_lookahead_t {
  public:
    explicit fanin_lookahead_t(lsList_t* copies)
        : arrays(copies, arrays_distance), sources(copies, sources_distance),
          lists(copies, lists_distance), lasts(copies, lasts_distance) {}
    // One node further.
    void step() {
        if (node_t* node = arrays.step())
            if (node->fanin)
                prefetch_bytes(node->fanin, node->nin * sizeof(node_t*));
        if (node_t* node = sources.step())
            ask_for_sources(node);
        if (node_t* node = lists.step())
            for (int i = 0; i < node->nin; i++)
                if (node_t* copy = node->fanin[i]->copy)
                    prefetch_node_fanouts(copy);
        if (node_t* node = lasts.step())
            for (int i = 0; i < node->nin; i++) {
                node_t* copy = node->fanin[i]->copy;
                if (lsHandle_t* last = copy ? copy->fanout.list.last : nullptr)
                    prefetch_bytes(last, sizeof(lsHandle_t));
            }
    }

  private:
    static constexpr int arrays_distance = 16, sources_distance = 10, lists_distance = 6,
                         lasts_distance = 3;
    static void ask_for_sources(node_t* node) {
        for (int i = 0; i < node->nin; i++)
            prefetch_bytes(&node->fanin[i]->copy, sizeof(node_t*));
    }
    lsAhead_t<node_t> arrays, sources, lists, lasts;
};

} // namespace

network_t* network_dup(network_t* network) {
    if (!network)
        return nullptr;

    /* a new network with the name */
    network_t* copy = network_alloc();
    if (network->name)
        copy->name = util_strsav(network->name);

    /* every node in list order, each source node pointing at its copy; a
       copy gets a delay record only where its source has one */
    delay_records_deferred_t deferred;
    bool mapped = false; // whether a copy has a mapping record
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        node_t* node_copy = node_dup_for_network(node);
        node->copy = node_copy;
        mapped = mapped || node_copy->map_slot;
        lsAppendItem(copy->nodes, &node_copy->net_item, (lsGeneric)node_copy);
    }

    /* inputs and outputs in their order, then both name tables */
    copy_node_list(network->pi, copy->pi);
    copy_node_list(network->po, copy->po);
    network_rehash_names(copy, 1, 1);

    /* fanins to their copies; fanout lists rebuilt in node-list order */
    fanin_lookahead_t ahead(copy->nodes);
    for (lsHandle_t* item = copy->nodes->first; item; item = item->next) {
        ahead.step();
        node_t* node_copy = (node_t*)item->data;
        for (int i = 0; i < node_copy->nin; i++)
            node_copy->fanin[i] = node_copy->fanin[i]->copy;
        fanin_add_fanout(node_copy);
    }

    /* delay and mapping data; the mapping records' bindings, where there
       are records, point at the copies */
    delay_network_dup(copy, network);
    if (mapped)
        map_network_dup(copy);

    /* the networks it carries, and the area */
    copy->original = network_dup(network->original);
    copy->dc_network = network_dup(network->dc_network);
    copy->area_given = network->area_given;
    copy->area = network->area;

    /* latches, state graphs and clocks */
    copy_latch_info(network->latch, copy->latch, copy->latch_table);
    copy->stg = stg_dup(network->stg);
    copy->astg = astg_dup(network->astg);
    network_clock_dup(network, copy);
    return copy;
}
