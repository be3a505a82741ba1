// Variable decomposition: f = (f OR v) AND (f OR NOT v) for the best
// support variable v.
#include <vector>

#include "bdd/decomp_internal.h"

// With v at 1 the first factor is 1 and the second equals f; with v at 0 it is the other way
// round, so every candidate pair is exact.
int dd_var_conj_decomp(dd_manager_t* m, dd_edge_t f, dd_edge_t* components) {
    if (dd_is_constant(f))
        return dd_decomp_whole(m, f, components);
    // Filled by variable index while the loop below runs by level, hence the translation through
    // dd_index_at_level.
    std::vector<char> in_support(dd_var_count(m));
    dd_support(m, f, in_support.data());
    /* the best pair over the support variables, from the top */
    dd_edge_t best[2] = {DD_NO_EDGE, DD_NO_EDGE};
    std::pair<int, int> best_measure;
    for (int level = 0; level < dd_var_count(m); level++) {
        int index = dd_index_at_level(m, level);
        if (!in_support[index])
            continue;
        dd_edge_t var = m->projections[index];
        dd_edge_t with = dd_or(m, f, var);
        dd_edge_t without = with ? dd_or(m, f, dd_not(var)) : DD_NO_EDGE;
        if (!without) {
            dd_consume2(m, DD_NO_EDGE, with, DD_NO_EDGE);
            dd_consume2(m, DD_NO_EDGE, best[0], best[1]);
            return 0;
        }
        std::pair<int, int> measure = dd_decomp_measure(m, with, without);
        // The first candidate is taken whatever best_measure holds. After that only a strictly
        // smaller measure wins, so of equal pairs the topmost variable's stays.
        if (!best[0] || measure < best_measure) {
            dd_consume2(m, DD_NO_EDGE, best[0], best[1]);
            best[0] = with;
            best[1] = without;
            best_measure = measure;
        } else {
            dd_consume2(m, DD_NO_EDGE, with, without);
        }
    }
    // A function that is not constant has a support variable, so best is filled here; its
    // ownership passes on.
    return dd_decomp_result(m, f, best[0], best[1], components);
}

int dd_var_disj_decomp(dd_manager_t* m, dd_edge_t f, dd_edge_t* components) {
    return dd_decomp_disjoin(m, f, dd_var_conj_decomp, components);
}
