// The restructuring engine's copy of a network: nodes made afresh (every
// package's per-node data starts from its allocation daemon), with only the
// names, flags, fanins, covers, delay and mapping records copied.
#include "astg/astg.h"
#include "clock/clock.h"
#include "espresso/espresso.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "speed/speed_internal.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

set_family_t* cover_save(set_family_t* cover) { return cover ? sf_save(cover) : nullptr; }

// A fresh node with the fields the engine needs of `node`; its fanins still
// name the source's nodes.
node_t* fresh_copy(node_t* node) {
    node_t* copy = node_alloc();
    copy->name = node->name ? util_strsav(node->name) : nullptr;
    copy->short_name = node->short_name ? util_strsav(node->short_name) : nullptr;
    copy->type = node->type;
    copy->fanin_changed = node->fanin_changed;
    copy->fanout_changed = node->fanout_changed;
    copy->fanins_distinct = node->fanins_distinct;
    copy->flag_reserved = node->flag_reserved;
    copy->cover_minimal = node->cover_minimal;
    copy->nin = node->nin;
    copy->fanin = node->nin > 0 ? nodevec_dup(node->fanin, node->nin) : nullptr;
    copy->F = cover_save(node->F);
    copy->D = cover_save(node->D);
    copy->R = cover_save(node->R);
    delay_dup(node, copy);
    map_dup(node, copy);
    return copy;
}

void copy_node_list(lsList_t* list, lsList_t* copy) {
    for (lsHandle_t* item = list->first; item; item = item->next)
        lsNewEnd(copy, (lsGeneric)((node_t*)item->data)->copy, nullptr);
}

} // namespace

network_t* speed_network_dup(network_t* network) {
    if (!network)
        return nullptr;
    network_t* copy = network_alloc();
    if (network->name)
        copy->name = util_strsav(network->name);

    /* the nodes in list order, each source node pointing at its copy */
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        node_t* node_copy = fresh_copy(node);
        node->copy = node_copy;
        lsAppendItem(copy->nodes, &node_copy->net_item, (lsGeneric)node_copy);
    }
    copy_node_list(network->pi, copy->pi);
    copy_node_list(network->po, copy->po);
    network_rehash_names(copy, 1, 1);

    /* fanins to their copies, fanouts rebuilt */
    for (lsHandle_t* item = copy->nodes->first; item; item = item->next) {
        node_t* node_copy = (node_t*)item->data;
        for (int i = 0; i < node_copy->nin; i++)
            node_copy->fanin[i] = node_copy->fanin[i]->copy;
        fanin_add_fanout(node_copy);
    }

    /* the records the other packages attach to a network */
    delay_network_dup(copy, network);
    map_network_dup(copy);
    copy->original = network_dup(network->original);
    copy->dc_network = network_dup(network->dc_network);
    copy->area_given = network->area_given;
    copy->area = network->area;
    copy_latch_info(network->latch, copy->latch, copy->latch_table);
    copy->stg = stg_dup(network->stg);
    copy->astg = astg_dup(network->astg);
    network_clock_dup(network, copy);
    return copy;
}
