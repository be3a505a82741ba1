// The record of a full simplification in the node's don't-care slot, and
// the BDD helpers the full simplification files share.
#include <cstdio>

#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "simplify/simplify_internal.h"
#include "util/util.h"
#include "var_set/var_set.h"

// ALLOC leaves memory unset, and cspf_free tests each field, so all must start null. An existing
// record must be freed first, since the slot is simply overwritten.
void cspf_alloc(node_t* node) {
    cspf_t* record = ALLOC(cspf_t, 1);
    record->exdc = nullptr;
    record->pairs = nullptr;
    record->dc = nullptr;
    record->support = nullptr;
    node->dc_slot = record;
}

void cspf_free(node_t* node) {
    cspf_t* record = CSPF(node);
    if (!record)
        return;
    if (record->dc)
        bdd_free(record->dc);
    if (record->pairs)
        simp_free_odc_pairs(record->pairs);
    if (record->exdc)
        node_free(record->exdc);
    if (record->support)
        var_set_free(record->support);
    FREE(record);
    // Clearing the slot makes a second call harmless.
    node->dc_slot = nullptr;
}

// The caller owns the result either way: a duplicate, or the zero function (no don't cares) when
// nothing is recorded.
bdd_t* cspf_bdd_dc(node_t* node, bdd_manager_t* manager) {
    cspf_t* record = CSPF(node);
    if (!record || !record->dc) {
        fprintf(quorerr, "cspf does not exist\n");
        return bdd_zero(manager);
    }
    return bdd_dup(record->dc);
}

// Unwinds by exception; simp_bull_cofactor, for one, turns it into a null result.
void simp_poll_time_limit() {
    if (util_time_limit_expired())
        throw simp_gave_up{};
}

bdd_ptr simp_global_bdd(node_t* node, bdd_manager_t* manager, st_table_t* order_table) {
    bdd_t* stored = ntbdd_node_to_bdd(node, manager, order_table);
    if (!stored)
        throw simp_gave_up{};
    // The duplicate lets the returned bdd_ptr release its own reference without touching the
    // stored one.
    return simp_dup(stored);
}
