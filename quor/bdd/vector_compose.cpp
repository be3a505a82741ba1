// Substitution of functions for all variables at once, and the exchange of
// pairs of variables.
#include <vector>

#include "bdd/step_support.h"

namespace {

// Each variable index of f picks its entry in functions, and those entries are never walked
// themselves, so the substitution is simultaneous: x0 & !x1 with functions {x1, x0} gives x1 &
// !x0.
dd_edge_t vector_compose_step(dd_manager_t* m, dd_edge_t f, const dd_edge_t* functions,
                              dd_edge_memo_t* memo) {
    if (dd_is_constant(f))
        return f;
    // Substitution commutes with negation, so f and its complement share one memo entry and the
    // stripped bit goes back on the result.
    uint32_t complement = f & 1u;
    f ^= complement;
    dd_memo_key_t key = {f, 0, 0, 0};
    dd_edge_t r = memo->find(key);
    if (r)
        return r ^ complement;

    /* both branches substituted, then chosen by the variable's function */
    dd_edge_t t = vector_compose_step(m, dd_then(m, f), functions, memo);
    if (!t)
        return DD_NO_EDGE;
    dd_edge_t e = vector_compose_step(m, dd_else(m, f), functions, memo);
    if (!e)
        return dd_consume2(m, DD_NO_EDGE, t, DD_NO_EDGE);
    // The chosen function may depend on variables above those of t and e, so a node cannot simply
    // be made here.
    r = dd_consume2(m, dd_ite(m, functions[dd_index(m, f)], t, e), t, e);
    if (!r)
        return DD_NO_EDGE;
    return memo->remember(key, r) ^ complement;
}

} // namespace

dd_edge_t dd_vector_compose(dd_manager_t* m, dd_edge_t f, const dd_edge_t* functions) {
    dd_edge_memo_t memo(m);
    return vector_compose_step(m, f, functions, &memo);
}

dd_edge_t dd_swap_variables(dd_manager_t* m, dd_edge_t f, const int* x, const int* y, int count) {
    std::vector<int> permutation;
    if (!dd_swap_permutation(m, x, y, count, &permutation))
        return DD_NO_EDGE;
    return dd_permute(m, f, permutation.data());
}
