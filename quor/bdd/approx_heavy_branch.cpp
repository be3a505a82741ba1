// Heavy-branch subsetting: from the top, the lighter branch of each node
// goes to zero until few enough function nodes stay reachable.
#include "bdd/approx_graph.h"

namespace {

// Function nodes of f still reachable (those the plan does not drop), with
// the parents each keeps.
struct reach_t {
    const dd_fn_graph_t& g;
    std::vector<int> parents;
    dd_fn_plan_t plan;
    long reachable;

    explicit reach_t(const dd_fn_graph_t& graph)
        : g(graph), parents(dd_fn_parent_counts(graph)), plan(graph.size()),
          reachable(graph.size()) {}

    bool alive(int v) const { return plan.fate[v] != DD_FN_DROP; }

    // Takes the edge from v to one side's child away: the child loses a
    // parent, and a child left without parents dies with every descendant
    // that thereby loses its last.
    void cut(int v, int side) {
        plan.cut[side][v] = 1;
        std::vector<int> orphans;
        int c = g.child[side][v];
        if (c >= 0 && --parents[c] == 0)
            orphans.push_back(c);
        while (!orphans.empty()) {
            int u = orphans.back();
            orphans.pop_back();
            plan.fate[u] = DD_FN_DROP;
            reachable--;
            for (int s = 0; s < 2; s++) {
                int below = g.child[s][u];
                if (below >= 0 && !plan.cut[s][u] && --parents[below] == 0)
                    orphans.push_back(below);
            }
        }
    }
};

} // namespace

dd_edge_t dd_subset_heavy_branch(dd_manager_t* m, dd_edge_t f, int, int threshold) {
    if (dd_is_constant(f) || dd_dag_size(m, f) <= threshold)
        return dd_copy(m, f);
    if (threshold < 2)
        return DD_ZERO;
    dd_fn_graph_t g;
    dd_fn_graph_build(m, f, &g);
    reach_t reach(g);
    /* top-down, the lighter branch of each reachable node */
    long bound = threshold - 1;
    for (int v : g.top_down) {
        if (reach.reachable <= bound)
            break;
        if (!reach.alive(v))
            continue;
        double then_share = g.fraction(g.child[1][v]), else_share = g.fraction(g.child[0][v]);
        int lighter = then_share < else_share ? 1 : 0;
        if (g.child[lighter][v] != DD_FN_ZERO)
            reach.cut(v, lighter);
    }
    if (reach.reachable > bound)
        return DD_ZERO;
    return dd_fn_rebuild(m, g, reach.plan);
}

dd_edge_t dd_superset_heavy_branch(dd_manager_t* m, dd_edge_t f, int var_count, int threshold) {
    return dd_complement_owned(dd_subset_heavy_branch(m, dd_not(f), var_count, threshold));
}
