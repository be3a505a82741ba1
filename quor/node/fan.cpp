// Fanin arrays and fanout lists: access, fanout generators, entering and
// removing fanout records through their handles, and replacing one fanin.
#include "node/node_internal.h"
#include "util/util.h"

namespace {

const char fan_file[] = "node/fan";

void require_network(node_t* node) {
    if (!node->network)
        fail(fan_file, 174, "node_num_fanout: node is not in a network, fanout undefined");
}

// A node in a network keeps its own records at its fanins (one per
// position) in one block of nin items, each holding its record, so that
// entering, moving and releasing them costs no allocation per fanin.
// Position i's handle is the item i of the block. A block may also have
// room for the fanin array right after the items: a node whose fanin array
// was handed over for that keeps it there, with no allocator header.
using fanout_item_t = node_fanout_item_t;

// Blocks for up to this many fanins come from pools, one per count and
// kind, so that making and releasing them costs neither an allocator call
// nor a header; larger blocks come from the allocator and have no room for
// the fanins. node->fanin_fanout_pool tells the pool: 0 the allocator, 1 to
// 6 the blocks of that many items alone, 7 to 12 those with room for the
// fanins.
constexpr int pooled_fanins = 6;

constexpr std::size_t block_bytes(int nin, bool room) {
    return (std::size_t)nin * (sizeof(fanout_item_t) + (room ? sizeof(node_t*) : 0));
}

util_pool_t block_pools[2 * pooled_fanins + 1] = {
    util_pool_of(0),
    util_pool_of(block_bytes(1, false)),
    util_pool_of(block_bytes(2, false)),
    util_pool_of(block_bytes(3, false)),
    util_pool_of(block_bytes(4, false)),
    util_pool_of(block_bytes(5, false)),
    util_pool_of(block_bytes(6, false)),
    util_pool_of(block_bytes(1, true)),
    util_pool_of(block_bytes(2, true)),
    util_pool_of(block_bytes(3, true)),
    util_pool_of(block_bytes(4, true)),
    util_pool_of(block_bytes(5, true)),
    util_pool_of(block_bytes(6, true)),
};

fanout_item_t* item_block(node_t* node) { return node->fanin_fanout.block; }

bool block_has_room(const node_t* node) { return node->fanin_fanout_pool > pooled_fanins; }

// The number of items of a pooled block.
int block_items(const node_t* node) {
    int pool = node->fanin_fanout_pool;
    return pool > pooled_fanins ? pool - pooled_fanins : pool;
}

// The room for the fanin array in a block that has it.
node_t** block_fanins(const node_t* node) {
    return (node_t**)(node->fanin_fanout.block + block_items(node));
}

bool fanins_in_block(const node_t* node) {
    return block_has_room(node) && node->fanin == block_fanins(node);
}

void release_block(node_t* node) {
    if (node->fanin_fanout_pool)
        util_pool_free(&block_pools[node->fanin_fanout_pool], node->fanin_fanout.block);
    else
        MMfree(node->fanin_fanout.block);
    node->fanin_fanout.block = nullptr;
    node->fanin_fanout_pool = 0;
}

void new_block(node_t* node, int nin, bool room) {
    if (nin > pooled_fanins) {
        node->fanin_fanout.block = ALLOC(fanout_item_t, nin);
        node->fanin_fanout_pool = 0;
        return;
    }
    int pool = room ? pooled_fanins + nin : nin;
    node->fanin_fanout.block = (fanout_item_t*)util_pool_alloc(&block_pools[pool]);
    node->fanin_fanout_pool = (unsigned char)pool;
}

// Copies the fanin array into the room of the node's block; the array it
// had is released unless it was there already.
void fanins_into_room(node_t* node, node_t** fanins) {
    node_t** room = block_fanins(node);
    for (int i = 0; i < node->nin; i++)
        room[i] = fanins[i];
    node->fanin = room;
}

// Gives the node a block of items for its nin fanins, keeping the one it
// has when the count fits. A fanin array in the block stays there (it moves
// into a new block of the right count when the count changed); with
// `take_fanins`, an array of up to six fanins moves into the block and the
// allocator's array is released; otherwise it stays where it is, with the
// caller, who may still hold it.
void fit_fanin_block(node_t* node, bool take_fanins) {
    static_assert(sizeof(fanout_item_t) % sizeof(node_t*) == 0, "the fanins follow the items");
    int nin = node->nin;
    fanout_item_t* old = node->fanin_fanout.block;
    if (old && node->fanin_fanout_pool && block_items(node) == nin) {
        if (take_fanins && block_has_room(node) && !fanins_in_block(node)) {
            node_t** given = node->fanin;
            fanins_into_room(node, given);
            FREE(given);
        }
        return;
    }

    /* a new block; the old one goes after its fanins were copied */
    bool held = old && fanins_in_block(node);
    unsigned char old_pool = node->fanin_fanout_pool;
    node->fanin_fanout.block = nullptr;
    bool room = nin <= pooled_fanins && (take_fanins || held);
    new_block(node, nin, room);
    if (room) {
        node_t** given = node->fanin;
        fanins_into_room(node, given);
        if (!held)
            FREE(given);
    } else if (held) {
        node->fanin = nodevec_dup(node->fanin, nin);
    }
    if (old) {
        if (old_pool)
            util_pool_free(&block_pools[old_pool], old);
        else
            MMfree(old);
    }
}

// Links the item for position pin of the node, holding {node, pin}, at the
// end of the fanout list of `fanin`.
void link_fanout_record(node_t* node, int pin, node_t* fanin, fanout_item_t* item) {
    item->record.fanout = node;
    item->record.pin = pin;
    lsAppendItem(fanin->fanout, &item->item, (lsGeneric)&item->record);
}

// Takes the record of position pin out of its fanin's list; the item then
// belongs to no list, so that its handle names no list either.
void remove_fanout_record(node_t* node, int pin) {
    lsHandle_t* item = &item_block(node)[pin].item;
    lsUnlinkItem(item);
    item->list = nullptr;
}

// Puts `fanin` at position i of the node, moving the fanout record to the
// end of the new fanin's list.
int patch_fanin_at(node_t* node, int i, node_t* fanin) {
    remove_fanout_record(node, i);
    node->fanin[i] = fanin;
    link_fanout_record(node, i, fanin, &item_block(node)[i]);
    node->fanins_distinct = 0;
    return 1;
}

} // namespace

