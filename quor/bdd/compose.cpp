// Substitution of a function for one variable.
#include "bdd/bdd_internal.h"

namespace {

// f with g in place of the variable at `level`; `key` is that variable's
// projection, naming it in the computed cache.
dd_edge_t compose_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g, uint16_t level, dd_edge_t key) {
    uint32_t complement = f & 1u;
    f ^= complement;
    uint16_t f_level = dd_level_fast(m, f);
    if (f_level > level) return f ^ complement;
    dd_edge_t r = dd_cache_lookup(m, DD_OP_COMPOSE, f, g, key);
    if (r) return r ^ complement;

    const dd_node_t* fn = dd_node(m, f);
    if (f_level == level) {
        /* the variable itself: choose the branch by g */
        r = dd_ite_step(m, g, fn->then_edge, fn->else_edge);
    } else {
        /* above the variable: recur on f and g together */
        uint16_t g_level = dd_level_fast(m, g);
        uint16_t top = f_level < g_level ? f_level : g_level;
        dd_edge_t ft, fe, gt, ge;
        dd_cofactors(m, f, top, &ft, &fe);
        dd_cofactors(m, g, top, &gt, &ge);
        dd_edge_t t = compose_step(m, ft, gt, level, key);
        if (!t) return DD_NO_EDGE;
        dd_ref_fast(m, t);
        r = dd_join_branches(m, top, t, compose_step(m, fe, ge, level, key));
    }
    if (!r) return DD_NO_EDGE;
    dd_cache_insert(m, DD_OP_COMPOSE, f, g, key, r);
    return r ^ complement;
}

} // namespace

dd_edge_t dd_compose(dd_manager_t* m, dd_edge_t f, dd_edge_t g, int index) {
    if (index < 0 || index >= m->var_count) return DD_NO_EDGE;
    return dd_hand_over(m, compose_step(m, f, g, m->level_of_index[index], m->projections[index]));
}
