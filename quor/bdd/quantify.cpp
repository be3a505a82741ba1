// Cubes of variables and existential and universal quantification.
#include <algorithm>

#include "bdd/bdd_internal.h"
#include "util/util.h"

// Builds cubes as chains of then-edges and uses them to name the variables that quantification
// removes. dd_exist and dd_forall check the cube's shape first, since their shared recursive step
// follows only its then-edges. That step returns edges without a reference for the caller, which
// the two entry points add through dd_hand_over.
int dd_is_positive_cube(const dd_manager_t* m, dd_edge_t cube) {
    while (!dd_is_constant(cube)) {
        const dd_node_t* n = dd_node(m, cube);
        if ((cube & 1u) || n->else_edge != DD_ZERO) return 0;
        cube = n->then_edge;
    }
    return cube == DD_ONE;
}

// An empty list gives DD_ONE. Levels 3, 1, 3 become 1, 3, and the node at 3 is made first because
// it is the child of the one at 1.
dd_edge_t dd_cube(dd_manager_t* m, const int* indices, int count) {
    for (int i = 0; i < count; i++)
        if (indices[i] < 0 || indices[i] >= m->var_count) return DD_NO_EDGE;
    /* levels, deepest first, each once */
    uint16_t* levels = ALLOC(uint16_t, count);
    for (int i = 0; i < count; i++)
        levels[i] = m->level_of_index[indices[i]];
    std::sort(levels, levels + count);
    int distinct = (int)(std::unique(levels, levels + count) - levels);
    /* one node on top of the cube built so far, per level */
    dd_edge_t cube = DD_ONE;
    for (int i = distinct - 1; i >= 0; i--) {
        dd_edge_t above = dd_make_node(m, levels[i], cube, DD_ZERO);
        if (!above) {
            dd_release(m, cube);
            cube = DD_NO_EDGE;
            break;
        }
        // The new node already holds cube as its child, so dropping this reference cannot kill it.
        dd_ref_fast(m, above);
        dd_unref_fast(m, cube);
        cube = above;
    }
    FREE(levels);
    return cube;
}

dd_edge_t dd_exist_step(dd_manager_t* m, dd_edge_t f, dd_edge_t cube) {
    /* terminal cases; cube variables above f do not matter */
    if (dd_is_constant(f) || cube == DD_ONE) return f;
    uint16_t level = dd_level_fast(m, f);
    // Skipping before the lookup lets cubes that differ only above f share one cache entry.
    while (dd_level_fast(m, cube) < level)
        cube = dd_node(m, cube)->then_edge;
    if (cube == DD_ONE) return f;
    dd_edge_t r = dd_cache_lookup(m, DD_OP_EXIST, f, cube, 0);
    if (r) return r;

    dd_edge_t ft = dd_then_fast(m, f);
    dd_edge_t fe = dd_else_fast(m, f);
    if (dd_level_fast(m, cube) == level) {
        /* quantified variable: the disjunction of the cofactors */
        dd_edge_t rest = dd_node(m, cube)->then_edge;
        dd_edge_t t = dd_exist_step(m, ft, rest);
        if (!t) return DD_NO_EDGE;
        // One absorbs the disjunction, so the else branch need not be visited.
        if (t == DD_ONE) {
            dd_cache_insert(m, DD_OP_EXIST, f, cube, 0, DD_ONE);
            return DD_ONE;
        }
        // Making nodes in the else branch may collect garbage, which would free t if nothing
        // referenced it.
        dd_ref_fast(m, t);
        dd_edge_t e = dd_hold_else(m, t, dd_exist_step(m, fe, rest));
        if (!e) return DD_NO_EDGE;
        r = dd_release_branches(m, dd_or_step(m, t, e), t, e);
        if (!r) return DD_NO_EDGE;
    } else {
        /* kept variable */
        dd_edge_t t = dd_exist_step(m, ft, cube);
        if (!t) return DD_NO_EDGE;
        dd_ref_fast(m, t);
        r = dd_join_branches(m, level, t, dd_exist_step(m, fe, cube));
        if (!r) return DD_NO_EDGE;
    }
    dd_cache_insert(m, DD_OP_EXIST, f, cube, 0, r);
    return r;
}

dd_edge_t dd_exist(dd_manager_t* m, dd_edge_t f, dd_edge_t cube) {
    if (!dd_is_positive_cube(m, cube)) return DD_NO_EDGE;
    return dd_hand_over(m, dd_exist_step(m, f, cube));
}

dd_edge_t dd_forall(dd_manager_t* m, dd_edge_t f, dd_edge_t cube) {
    if (!dd_is_positive_cube(m, cube)) return DD_NO_EDGE;
    dd_edge_t r = dd_exist_step(m, f ^ 1u, cube);
    // For all is the negation of exists over the negation. A failure is not flipped, or DD_NO_EDGE
    // would pass for a result.
    return dd_hand_over(m, r ? r ^ 1u : DD_NO_EDGE);
}
