// If-then-else, the general ternary operation.
#include "bdd/bdd_internal.h"

dd_edge_t dd_ite_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t h) {
    /* terminal cases and the reductions to binary operations */
    if (f == DD_ONE) return g;
    if (f == DD_ZERO) return h;
    // g matters only where f is 1, so there f itself reads as 1 and its complement as 0; h is
    // treated likewise where f is 0.
    if (g == f)
        g = DD_ONE;
    else if (g == (f ^ 1u))
        g = DD_ZERO;
    if (h == f)
        h = DD_ZERO;
    else if (h == (f ^ 1u))
        h = DD_ONE;
    if (g == h) return g;
    // g and h differ here, so one is 1 and the other 0: the result is f or its complement.
    if (dd_is_constant(g) && dd_is_constant(h)) return g == DD_ONE ? f : f ^ 1u;
    if (g == DD_ONE) return dd_or_step(m, f, h);
    if (g == DD_ZERO) return dd_and_step(m, f ^ 1u, h);
    if (h == DD_ZERO) return dd_and_step(m, f, g);
    if (h == DD_ONE) return dd_or_step(m, f ^ 1u, g);
    if (g == (h ^ 1u)) /* f ? NOT h : h */
        return dd_xor_step(m, f, h);

    /* f and g regular: the complements go into the branches and the result */
    if (f & 1u) {
        // NOT f ? g : h equals f ? h : g, so dropping f's complement swaps the branches.
        f ^= 1u;
        dd_edge_t swap = g;
        g = h;
        h = swap;
    }
    // Complementing both branches complements the result, so f ? NOT a : b is looked up as f ? a :
    // NOT b and the answer flipped. One cache entry serves both forms; h may stay complemented.
    uint32_t complement = g & 1u;
    g ^= complement;
    h ^= complement;
    dd_edge_t r = dd_cache_lookup(m, DD_OP_ITE, f, g, h);
    if (r) return r ^ complement;

    /* cofactors by the top variable */
    const dd_node_t* fn = dd_node(m, f);
    const dd_node_t* gn = dd_node(m, g);
    const dd_node_t* hn = dd_node(m, h);
    // The smallest level of the three is the topmost variable, on which all are split.
    uint16_t top = fn->level;
    if (gn->level < top) top = gn->level;
    if (hn->level < top) top = hn->level;
    dd_edge_t ft, fe, gt, ge, ht, he;
    dd_cofactors(m, f, top, &ft, &fe);
    dd_cofactors(m, g, top, &gt, &ge);
    dd_cofactors(m, h, top, &ht, &he);

    dd_edge_t t = dd_ite_step(m, ft, gt, ht);
    if (!t) return DD_NO_EDGE;
    // Holds t while the else-branch is computed.
    dd_ref_fast(m, t);
    r = dd_join_branches(m, top, t, dd_ite_step(m, fe, ge, he));
    if (!r) return DD_NO_EDGE;
    // Stored for the regular form, before the complement is put back, to match the lookup above.
    dd_cache_insert(m, DD_OP_ITE, f, g, h, r);
    return r ^ complement;
}

dd_edge_t dd_ite(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t h) {
    return dd_hand_over(m, dd_ite_step(m, f, g, h));
}
