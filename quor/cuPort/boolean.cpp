// The Boolean operations on handles, with phase flags, over arrays and
// pairwise over two arrays.
#include "cuPort/cuPort_internal.h"

namespace {

// Computes on engine edges and wraps the results as new handles, leaving the operands' references
// untouched. Phase flags are applied by bdd_phased before the engine sees an operand. The array
// folds own one reference on a running result, which they replace at each step, and they stop as
// soon as the engine returns no edge. The pairwise operations collect one edge per position and
// convert them together.
typedef dd_edge_t (*binary_op_t)(dd_manager_t*, dd_edge_t, dd_edge_t);

// The elements of an array combined one by one from a start constant.
bdd_t* multiway(bdd_manager_t* mgr, array_t* array, dd_edge_t start, binary_op_t op) {
    dd_edge_t r = start;
    // An empty array gives the start constant, so an empty conjunction is 1 and an empty
    // disjunction is 0. No reference is taken on start although the first step drops one, so start
    // must be a constant.
    for (int i = 0; i < array_length(array) && r; i++) {
        dd_edge_t next = op(mgr, r, bdd_edge(bdd_element(array, i)));
        // The old result is released only after the operation has read it, and also when the
        // operation failed, so a failure leaves no reference behind.
        dd_deref(mgr, r);
        r = next;
    }
    return bdd_handle(mgr, r);
}

// a_i op b_i for every i, as a new array.
array_t* pairwise(bdd_manager_t* mgr, array_t* a, array_t* b, binary_op_t op, const char* name) {
    if (array_length(a) != array_length(b)) {
        fprintf(stderr, "%s: Arrays of different lengths.\n", name);
        return nullptr;
    }
    std::vector<dd_edge_t> results;
    for (int i = 0; i < array_length(a); i++) {
        dd_edge_t r = op(mgr, bdd_edge(bdd_element(a, i)), bdd_edge(bdd_element(b, i)));
        // A failed result is stored before the loop stops, so the missing edge is visible to
        // bdd_handle_array.
        results.push_back(r);
        if (!r)
            break;
    }
    return bdd_handle_array(mgr, results);
}

} // namespace

bdd_t* bdd_and(bdd_t* f, bdd_t* g, int f_phase, int g_phase) {
    return bdd_handle(f->mgr, dd_and(f->mgr, bdd_phased(f, f_phase), bdd_phased(g, g_phase)));
}

bdd_t* bdd_or(bdd_t* f, bdd_t* g, int f_phase, int g_phase) {
    // By De Morgan, f' OR g' is NOT (NOT f' AND NOT g'), hence the inverted phases.
    dd_edge_t r = dd_and(f->mgr, bdd_phased(f, !f_phase), bdd_phased(g, !g_phase));
    // Only a real edge is complemented: complementing the failure value 0 would make it look like
    // a result.
    return bdd_handle(f->mgr, r ? dd_not(r) : r);
}

bdd_t* bdd_not(bdd_t* f) {
    // The complement shares f's node, so no operation hands over a reference and the new handle's
    // own must be taken here.
    dd_ref(f->mgr, bdd_edge(f));
    return bdd_handle(f->mgr, dd_not(bdd_edge(f)));
}

bdd_t* bdd_xor(bdd_t* f, bdd_t* g) {
    return bdd_handle(f->mgr, dd_xor(f->mgr, bdd_edge(f), bdd_edge(g)));
}

bdd_t* bdd_xnor(bdd_t* f, bdd_t* g) {
    return bdd_handle(f->mgr, dd_xnor(f->mgr, bdd_edge(f), bdd_edge(g)));
}

bdd_t* bdd_ite(bdd_t* f, bdd_t* g, bdd_t* h, int f_phase, int g_phase, int h_phase) {
    return bdd_handle(f->mgr, dd_ite(f->mgr, bdd_phased(f, f_phase), bdd_phased(g, g_phase),
                                     bdd_phased(h, h_phase)));
}

bdd_t* bdd_and_array(bdd_t* f, array_t* g_array, int f_phase, int g_phase) {
    bdd_manager_t* mgr = f->mgr;
    dd_edge_t r = bdd_phased(f, f_phase);
    // r starts as f's own edge. Without this extra reference, the loop's first dd_deref would take
    // away the one that f's handle owns.
    dd_ref(mgr, r);
    for (int i = 0; i < array_length(g_array) && r; i++) {
        dd_edge_t next = dd_and(mgr, r, bdd_phased(bdd_element(g_array, i), g_phase));
        dd_deref(mgr, r);
        r = next;
    }
    return bdd_handle(mgr, r);
}

bdd_t* bdd_multiway_and(bdd_manager_t* mgr, array_t* array) {
    return multiway(mgr, array, DD_ONE, dd_and);
}

bdd_t* bdd_multiway_or(bdd_manager_t* mgr, array_t* array) {
    return multiway(mgr, array, DD_ZERO, dd_or);
}

bdd_t* bdd_multiway_xor(bdd_manager_t* mgr, array_t* array) {
    return multiway(mgr, array, DD_ZERO, dd_xor);
}

array_t* bdd_pairwise_or(bdd_manager_t* mgr, array_t* a, array_t* b) {
    return pairwise(mgr, a, b, dd_or, "bdd_pairwise_or");
}

array_t* bdd_pairwise_and(bdd_manager_t* mgr, array_t* a, array_t* b) {
    return pairwise(mgr, a, b, dd_and, "bdd_pairwise_and");
}

array_t* bdd_pairwise_xor(bdd_manager_t* mgr, array_t* a, array_t* b) {
    return pairwise(mgr, a, b, dd_xor, "bdd_pairwise_xor");
}