network_t* node_network(node_t* node) { return node->network; }

node_type_t node_type(node_t* node) { return node->type; }

int node_num_fanin(node_t* node) { return node->nin; }

node_t* node_get_fanin(node_t* node, int i) {
    if (i < 0 || i >= node->nin)
        fail(fan_file, 112, "node_get_fanin: bad fanin index");
    return node->fanin[i];
}

int node_get_fanin_index(node_t* node, node_t* fanin) {
    for (int i = 0; i < node->nin; i++)
        if (node->fanin[i] == fanin)
            return i;
    return -1;
}

int node_num_fanout(node_t* node) {
    require_network(node);
    return lsLength(node->fanout);
}

node_t* node_get_fanout(node_t* node, int i) {
    require_network(node);
    if (i < 0 || i >= lsLength(node->fanout))
        fail(fan_file, 129, "node_get_fanout: bad fanout index");
    lsHandle_t* item = node->fanout->first;
    while (i-- > 0)
        item = item->next;
    return ((fanout_t*)lsFetchHandle(item))->fanout;
}

std::vector<node_t*> node_fanouts(node_t* node) {
    std::vector<node_t*> fanouts;
    if (node->network && node->fanout)
        fanouts.reserve(lsLength(node->fanout));
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) fanouts.push_back(fanout);
    return fanouts;
}

lsGen_t* node_fanout_init_gen(node_t* node) {
    if (!node->network)
        fail(fan_file, 80, "foreach_fanout: node is not in a network, fanout undefined");
    return lsStart(node->fanout);
}

node_t* node_fanout_gen(lsGen_t* gen, int* pin) {
    lsGeneric data;
    if (lsNext(gen, &data, nullptr) != LS_OK) {
        lsFinish(gen);
        return nullptr;
    }
    fanout_t* record = (fanout_t*)data;
    if (pin)
        *pin = record->pin;
    return record->fanout;
}

lsHandle_t* node_fanin_handle_t::operator=(lsHandle_t* handle) {
    node_t* node = handles->owner();
    unsigned char bit = node_fanin_hidden_bit(index);
    if (!handle)
        node->fanin_handles_hidden |= bit;
    else if (handles->block && handle == &handles->block[index].item)
        node->fanin_handles_hidden &= (unsigned char)~bit;
    else
        fail(fan_file, 160, "fanin_fanout: a position holds the handle of its own record only");
    return handle;
}

void node_release_fanin_block(node_t* node) {
    if (!node->fanin_fanout.block)
        return;
    if (fanins_in_block(node))
        node->fanin = nullptr;
    release_block(node);
    node->fanin_handles_hidden = 0;
}

node_t** node_new_fanin_room(node_t* node) {
    int nin = node->nin;
    if (nin <= 0 || nin > pooled_fanins)
        return nullptr;
    new_block(node, nin, true);
    return block_fanins(node);
}

void node_free_fanin_array(node_t* node) {
    if (fanins_in_block(node))
        node->fanin = nullptr;
    else
        FREE(node->fanin);
}

node_t** node_take_fanin_array(node_t* node) {
    node_t** fanin = node->fanin;
    if (fanins_in_block(node))
        fanin = nodevec_dup(fanin, node->nin);
    node->fanin = nullptr;
    return fanin;
}

namespace {

void add_fanout(node_t* node, bool take_fanins) {
    node->fanin_handles_hidden = 0;
    if (node->nin == 0) {
        node_release_fanin_block(node);
        return;
    }
    fit_fanin_block(node, take_fanins);
    fanout_item_t* items = item_block(node);
    for (int i = node->nin - 1; i >= 0; i--)
        link_fanout_record(node, i, node->fanin[i], &items[i]);
}

} // namespace

void fanin_add_fanout(node_t* node) { add_fanout(node, false); }

void node_add_fanout_taking_fanins(node_t* node) { add_fanout(node, true); }

void node_forget_fanout_records(lsList_t* fanout) {
    fanout->first = fanout->last = nullptr;
    fanout->length = 0;
}

void node_discard_fanout_records(node_t* node) { node_forget_fanout_records(node->fanout); }

void fanin_remove_fanout(node_t* node) {
    for (int i = node->nin - 1; i >= 0; i--)
        remove_fanout_record(node, i);
}

int node_patch_fanin(node_t* node, node_t* old, node_t* fanin) {
    int i = node_get_fanin_index(node, old);
    return i < 0 ? 0 : patch_fanin_at(node, i, fanin);
}

int node_patch_fanin_index(node_t* node, int i, node_t* fanin) {
    return i < 0 || i >= node->nin ? 0 : patch_fanin_at(node, i, fanin);
}
