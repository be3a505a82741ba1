// Conjunction and exclusive or, the two binary operations every other
// connective reduces to with complement edges.
#include "bdd/bdd_internal.h"

// Computes AND and XOR by recursion on the cofactors of the top variable, with the low bit of an
// edge as its complement. The step functions return edges that hold no reference for the caller,
// and the public functions pass these through dd_hand_over. DD_NO_EDGE travels up unchanged when a
// step fails. XNOR is XOR with the result's low bit flipped.
dd_edge_t dd_and_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    /* terminal cases */
    if (f == g) return f;
    if (f == (g ^ 1u) || f == DD_ZERO || g == DD_ZERO) return DD_ZERO;
    if (f == DD_ONE) return g;
    if (g == DD_ONE) return f;
    // AND is commutative, so ordering the operands lets (f, g) and (g, f) share one cache entry.
    if (f > g) {
        dd_edge_t swap = f;
        f = g;
        g = swap;
    }
    const dd_node_t* fn = dd_node(m, f);
    const dd_node_t* gn = dd_node(m, g);
    int cached = dd_pair_recurs(fn, gn);
    dd_edge_t r;
    if (cached && (r = dd_cache_lookup(m, DD_OP_AND, f, g, 0))) return r;

    /* cofactors by the top variable */
    uint16_t top = fn->level < gn->level ? fn->level : gn->level;
    dd_edge_t ft, fe, gt, ge;
    dd_cofactors(m, f, top, &ft, &fe);
    dd_cofactors(m, g, top, &gt, &ge);

    /* both branches, then the node; what the else branch reads first is
       fetched while the then branch runs */
    dd_prefetch_operands(m, DD_OP_AND, fe < ge ? fe : ge, fe < ge ? ge : fe, 0);
    dd_edge_t t = dd_and_step(m, ft, gt);
    if (!t) return DD_NO_EDGE;
    // The else recursion may allocate nodes and so trigger a collection, which could reclaim t if
    // it held no reference.
    dd_ref_fast(m, t);
    dd_edge_t e = dd_hold_else(m, t, dd_and_step(m, fe, ge));
    if (!e) return DD_NO_EDGE;
    r = dd_adopt_children(m, dd_make_node_or_reuse(m, top, t, e, g, f), t, e);
    if (!r) return DD_NO_EDGE;
    if (cached) dd_cache_insert(m, DD_OP_AND, f, g, 0, r);
    return r;
}

dd_edge_t dd_xor_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    /* terminal cases */
    if (f == g) return DD_ZERO;
    if (f == (g ^ 1u)) return DD_ONE;
    // The low bit is 0 for DD_ONE and 1 for DD_ZERO: XOR with one flips g, while with zero the two
    // flips cancel and g comes back.
    if (dd_is_constant(f)) return g ^ (f & 1u) ^ 1u;
    if (dd_is_constant(g)) return f ^ (g & 1u) ^ 1u;
    /* complements move to the result; the operands are then ordered */
    uint32_t complement = (f ^ g) & 1u;
    f &= ~1u;
    g &= ~1u;
    if (f > g) {
        dd_edge_t swap = f;
        f = g;
        g = swap;
    }
    const dd_node_t* fn = dd_node(m, f);
    const dd_node_t* gn = dd_node(m, g);
    int cached = dd_pair_recurs(fn, gn);
    dd_edge_t r;
    // The cache holds the result for the uncomplemented operands, so all four phase combinations
    // share one entry and the complement is applied on the way out.
    if (cached && (r = dd_cache_lookup(m, DD_OP_XOR, f, g, 0))) return r ^ complement;

    uint16_t top = fn->level < gn->level ? fn->level : gn->level;
    dd_edge_t ft, fe, gt, ge;
    dd_cofactors(m, f, top, &ft, &fe);
    dd_cofactors(m, g, top, &gt, &ge);

    dd_edge_t t = dd_xor_step(m, ft, gt);
    if (!t) return DD_NO_EDGE;
    dd_ref_fast(m, t);
    r = dd_join_branches(m, top, t, dd_xor_step(m, fe, ge));
    // This test must come before the complement: DD_NO_EDGE with its low bit flipped would be
    // nonzero and pass for an edge.
    if (!r) return DD_NO_EDGE;
    if (cached) dd_cache_insert(m, DD_OP_XOR, f, g, 0, r);
    return r ^ complement;
}

dd_edge_t dd_and(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    return dd_hand_over(m, dd_and_step(m, f, g));
}

dd_edge_t dd_or(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    return dd_hand_over(m, dd_or_step(m, f, g));
}

dd_edge_t dd_xor(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    return dd_hand_over(m, dd_xor_step(m, f, g));
}

dd_edge_t dd_xnor(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    dd_edge_t r = dd_xor_step(m, f, g);
    return dd_hand_over(m, r ? r ^ 1u : DD_NO_EDGE);
}
