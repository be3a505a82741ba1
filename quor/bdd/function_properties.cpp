// Properties of functions read without making nodes: unateness in a
// variable, dependence of a variable on the others, correlation of two
// functions and the shared size of several.
#include "bdd/node_map.h"
#include "bdd/step_support.h"
#include "util/util.h"

namespace {

// 1 when the cofactor of f with the variable (at `level`) at 0 implies the
// one at 1 (increasing), or the other way.
int unate_step(dd_manager_t* m, dd_edge_t f, int level, int increasing,
               dd_value_memo_t<int>* memo) {
    int f_level = dd_level(m, f);
    if (f_level > level)
        return 1;
    if (f_level == level)
        return increasing ? dd_leq(m, dd_else(m, f), dd_then(m, f))
                          : dd_leq(m, dd_then(m, f), dd_else(m, f));
    dd_memo_key_t key = {f, 0, 0, 0};
    auto known = memo->find(key);
    if (known != memo->end())
        return known->second;
    int result = unate_step(m, dd_then(m, f), level, increasing, memo) &&
                 unate_step(m, dd_else(m, f), level, increasing, memo);
    memo->emplace(key, result);
    return result;
}

int is_unate(dd_manager_t* m, dd_edge_t f, int index, int increasing) {
    if (index < 0 || index >= dd_var_count(m))
        return 0;
    dd_value_memo_t<int> memo;
    return unate_step(m, f, dd_level_of_index(m, index), increasing, &memo);
}

// 1 when no assignment of the other variables satisfies f with both values
// of the variable at `level`.
int dependent_step(dd_manager_t* m, dd_edge_t f, int level, dd_value_memo_t<int>* memo) {
    int f_level = dd_level(m, f);
    if (f_level > level)
        return f == DD_ZERO;
    if (f_level == level)
        return dd_leq(m, dd_then(m, f), dd_not(dd_else(m, f)));
    dd_memo_key_t key = {f, 0, 0, 0};
    auto known = memo->find(key);
    if (known != memo->end())
        return known->second;
    int result = dependent_step(m, dd_then(m, f), level, memo) &&
                 dependent_step(m, dd_else(m, f), level, memo);
    memo->emplace(key, result);
    return result;
}

double correlation_step(dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_value_memo_t<double>* memo) {
    if (f == g)
        return 1.0;
    if (f == dd_not(g))
        return 0.0;
    /* agreement is kept when both are complemented; the pair is ordered */
    if (f & 1u) {
        f ^= 1u;
        g ^= 1u;
    }
    if (f > g) {
        dd_edge_t swap = f;
        f = g;
        g = swap;
    }
    dd_memo_key_t key = {f, g, 0, 0};
    auto known = memo->find(key);
    if (known != memo->end())
        return known->second;
    int top = dd_top_level(m, {f, g});
    dd_edge_t ft, fe, gt, ge;
    dd_branches(m, f, top, &ft, &fe);
    dd_branches(m, g, top, &gt, &ge);
    double result = (correlation_step(m, ft, gt, memo) + correlation_step(m, fe, ge, memo)) / 2;
    memo->emplace(key, result);
    return result;
}

} // namespace

int dd_is_increasing(dd_manager_t* m, dd_edge_t f, int index) { return is_unate(m, f, index, 1); }

int dd_is_decreasing(dd_manager_t* m, dd_edge_t f, int index) { return is_unate(m, f, index, 0); }

int dd_var_is_dependent(dd_manager_t* m, dd_edge_t f, int index) {
    if (index < 0 || index >= dd_var_count(m))
        return 0;
    dd_value_memo_t<int> memo;
    return dependent_step(m, f, dd_level_of_index(m, index), &memo);
}

double dd_correlation(dd_manager_t* m, dd_edge_t f, dd_edge_t g) {
    dd_value_memo_t<double> memo;
    return correlation_step(m, f, g, &memo);
}

int dd_sharing_size(dd_manager_t* m, const dd_edge_t* functions, int count) {
    dd_node_map_t<char> seen;
    for (int i = 0; i < count; i++) {
        uint32_t* order;
        int nodes = dd_collect_nodes(m, functions[i], &order);
        for (int k = 0; k < nodes; k++)
            if (!seen.find(order[k]))
                seen.insert(order[k], 1);
        FREE(order);
    }
    return (int)seen.count;
}
