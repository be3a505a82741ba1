// General decomposition by decomposition points: pairs (g, h) with
// g AND h equal to each function node, built bottom-up, the points
// starting fresh pairs.
#include <algorithm>

#include "bdd/approx_graph.h"
#include "bdd/decomp_internal.h"

namespace {

// Nodes of height 5, 10, 15 and so on become decomposition points.
const int POINT_SPACING = 5;

struct pair_t {
    dd_edge_t g, h; // owned
};

} // namespace

// Works on a graph of f whose node 0 is the root. Each node's pair is joined from its children's
// pairs, and the root's pair goes to dd_decomp_result, which keeps it only if both parts are
// smaller than f. Returns 0 when a node could not be made.
int dd_gen_conj_decomp(dd_manager_t* m, dd_edge_t f, dd_edge_t* components) {
    if (dd_is_constant(f))
        return dd_decomp_whole(m, f, components);
    dd_fn_graph_t graph;
    dd_fn_graph_build(m, f, &graph);
    int n = graph.size();
    /* heights: the longest path to a constant */
    std::vector<int> height(n, 0);
    // Negative child numbers stand for constants and have height 0, so a node with two constant
    // children has height 1.
    auto height_of = [&](int c) { return c >= 0 ? height[c] : 0; };
    for (int v : graph.bottom_up)
        height[v] = 1 + std::max(height_of(graph.child[1][v]), height_of(graph.child[0][v]));
    /* the pairs, bottom-up */
    std::vector<pair_t> pairs(n, {DD_NO_EDGE, DD_NO_EDGE});
    // Pairs not yet built hold DD_NO_EDGE, so this can run at any point of the loop.
    auto release = [&] {
        for (pair_t& p : pairs)
            dd_consume2(m, DD_NO_EDGE, p.g, p.h);
    };
    // The pairs returned are borrowed from the table. The constant 0 is split as 0 AND 1.
    auto pair_of = [&](int c) {
        return c >= 0           ? pairs[c]
               : c == DD_FN_ONE ? pair_t{DD_ONE, DD_ONE}
                                : pair_t{DD_ZERO, DD_ONE};
    };
    for (int v : graph.bottom_up) {
        // The root is never a point: its pair would be (f, 1), whose first part is no smaller than
        // f.
        if (v != 0 && height[v] % POINT_SPACING == 0) {
            pairs[v] = {dd_copy(m, graph.edge[v]), DD_ONE};
            continue;
        }
        pair_t p1 = pair_of(graph.child[1][v]), p0 = pair_of(graph.child[0][v]);
        int level = graph.level[v];
        /* the straight and the crossed pair, both exact */
        pair_t straight = {dd_node_at_level(m, level, p1.g, p0.g),
                           dd_node_at_level(m, level, p1.h, p0.h)};
        // Swapping the else-child's two parts changes nothing in the conjunction, as AND is
        // commutative, but it can change how many nodes are shared.
        pair_t crossed = {dd_node_at_level(m, level, p1.g, p0.h),
                          dd_node_at_level(m, level, p1.h, p0.g)};
        if (!straight.g || !straight.h || !crossed.g || !crossed.h) {
            dd_consume2(m, DD_NO_EDGE, straight.g, straight.h);
            dd_consume2(m, DD_NO_EDGE, crossed.g, crossed.h);
            release();
            return 0;
        }
        // The larger size decides first, then the sum: sizes 5 and 3 beat 6 and 1. On a tie the
        // straight pair stays.
        bool cross = dd_decomp_measure(m, crossed.g, crossed.h) <
                     dd_decomp_measure(m, straight.g, straight.h);
        pairs[v] = cross ? crossed : straight;
        pair_t dropped = cross ? straight : crossed;
        dd_consume2(m, DD_NO_EDGE, dropped.g, dropped.h);
    }
    pair_t root = pairs[0];
    // The root's pair is taken out of the table before the release, because dd_decomp_result takes
    // it over.
    pairs[0] = {DD_NO_EDGE, DD_NO_EDGE};
    release();
    return dd_decomp_result(m, f, root.g, root.h, components);
}

int dd_gen_disj_decomp(dd_manager_t* m, dd_edge_t f, dd_edge_t* components) {
    return dd_decomp_disjoin(m, f, dd_gen_conj_decomp, components);
}
