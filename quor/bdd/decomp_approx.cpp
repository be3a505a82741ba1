// Decomposition by approximation: a dense superset g of f and the restrict
// of f by it; and its iterated refinement.
#include "bdd/decomp_internal.h"

namespace {

const int ROUNDS = 5;

// The pair of the approximation method: g over f, h = restrict(f, g).
int approximation_pair(dd_manager_t* m, dd_edge_t f, dd_edge_t* g, dd_edge_t* h) {
    int size = dd_dag_size(m, f);
    *g = dd_remap_over_approx(m, f, dd_var_count(m), size / 2, 1.0);
    *h = *g ? dd_restrict(m, f, *g) : DD_NO_EDGE;
    if (!*h) {
        dd_consume2(m, DD_NO_EDGE, *g, DD_NO_EDGE);
        return 0;
    }
    return 1;
}

} // namespace

int dd_approx_conj_decomp(dd_manager_t* m, dd_edge_t f, dd_edge_t* components) {
    if (dd_is_constant(f))
        return dd_decomp_whole(m, f, components);
    dd_edge_t g, h;
    if (!approximation_pair(m, f, &g, &h))
        return 0;
    return dd_decomp_result(m, f, g, h, components);
}

int dd_approx_disj_decomp(dd_manager_t* m, dd_edge_t f, dd_edge_t* components) {
    return dd_decomp_disjoin(m, f, dd_approx_conj_decomp, components);
}

int dd_iter_conj_decomp(dd_manager_t* m, dd_edge_t f, dd_edge_t* components) {
    if (dd_is_constant(f))
        return dd_decomp_whole(m, f, components);
    dd_edge_t g, h;
    if (!approximation_pair(m, f, &g, &h))
        return 0;
    /* both components lie above f, so every pair is exact */
    for (int round = 0; round < ROUNDS; round++) {
        dd_edge_t next_g = dd_restrict(m, f, h);
        dd_edge_t next_h = next_g ? dd_restrict(m, f, next_g) : DD_NO_EDGE;
        if (!next_h) {
            dd_consume2(m, DD_NO_EDGE, next_g, DD_NO_EDGE);
            dd_consume2(m, DD_NO_EDGE, g, h);
            return 0;
        }
        if (dd_decomp_measure(m, next_g, next_h).first >= dd_decomp_measure(m, g, h).first) {
            dd_consume2(m, DD_NO_EDGE, next_g, next_h);
            break;
        }
        dd_consume2(m, DD_NO_EDGE, g, h);
        g = next_g;
        h = next_h;
    }
    return dd_decomp_result(m, f, g, h, components);
}

int dd_iter_disj_decomp(dd_manager_t* m, dd_edge_t f, dd_edge_t* components) {
    return dd_decomp_disjoin(m, f, dd_iter_conj_decomp, components);
}
