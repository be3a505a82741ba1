// Simultaneous renaming of variables by a permutation of indices.
#include "bdd/bdd_internal.h"
#include "bdd/node_map.h"

namespace {

// Results per regular node, each holding a reference until the call ends.
typedef dd_node_map_t<dd_edge_t> result_map_t;

dd_edge_t permute_step(dd_manager_t* m, dd_edge_t f, const int* permutation, result_map_t* done) {
    if (dd_is_constant(f)) return f;
    uint32_t complement = f & 1u;
    f ^= complement;
    if (dd_edge_t* known = done->find(f >> 1)) return *known ^ complement;

    const dd_node_t* fn = dd_node(m, f);
    dd_edge_t fe = fn->else_edge;
    int index = m->index_at_level[fn->level];
    dd_edge_t t = permute_step(m, fn->then_edge, permutation, done);
    if (!t) return DD_NO_EDGE;
    dd_ref_fast(m, t);
    dd_edge_t e = dd_hold_else(m, t, permute_step(m, fe, permutation, done));
    if (!e) return DD_NO_EDGE;
    dd_edge_t r =
        dd_release_branches(m, dd_ite_step(m, m->projections[permutation[index]], t, e), t, e);
    if (!r) return DD_NO_EDGE;
    /* the map holds one reference until the call ends */
    dd_ref_fast(m, r);
    done->insert(f >> 1, r);
    return r ^ complement;
}

} // namespace

dd_edge_t dd_permute(dd_manager_t* m, dd_edge_t f, const int* permutation) {
    for (int i = 0; i < m->var_count; i++)
        if (permutation[i] < 0 || permutation[i] >= m->var_count) return DD_NO_EDGE;
    result_map_t done;
    dd_edge_t r = dd_hand_over(m, permute_step(m, f, permutation, &done));
    for (uint32_t slot = 0; slot <= done.mask; slot++)
        if (done.keys[slot]) dd_release(m, done.values[slot]);
    return r;
}
