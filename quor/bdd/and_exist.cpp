// Existential quantification of a conjunction (relational product), the
// step of image computation, without building the conjunction first.
#include "bdd/bdd_internal.h"

namespace {

dd_edge_t and_exist_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t cube) {
    /* terminal cases */
    if (f == DD_ZERO || g == DD_ZERO || f == (g ^ 1u)) return DD_ZERO;
    if (f == DD_ONE && g == DD_ONE) return DD_ONE;
    if (cube == DD_ONE) return dd_and_step(m, f, g);
    if (f == DD_ONE || f == g) return dd_exist_step(m, g, cube);
    if (g == DD_ONE) return dd_exist_step(m, f, cube);
    uint16_t f_level = dd_level_fast(m, f);
    uint16_t g_level = dd_level_fast(m, g);
    uint16_t top = f_level < g_level ? f_level : g_level;
    while (dd_level_fast(m, cube) < top)
        cube = dd_node(m, cube)->then_edge;
    if (cube == DD_ONE) return dd_and_step(m, f, g);
    if (f > g) {
        dd_edge_t swap = f;
        f = g;
        g = swap;
    }
    /* two nodes with one reference each are seldom met together again */
    int cached = dd_node(m, f)->ref != 1 || dd_node(m, g)->ref != 1;
    dd_edge_t r;
    if (cached && (r = dd_cache_lookup(m, DD_OP_AND_EXIST, f, g, cube))) return r;

    /* cofactors by the top variable */
    dd_edge_t ft, fe, gt, ge;
    dd_cofactors(m, f, top, &ft, &fe);
    dd_cofactors(m, g, top, &gt, &ge);

    if (dd_level_fast(m, cube) == top) {
        /* quantified variable: the disjunction of both branches */
        dd_edge_t rest = dd_node(m, cube)->then_edge;
        dd_edge_t t = and_exist_step(m, ft, gt, rest);
        if (!t) return DD_NO_EDGE;
        if (t == DD_ONE) {
            if (cached) dd_cache_insert(m, DD_OP_AND_EXIST, f, g, cube, DD_ONE);
            return DD_ONE;
        }
        dd_ref_fast(m, t);
        dd_edge_t e = dd_hold_else(m, t, and_exist_step(m, fe, ge, rest));
        if (!e) return DD_NO_EDGE;
        r = dd_release_branches(m, dd_or_step(m, t, e), t, e);
        if (!r) return DD_NO_EDGE;
    } else {
        /* kept variable */
        dd_edge_t t = and_exist_step(m, ft, gt, cube);
        if (!t) return DD_NO_EDGE;
        dd_ref_fast(m, t);
        r = dd_join_branches(m, top, t, and_exist_step(m, fe, ge, cube));
        if (!r) return DD_NO_EDGE;
    }
    if (cached) dd_cache_insert(m, DD_OP_AND_EXIST, f, g, cube, r);
    return r;
}

} // namespace

dd_edge_t dd_and_exist(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t cube) {
    if (!dd_is_positive_cube(m, cube)) return DD_NO_EDGE;
    return dd_hand_over(m, and_exist_step(m, f, g, cube));
}
