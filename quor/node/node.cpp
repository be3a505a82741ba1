// The node record: allocation, copying, release, invalidation of cached
// covers, and the fatal stop of the node access forms.
#include <cstring>
#include <unordered_map>

#include "node/node_internal.h"
#include "util/util.h"

namespace {

const char node_file[] = "node/node";

// The next node id; ids are never reused.
int global_quor_id = 0;

// A new copy of a cover, or null for null.
set_family_t* cover_dup(const set_family_t* cover) { return cover ? sf_save(cover) : nullptr; }

void cover_free(set_family_t*& cover) {
    if (cover)
        sf_free(cover);
    cover = nullptr;
}

// Releases a cached cover of the side block, where the node has one.
template <int Index> void cover_free(node_cover_member_t<Index>& cover) {
    if (set_family_t* held = cover) {
        sf_free(held);
        cover = nullptr;
    }
}

// The side blocks of the package slots and cached covers.
util_pool_t slot_block_pool = util_pool_of(NODE_SIDE_COUNT * sizeof(void*));

// The networks and list handles kept aside for nodes whose node->network or
// node->net_handle was given a value other than the one their list item
// gives; few nodes ever have one.
struct node_links_aside_t {
    network_t* network = nullptr;
    lsHandle_t* net_handle = nullptr;
};
std::unordered_map<const node_t*, node_links_aside_t>& links_aside() {
    static std::unordered_map<const node_t*, node_links_aside_t> table;
    return table;
}

void forget_links_aside(const node_t* node) {
    if (node->network_aside || node->net_handle_aside)
        links_aside().erase(node);
}

} // namespace

network_t* node_network_aside(const node_t* node) { return links_aside().at(node).network; }

lsHandle_t* node_net_handle_aside(const node_t* node) { return links_aside().at(node).net_handle; }

namespace {

// The mark a node's field gets when it is given `value`: kept aside (1)
// unless it is the value that follows from the node's list item
// (`follows`), which ends the keeping; the node's entry goes once neither
// field keeps a value. `aside` and `other_aside` are the field's mark and
// the other field's.
template <typename T>
unsigned char keep_aside(node_t* node, T value, T follows, T node_links_aside_t::*field,
                         bool aside, bool other_aside) {
    if (value != follows) {
        links_aside()[node].*field = value;
        return 1;
    }
    if (aside && !other_aside)
        links_aside().erase(node);
    return 0;
}

} // namespace

void node_set_network_aside(node_t* node, network_t* network) {
    lsList_t* list = node->net_item.list;
    node->network_aside =
        keep_aside(node, network, list ? node_network_of_list(list) : nullptr,
                   &node_links_aside_t::network, node->network_aside, node->net_handle_aside);
}

void node_set_net_handle_aside(node_t* node, lsHandle_t* handle) {
    node->net_handle_aside =
        keep_aside(node, handle, node->net_item.list ? &node->net_item : nullptr,
                   &node_links_aside_t::net_handle, node->net_handle_aside, node->network_aside);
}

util_pool_t node_pool = util_pool_of(sizeof(node_t));

int node_next_id() { return global_quor_id; }

void node_skip_ids(int count) { global_quor_id += count; }

node_t* node_alloc() {
    /* every field empty, every slot cleared */
    node_t* node = (node_t*)util_pool_alloc(&node_pool);
    memset((void*)node, 0, sizeof *node);
    node->type = NODE_UNASSIGNED;
    node->id = global_quor_id++;

    node_run_daemons(DAEMON_ALLOC, node, nullptr);
    node->spare = 0;
    return node;
}

