// The node's simplification record and its daemons.
#include "node/node.h"
#include "simplify/simplify.h"
#include "util/util.h"
#include "util/util_pool.h"

int simp_trace = 0;
int simp_debug = 0;
int simp_fanin_level = 1;
int simp_fanin_fanout_level = 0;

// Codes one past the last valid one: not simplified since the last change.
static void simp_record_clear(simp_record_t* record) {
    record->method = 7;
    record->accept = 4;
    record->dctype = 7;
}

// Records come from a pool of their own, made when a node is first
// simplified or asked about; the daemons read the slot as it is.
static util_pool_t record_pool = util_pool_of(sizeof(simp_record_t));

static simp_record_t* slot_of(node_t* node) { return (simp_record_t*)node->simplify_slot; }

simp_record_t* simp_record_of(node_t* node) {
    if (!node->simplify_slot) {
        simp_record_t* record = (simp_record_t*)util_pool_alloc(&record_pool);
        simp_record_clear(record);
        node->simplify_slot = record;
    }
    return slot_of(node);
}

void simp_alloc(node_t* node, node_t*) { node->simplify_slot = nullptr; }

void simp_free(node_t* node, node_t*) {
    util_pool_free(&record_pool, slot_of(node));
    node->simplify_slot = nullptr;
}

void simp_invalid(node_t* node, node_t*) {
    if (slot_of(node))
        simp_record_clear(slot_of(node));
}

void simp_dup(node_t* old, node_t* copy) {
    if (slot_of(old))
        *simp_record_of(copy) = *slot_of(old);
    else if (slot_of(copy))
        simp_record_clear(slot_of(copy));
}
