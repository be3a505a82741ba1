// The deep copy of a network: nodes in list order, the input and output
// lists, the name tables, fanout lists rebuilt from the fanins, and the
// records the other packages attach to a network.
#include "astg/astg.h"
#include "clock/clock.h"
#include "delay/delay.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

// A list of the copies of the nodes of `list`, in the same order.
void copy_node_list(lsList_t* list, lsList_t* copy) {
    for (lsHandle_t* item = list->first; item; item = item->next)
        lsNewEnd(copy, (lsGeneric)((node_t*)item->data)->copy, nullptr);
}

// Asks early for the source fanins of the copies a few nodes ahead of the
// loop that points the copies' fanins at copies: first for the source nodes
// (their copy fields), then, nearer, for the copies they name.
class fanin_lookahead_t {
  public:
    explicit fanin_lookahead_t(lsList_t* copies) : far(copies->first), near(copies->first) {
        for (int k = 0; far && k < far_distance; k++) {
            ask_for_sources(far);
            far = far->next;
        }
        for (int k = 0; near && k < near_distance; k++)
            near = near->next;
    }
    // One node further.
    void step() {
        if (far) {
            ask_for_sources(far);
            far = far->next;
        }
        if (near) {
            node_t* node = (node_t*)near->data;
            for (int i = 0; i < node->nin; i++)
                __builtin_prefetch(node->fanin[i]->copy);
            near = near->next;
        }
    }

  private:
    static constexpr int far_distance = 8, near_distance = 4;
    static void ask_for_sources(lsHandle_t* item) {
        node_t* node = (node_t*)item->data;
        for (int i = 0; i < node->nin; i++)
            __builtin_prefetch(&node->fanin[i]->copy);
    }
    lsHandle_t* far;
    lsHandle_t* near;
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
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        node_t* node_copy = node_dup(node);
        node->copy = node_copy;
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

    /* delay and mapping data */
    delay_network_dup(copy, network);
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
