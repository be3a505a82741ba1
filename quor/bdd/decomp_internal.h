// What the decomposition methods share: the rule that two components are
// returned only when both are smaller than f, and the disjunctive form.
#pragma once

#include <algorithm>
#include <utility>

#include "bdd/step_support.h"

// f as its one component (a constant f always).
inline int dd_decomp_whole(dd_manager_t* m, dd_edge_t f, dd_edge_t* components) {
    components[0] = dd_copy(m, f);
    return 1;
}

// The components (g, h) when both are smaller than f, else f alone; takes
// g and h over (DD_NO_EDGE for a failed one gives 0).
inline int dd_decomp_result(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t h,
                            dd_edge_t* components) {
    if (!g || !h) {
        dd_consume2(m, DD_NO_EDGE, g, h);
        return 0;
    }
    int size = dd_dag_size(m, f);
    if (dd_dag_size(m, g) < size && dd_dag_size(m, h) < size) {
        components[0] = g;
        components[1] = h;
        return 2;
    }
    dd_consume2(m, DD_NO_EDGE, g, h);
    return dd_decomp_whole(m, f, components);
}

// How a pair of components is judged: the larger size, then the sum of
// the sizes (the smaller the better).
inline std::pair<int, int> dd_decomp_measure(dd_manager_t* m, dd_edge_t g, dd_edge_t h) {
    int a = dd_dag_size(m, g), b = dd_dag_size(m, h);
    return {std::max(a, b), a + b};
}

// The disjunctive form of a conjunctive method: the complements of the
// conjuncts of NOT f.
inline int dd_decomp_disjoin(dd_manager_t* m, dd_edge_t f,
                             int (*conjoin)(dd_manager_t*, dd_edge_t, dd_edge_t*),
                             dd_edge_t* components) {
    int count = conjoin(m, dd_not(f), components);
    for (int i = 0; i < count; i++)
        components[i] = dd_not(components[i]);
    return count;
}
