// The latch record: allocation, release, comparison, the control node, the
// lookups from a node to its latch and to the latch's other end, and the copy
// of a network's latches onto the copied nodes.
#include "latch/latch.h"
#include "network/network.h"
#include "util/util.h"

namespace {

const char latch_file[] = "latch/latch";

} // namespace

latch_t* latch_alloc() {
    latch_t* latch = ALLOC(latch_t, 1);
    latch->latch_input = nullptr;
    latch->latch_output = nullptr;
    latch->initial_value = 3;
    latch->current_value = 3;
    latch->synch_type = UNKNOWN;
    latch->gate = nullptr;
    latch->control = nullptr;
    latch->spare = 0;
    return latch;
}

void latch_free(latch_t* latch) { FREE(latch); }

int latch_equal(latch_t* latch1, latch_t* latch2) {
    return latch1->initial_value == latch2->initial_value &&
           latch1->synch_type == latch2->synch_type && latch1->control == latch2->control &&
           latch1->gate == latch2->gate;
}

void latch_set_control(latch_t* latch, node_t* node) {
    /* a control node is in the latch table without a record; a node already
       there (a latch end) keeps its entry */
    if (node) {
        if (!node->network)
            fail(latch_file, 96, "latch_set_control:  node not part of network");
        char** slot;
        if (!st_find_or_add(node->network->latch_table, (char*)node, &slot))
            *slot = nullptr;
    }
    latch->control = node;
}

latch_t* latch_from_node(node_t* node) {
    if (!node->network)
        fail(latch_file, 113, "latch_from_node: node not part of a network");
    char* latch;
    return st_lookup(node->network->latch_table, (char*)node, &latch) ? (latch_t*)latch : nullptr;
}

node_t* network_latch_end(node_t* node) {
    if (!node->network)
        fail(latch_file, 131, "latch_end: node not part of a network");
    char* record;
    if (!st_lookup(node->network->latch_table, (char*)node, &record) || !record)
        return nullptr;
    latch_t* latch = (latch_t*)record;
    if (latch->latch_input == node)
        return latch->latch_output;
    if (latch->latch_output == node)
        return latch->latch_input;
    return nullptr;
}

void copy_latch_info(lsList_t* from, lsList_t* to, st_table_t* table) {
    for (lsHandle_t* item = from->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;

        /* the record between the copied ends, with the values, type and gate */
        latch_t* copy = latch_alloc();
        copy->latch_input = latch->latch_input->copy;
        copy->latch_output = latch->latch_output->copy;
        copy->initial_value = latch->initial_value;
        copy->current_value = latch->current_value;
        copy->synch_type = latch->synch_type;
        copy->gate = latch->gate;
        if (latch->control)
            latch_set_control(copy, latch->control->copy);

        /* entered under both ends and listed */
        st_insert(table, (char*)copy->latch_input, (char*)copy);
        st_insert(table, (char*)copy->latch_output, (char*)copy);
        lsNewEnd(to, (lsGeneric)copy, nullptr);
    }
}
