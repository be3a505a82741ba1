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

// A fanout record and the list item holding it. A node keeps its own records
// at its fanins (one per position) in one block with its handles to them:
// the nin handles, then the nin items, so that entering, moving and
// releasing them costs no allocation per fanin.
struct fanout_item_t {
    lsHandle_t item;
    fanout_t record;
};

fanout_item_t* item_block(node_t* node) { return (fanout_item_t*)(node->fanin_fanout + node->nin); }

// Blocks for up to this many fanins come from pools, one per count, so that
// making and releasing them costs neither an allocator call nor a header.
constexpr int pooled_fanins = 6;

constexpr std::size_t block_bytes(int nin) {
    return (std::size_t)nin * (sizeof(lsHandle_t*) + sizeof(fanout_item_t));
}

util_pool_t block_pools[pooled_fanins + 1] = {
    util_pool_of(0),
    util_pool_of(block_bytes(1)),
    util_pool_of(block_bytes(2)),
    util_pool_of(block_bytes(3)),
    util_pool_of(block_bytes(4)),
    util_pool_of(block_bytes(5)),
    util_pool_of(block_bytes(6)),
};

// A block of handles and items for the node's nin fanins.
void new_fanin_block(node_t* node) {
    static_assert(sizeof(fanout_item_t) % sizeof(lsHandle_t*) == 0, "items follow the handles");
    int nin = node->nin;
    if (nin <= pooled_fanins) {
        node->fanin_fanout = (lsHandle_t**)util_pool_alloc(&block_pools[nin]);
        node->fanin_fanout_pool = (unsigned char)nin;
    } else {
        node->fanin_fanout = (lsHandle_t**)ALLOC(char, block_bytes(nin));
        node->fanin_fanout_pool = 0;
    }
}

// Links the item for position pin of the node, holding {node, pin}, at the
// end of the fanout list of `fanin`.
void link_fanout_record(node_t* node, int pin, node_t* fanin, fanout_item_t* item) {
    item->record.fanout = node;
    item->record.pin = pin;
    lsAppendItem(fanin->fanout, &item->item, (lsGeneric)&item->record);
    node->fanin_fanout[pin] = &item->item;
}

void remove_fanout_record(node_t* node, int pin) {
    lsUnlinkItem(node->fanin_fanout[pin]);
    node->fanin_fanout[pin] = nullptr;
}

// Puts `fanin` at position i of the node, moving the fanout record to the
// end of the new fanin's list.
int patch_fanin_at(node_t* node, int i, node_t* fanin) {
    fanout_item_t* item = (fanout_item_t*)node->fanin_fanout[i];
    remove_fanout_record(node, i);
    node->fanin[i] = fanin;
    link_fanout_record(node, i, fanin, item);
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

void node_release_fanin_block(node_t* node) {
    if (!node->fanin_fanout)
        return;
    if (node->fanin_fanout_pool)
        util_pool_free(&block_pools[node->fanin_fanout_pool], node->fanin_fanout);
    else
        MMfree(node->fanin_fanout);
    node->fanin_fanout = nullptr;
}

void fanin_add_fanout(node_t* node) {
    node_release_fanin_block(node);
    if (node->nin == 0)
        return;
    new_fanin_block(node);
    fanout_item_t* items = item_block(node);
    for (int i = node->nin - 1; i >= 0; i--)
        link_fanout_record(node, i, node->fanin[i], &items[i]);
}

void node_forget_fanout_records(lsList_t* fanout) {
    fanout->first = fanout->last = nullptr;
    fanout->length = 0;
}

void node_discard_fanout_records(node_t* node) {
    node_forget_fanout_records(node->fanout);
    node_release_fanin_block(node);
}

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