void node_free(node_t* node) {
    if (!node)
        return;

    /* names, fanins, fanout records, covers */
    node_name_free(node->name);
    node_name_free(node->short_name);
    node_free_fanin_array(node);
    node_forget_fanout_records(node->fanout);
    node_release_fanin_block(node);
    cover_free(node->F);
    cover_free(node->D);
    cover_free(node->R);

    /* then the packages release their slots */
    node_run_daemons(DAEMON_FREE, node, nullptr);
    forget_links_aside(node);
    if (!node_side_is_delay(node))
        util_pool_free(&slot_block_pool, node->slot_block);
    util_pool_free(&node_pool, node);
}

void node_side_set(node_t* node, int index, void* value) {
    if (!node->slot_block || node_side_is_delay(node)) {
        if (!value)
            return;
        /* a delay record held alone moves into the new block */
        void* delay = node->delay_slot;
        node->slot_block = (void**)util_pool_alloc(&slot_block_pool);
        for (int k = 0; k < NODE_SIDE_COUNT; k++)
            node->slot_block[k] = nullptr;
        node->slot_block[NODE_DELAY_SIDE] = delay;
    }
    node->slot_block[index] = value;
}

void node_slot_set_in_block(node_t* node, node_slot_index_t index, void* value) {
    node_side_set(node, index, value);
}

namespace {

// node_dup's copy; `for_network` stores the names as node_name_save does
// and puts the fanin array in the room of a new block of fanout records
// where the count allows (see node_dup_for_network).
node_t* copy_node(node_t* node, bool for_network) {
    node_t* copy = node_alloc();

    /* names, type and flags */
    if (for_network) {
        copy->name = node_name_save(node->name);
        copy->short_name = node_name_save(node->short_name);
    } else {
        copy->name = node->name ? util_strsav(node->name) : nullptr;
        copy->short_name = node->short_name ? util_strsav(node->short_name) : nullptr;
    }
    copy->type = node->type;
    copy->fanin_changed = node->fanin_changed;
    copy->fanout_changed = node->fanout_changed;
    copy->fanins_distinct = node->fanins_distinct;
    copy->flag_reserved = node->flag_reserved;
    copy->cover_minimal = node->cover_minimal;

    /* the same fanin nodes in a new array; no fanout records */
    int nin = node->nin;
    copy->nin = nin;
    node_t** fanin = nullptr;
    if (nin > 0) {
        fanin = for_network ? node_new_fanin_room(copy) : nullptr;
        fanin = fanin ? fanin : ALLOC(node_t*, nin);
        for (int i = 0; i < nin; i++)
            fanin[i] = node->fanin[i];
    }
    copy->fanin = fanin;

    /* the covers */
    copy->F = cover_dup(node->F);
    copy->D = cover_dup(node->D);
    copy->R = cover_dup(node->R);

    node_run_daemons(DAEMON_DUP, node, copy);
    return copy;
}

} // namespace

node_t* node_dup(node_t* node) {
    /* a copy's names come from the allocator, since its callers may
       release them with FREE before they add it */
    return node ? copy_node(node, false) : nullptr;
}

node_t* node_dup_for_network(node_t* node) { return node ? copy_node(node, true) : nullptr; }

node_t** nodevec_dup(node_t** array, int n) {
    node_t** copy = ALLOC(node_t*, n);
    for (int i = 0; i < n; i++)
        copy[i] = array[i];
    return copy;
}

void node_invalid(node_t* node) {
    cover_free(node->D);
    cover_free(node->R);
    node_run_daemons(DAEMON_INVALID, node, nullptr);
    node->fanins_distinct = 0;
    node->flag_reserved = 0;
    node->cover_minimal = 0;
}

void node_error(int code) {
    switch (code) {
    case 0:
        fail(node_file, 694, "node_get_cube: node does not have a function");
    case 1:
        fail(node_file, 697, "node_get_cube: cube index out of bounds");
    case 2:
        fail(node_file, 700, "node_get_literal: bad cube");
    case 4:
        fail(node_file, 703, "foreach_fanin: node changed during generation");
    case 5:
        fail(node_file, 706, "foreach_fanout: node changed during generation");
    default:
        fail(node_file, 709, "error code unused");
    }
}
