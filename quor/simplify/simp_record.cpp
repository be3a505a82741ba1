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

// Every node carries a record: they come from a pool of their own.
static util_pool_t record_pool = util_pool_of(sizeof(simp_record_t));

void simp_alloc(node_t* node, node_t*) {
    simp_record_t* record = (simp_record_t*)util_pool_alloc(&record_pool);
    simp_record_clear(record);
    node->simplify_slot = record;
}

void simp_free(node_t* node, node_t*) {
    simp_record_t* record = SIMP_RECORD(node);
    util_pool_free(&record_pool, record);
    node->simplify_slot = nullptr;
}

void simp_invalid(node_t* node, node_t*) {
    if (SIMP_RECORD(node))
        simp_record_clear(SIMP_RECORD(node));
}

void simp_dup(node_t* old, node_t* copy) {
    simp_record_t* from = SIMP_RECORD(old);
    simp_record_t* to = SIMP_RECORD(copy);
    if (from && to)
        *to = *from;
}
