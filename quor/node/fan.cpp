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

// Appends the record {node, pin} to the fanout list of `fanin` and keeps its
// handle at position pin of the node.
void add_fanout_record(node_t* node, int pin, node_t* fanin) {
    fanout_t* record = (fanout_t*)util_pool_alloc(&fanout_record_pool);
    record->fanout = node;
    record->pin = pin;
    lsNewEnd(fanin->fanout, (lsGeneric)record, &node->fanin_fanout[pin]);
}

void remove_fanout_record(node_t* node, int pin) {
    lsGeneric record;
    lsRemoveItem(node->fanin_fanout[pin], &record);
    node_free_fanout_record(record);
    node->fanin_fanout[pin] = nullptr;
}

// Puts `fanin` at position i of the node, moving the fanout record.
int patch_fanin_at(node_t* node, int i, node_t* fanin) {
    remove_fanout_record(node, i);
    node->fanin[i] = fanin;
    add_fanout_record(node, i, fanin);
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

void fanin_add_fanout(node_t* node) {
    FREE(node->fanin_fanout);
    if (node->nin == 0)
        return;
    node->fanin_fanout = ALLOC(lsHandle_t*, node->nin);
    for (int i = node->nin - 1; i >= 0; i--)
        add_fanout_record(node, i, node->fanin[i]);
}

void node_discard_fanout_records(node_t* node) {
    lsDestroy(node->fanout, node_free_fanout_record);
    node->fanout = lsCreate();
    FREE(node->fanin_fanout);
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
