// Short-path subsetting: the function nodes on the shortest paths to one,
// which carry the largest cubes, up to a length that keeps enough of them.
#include <algorithm>
#include <climits>

#include "bdd/approx_graph.h"

dd_edge_t dd_subset_short_paths(dd_manager_t* m, dd_edge_t f, int, int threshold, int hard_limit) {
    if (dd_is_constant(f) || dd_dag_size(m, f) <= threshold)
        return dd_copy(m, f);
    if (threshold < 2 && hard_limit)
        return DD_ZERO;
    dd_fn_graph_t g;
    dd_fn_graph_build(m, f, &g);
    int n = g.size();
    const int FAR = INT_MAX / 4;
    /* nodes on a shortest path from the root, and down to one */
    std::vector<int> from_top(n, FAR), to_one(n, FAR);
    auto down = [&](int c) { return c >= 0 ? to_one[c] : c == DD_FN_ONE ? 0 : FAR; };
    from_top[0] = 0;
    for (int v : g.top_down)
        for (int side = 0; side < 2; side++)
            if (g.child[side][v] >= 0)
                from_top[g.child[side][v]] = std::min(from_top[g.child[side][v]], from_top[v] + 1);
    for (int v : g.bottom_up)
        to_one[v] = 1 + std::min(down(g.child[1][v]), down(g.child[0][v]));
    /* the shortest length L at which threshold - 1 function nodes lie on
       paths no longer; never below the shortest path's */
    long wanted = threshold - 1;
    std::vector<int> lengths(n);
    for (int v = 0; v < n; v++)
        lengths[v] = from_top[v] + to_one[v];
    int limit = lengths[0];
    if (wanted > 0) {
        std::vector<int> sorted = lengths;
        std::nth_element(sorted.begin(), sorted.begin() + (wanted - 1), sorted.end());
        limit = std::max(limit, sorted[wanted - 1]);
    }
    /* the nodes kept: all within L, or with the hard limit those below L
       and then those at L from the top while the count allows */
    std::vector<char> kept(n, 0);
    long count = 0;
    for (int v = 0; v < n; v++)
        if (lengths[v] < limit || (!hard_limit && lengths[v] == limit)) {
            kept[v] = 1;
            count++;
        }
    for (int v : g.top_down)
        if (hard_limit && lengths[v] == limit && count < wanted) {
            kept[v] = 1;
            count++;
        }
    /* kept edges: to a kept child (or one) on a path within L */
    dd_fn_plan_t plan(n);
    for (int v = 0; v < n; v++) {
        if (!kept[v]) {
            plan.fate[v] = DD_FN_DROP;
            continue;
        }
        for (int side = 0; side < 2; side++) {
            int c = g.child[side][v];
            bool reachable_child = c == DD_FN_ONE || (c >= 0 && kept[c]);
            plan.cut[side][v] = !reachable_child || from_top[v] + 1 + down(c) > limit;
        }
    }
    if (!kept[0])
        return DD_ZERO;
    return dd_fn_rebuild(m, g, plan);
}

dd_edge_t dd_superset_short_paths(dd_manager_t* m, dd_edge_t f, int var_count, int threshold,
                                  int hard_limit) {
    return dd_complement_owned(
        dd_subset_short_paths(m, dd_not(f), var_count, threshold, hard_limit));
}
