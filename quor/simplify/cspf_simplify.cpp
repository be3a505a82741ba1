// Simplification of one node against its care set in full simplification:
// the care set mapped into the space of the node's fanins by the range of
// the fanin functions, with the node's local satisfiability don't cares.
#include <cstdio>

#include "factor/factor.h"
#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "simplify/simplify_internal.h"
#include "util/util.h"
#include "var_set/var_set.h"

namespace {

// Limits of the support filter on a node's don't-care set.
constexpr int filter_cubes = 100;
constexpr int filter_fanins = 20;

int support_size(node_t* node) {
    cspf_t* record = CSPF(node);
    if (!record || !record->support)
        return 0;
    int count = 0;
    for (int v = 0; v < var_set_n_elts(record->support); v++)
        count += var_set_get_elt(record->support, v) ? 1 : 0;
    return count;
}

void progress_mark(char mark) {
    if (hsimp_debug) {
        fputc(mark, quorout);
        fflush(quorout);
    }
}

// Step 3: NOT (dc(n) OR X), X the AND of the external don't cares of every
// primary output that n reaches.
bdd_ptr care_set(node_t* node, bdd_manager_t* manager) {
    bdd_ptr outputs_dc = simp_checked(bdd_one(manager));
    array_t* reached = network_tfo(node, 1 << 30);
    for (int i = 0; i < array_length(reached); i++) {
        node_t* output = array_item(node_t*, reached, i);
        if (output->type != NODE_PO || !CSPF(output) || !CSPF(output)->exdc)
            continue;
        bdd_t* exdc = ntbdd_at_node(CSPF(output)->exdc);
        if (exdc)
            outputs_dc = simp_and(outputs_dc.get(), exdc);
    }
    array_free(reached);
    bdd_ptr dc = simp_checked(cspf_bdd_dc(node, manager));
    bdd_ptr either = simp_or(dc.get(), outputs_dc.get());
    return simp_not(either.get());
}

// Step 4: the fanin combinations that occur under the care set, over the
// fanins sorted by set_size_sort.
node_ptr fanin_range(node_t* node, bdd_t* care, bdd_manager_t* manager, st_table_t* order_table) {
    if (bdd_is_tautology(care, 0))
        return node_ptr(node_constant(0));
    array_t* fanins = array_make(node_t*, node->nin);
    for (int j = 0; j < node->nin; j++)
        array_store_last(node_t*, fanins, node->fanin[j]);
    array_sort(fanins, set_size_sort);
    array_t* functions = array_make(bdd_t*, node->nin);
    for (int j = 0; j < array_length(fanins); j++) {
        bdd_t* f = nullptr;
        try {
            bdd_ptr global = simp_global_bdd(array_item(node_t*, fanins, j), manager, order_table);
            f = bdd_cofactor(global.get(), care);
        } catch (const simp_gave_up&) {
        }
        if (!f) {
            for (int k = 0; k < array_length(functions); k++)
                bdd_free(array_item(bdd_t*, functions, k));
            array_free(functions);
            array_free(fanins);
            throw simp_gave_up{};
        }
        array_store_last(bdd_t*, functions, f);
    }
    node_t* range = simp_bull_cofactor(functions, fanins, manager, order_table);
    if (!range)
        throw simp_gave_up{};
    return node_ptr(range);
}

void cspf_simplify_steps(node_t* node, int method, int dctype, int accept, int level_code,
                         st_table_t* level_table, bdd_manager_t* manager,
                         st_table_t* order_table) {
    // Step 1: trace the node.
    if (simp_trace) {
        fprintf(quorout, "%-6s ", node_name(node));
        fprintf(quorout, "(%3d): ", factor_num_literal(node));
        fflush(quorout);
    }

    // Steps 2 to 4: local don't cares, the care set and the fanins' range.
    node_ptr local(level_code == SIM_DCTYPE_LEVEL ? simp_level_dc(node, level_table)
                                                  : simp_sub_fanin_dc(node));
    bdd_ptr care = care_set(node, manager);
    node_ptr range = fanin_range(node, care.get(), manager, order_table);
    progress_mark('1');

    // Step 5: what lies outside the range is a don't care.
    node_ptr outside(node_not(range.get()));
    progress_mark('2');
    node_t* dc = node_or(local.get(), outside.get());
    if (simp_trace)
        simp_trace_dc("DCb", dc);

    // Step 6: the support filter, tightened for large sets.
    if (level_code != 0) {
        dc = simp_obssatdc_filter(dc, node, 2);
        for (int limit = 1; limit >= 0; limit--)
            if (node_num_cube(dc) > filter_cubes && node_num_fanin(dc) > filter_fanins)
                dc = simp_obssatdc_filter(dc, node, limit);
        if (simp_trace)
            simp_trace_dc("DCa", dc);
    }

    // Step 7: minimise, accept and record.
    node_t* candidate = simp_minimise(node, dc, method);
    progress_mark('.');
    simp_accept_and_record(node, candidate, method, accept, dctype);
}

} // namespace

int set_size_sort(const void* a, const void* b) {
    node_t* x = *(node_t* const*)a;
    node_t* y = *(node_t* const*)b;
    bool x_input = x->type == NODE_PI, y_input = y->type == NODE_PI;
    if (x_input || y_input)
        return x_input == y_input ? 0 : (x_input ? -1 : 1);
    return support_size(x) - support_size(y);
}

int simplify_cspf_node(node_t* node, int method, int dctype, int accept, int level_code,
                       st_table_t* level_table, bdd_manager_t* manager, st_table_t* order_table) {
    try {
        cspf_simplify_steps(node, method, dctype, accept, level_code, level_table, manager,
                            order_table);
    } catch (const simp_gave_up&) {
        return 0;
    }
    return 1;
}
