// The function nodes of a BDD with their fractions, impacts and parent
// counts, and the rebuilding of a result from a plan.
#include "bdd/approx_graph.h"

#include "bdd/node_map.h"

namespace {

// Unfolds a BDD into parallel arrays indexed by function node number, then rebuilds a diagram from
// them. A depth-first walk numbers each edge once, the root first, and records children before
// parents; the build then derives the top-down order and the fractions. Parent counts and impacts
// read the finished graph, and the rebuild needs a plan sized for that same graph.
struct builder_t {
    dd_manager_t* m;
    dd_fn_graph_t* graph;
    dd_node_map_t<int> number; // by edge
};

int child_of(builder_t* b, dd_edge_t e);

// Numbers the function node of edge e (not constant) and those below it.
int visit(builder_t* b, dd_edge_t e) {
    int* known = b->number.find(e);
    if (known)
        return *known;
    dd_fn_graph_t* g = b->graph;
    int i = g->size();
    b->number.insert(e, i);
    g->edge.push_back(e);
    g->level.push_back(dd_level(b->m, e));
    g->child[0].push_back(0);
    g->child[1].push_back(0);
    // Both numbers are kept in locals because the recursion pushes onto these same vectors and may
    // move their storage.
    int t = child_of(b, dd_then_fast(b->m, e));
    int f = child_of(b, dd_else_fast(b->m, e));
    g->child[1][i] = t;
    g->child[0][i] = f;
    g->bottom_up.push_back(i);
    return i;
}

int child_of(builder_t* b, dd_edge_t e) {
    if (e == DD_ONE)
        return DD_FN_ONE;
    if (e == DD_ZERO)
        return DD_FN_ZERO;
    return visit(b, e);
}

} // namespace

void dd_fn_graph_build(dd_manager_t* m, dd_edge_t f, dd_fn_graph_t* graph) {
    builder_t b = {m, graph, {}};
    visit(&b, f);
    dd_fn_graph_t* g = graph;
    int n = g->size();
    /* top-down: by level, stable */
    int levels = 0;
    for (int level : g->level)
        levels = level + 1 > levels ? level + 1 : levels;
    // A counting sort: start[l] becomes the first position of level l. Nodes at levels 0, 1, 1 and
    // 3 give start 0, 1, 3, 3, 4, so they take positions 0, 1, 2 and 3.
    std::vector<int> start(levels + 1, 0);
    for (int level : g->level)
        start[level + 1]++;
    for (int l = 0; l < levels; l++)
        start[l + 1] += start[l];
    g->top_down.assign(n, 0);
    g->position.assign(n, 0);
    for (int i = 0; i < n; i++) {
        g->position[i] = start[g->level[i]]++;
        g->top_down[g->position[i]] = i;
    }
    /* minterm fractions, bottom-up */
    g->minterms.assign(n, 0.0);
    // Levels skipped on an edge leave a fraction unchanged. For x0 AND x1 the lower node gets (1 +
    // 0) / 2 = 0.5 and the root (0.5 + 0) / 2 = 0.25.
    for (int i : g->bottom_up)
        g->minterms[i] = (g->fraction(g->child[1][i]) + g->fraction(g->child[0][i])) / 2;
}

std::vector<int> dd_fn_parent_counts(const dd_fn_graph_t& g) {
    std::vector<int> parents(g.size(), 0);
    for (int i = 0; i < g.size(); i++)
        for (int side = 0; side < 2; side++)
            if (g.child[side][i] >= 0)
                parents[g.child[side][i]]++;
    return parents;
}

std::vector<double> dd_fn_impacts(const dd_fn_graph_t& g) {
    std::vector<double> impact(g.size(), 0.0);
    impact[0] = 1.0;
    // Parents lie at higher levels than their children, so a node's impact is complete before half
    // of it goes down each edge.
    for (int v : g.top_down)
        for (int side = 0; side < 2; side++)
            if (g.child[side][v] >= 0)
                impact[g.child[side][v]] += impact[v] / 2;
    return impact;
}

dd_edge_t dd_fn_rebuild(dd_manager_t* m, const dd_fn_graph_t& g, const dd_fn_plan_t& plan) {
    std::vector<dd_edge_t> result(g.size(), DD_NO_EDGE); // owned
    auto release = [&] {
        for (dd_edge_t e : result)
            if (e)
                dd_deref(m, e);
    };
    auto result_of = [&](int c) { return c >= 0 ? result[c] : c == DD_FN_ONE ? DD_ONE : DD_ZERO; };
    for (int i : g.bottom_up) {
        int fate = plan.fate[i];
        if (fate == DD_FN_DROP)
            continue;
        dd_edge_t r;
        if (fate == DD_FN_ZERO) {
            r = DD_ZERO;
        } else if (fate >= 0) {
            // The replacement must come earlier in bottom_up, as a descendant does, for its result
            // to exist by now. The copy gives this entry its own reference for release() to drop.
            r = dd_copy(m, result_of(fate));
        } else {
            dd_edge_t t = plan.cut[1][i] ? DD_ZERO : result_of(g.child[1][i]);
            dd_edge_t e = plan.cut[0][i] ? DD_ZERO : result_of(g.child[0][i]);
            // A dropped child has no result, so a kept node must have the edge to it cut, or the
            // whole rebuild ends in DD_NO_EDGE.
            r = t && e ? dd_node_at_level(m, g.level[i], t, e) : DD_NO_EDGE;
        }
        if (!r) {
            release();
            return DD_NO_EDGE;
        }
        result[i] = r;
    }
    // The root's result is copied before release() drops the reference held in the table.
    dd_edge_t r = dd_copy(m, result_of(plan.fate[0] == DD_FN_DROP ? DD_FN_ZERO : 0));
    release();
    return r;
}
