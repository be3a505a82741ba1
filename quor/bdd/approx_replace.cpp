// Subsetting by replacement: function nodes are replaced by zero, or
// remapped onto a child that lies within them, top-down, where that keeps
// the density (minterm fraction per function node) high enough. Plain,
// remapping and biased forms.
#include <algorithm>
#include <functional>
#include <queue>

#include "bdd/approx_graph.h"

namespace {

struct settings_t {
    int threshold;
    double quality;  // for candidates losing bias minterms in the biased form
    double quality0; // the biased form: for candidates losing none
    bool exact_impacts;
    bool remap;
    dd_edge_t bias; // DD_NO_EDGE unless biased
};

// A replacement of one function node under consideration.
struct candidate_t {
    int target; // DD_FN_ZERO or the child taking the node's place
    double loss;
    std::vector<int> deaths; // the function nodes that die with it
    double density;
};

// The replacement state: the plan (which function nodes are still alive,
// and what replaces the others), their parent counts, impacts and biases,
// and the running totals.
class replacer_t {
  public:
    replacer_t(dd_manager_t* m, const dd_fn_graph_t& g, const settings_t& s)
        : m_(m), g_(g), s_(s), parents_(dd_fn_parent_counts(g)), queued_(g.size(), 0),
          removed_(g.size(), 0), impact_(dd_fn_impacts(g)), plan_(g.size()),
          minterms_(g.minterms[0]), nodes_(g.size()) {}

    ~replacer_t() {
        for (dd_edge_t b : bias_)
            if (b)
                dd_deref(m_, b);
    }

    // Runs the replacements; 0 when memory ran out.
    int run();
    const dd_fn_plan_t& plan() const { return plan_; }

  private:
    dd_manager_t* m_;
    const dd_fn_graph_t& g_;
    settings_t s_;
    std::vector<int> parents_;
    std::vector<char> queued_;
    std::vector<int> removed_; // scratch of deaths()
    std::vector<double> impact_;
    std::vector<dd_edge_t> bias_; // owned, per function node (biased form)
    dd_fn_plan_t plan_;
    double minterms_; // of the current result, as a fraction
    long nodes_;      // function nodes alive
    std::priority_queue<int, std::vector<int>, std::greater<int>> queue_; // positions

    void enqueue(int v) {
        if (v >= 0 && !queued_[v]) {
            queued_[v] = 1;
            queue_.push(g_.position[v]);
        }
    }
    std::vector<int> deaths(int v, int spared);
    double density(double minterms, long nodes) const { return minterms / (double)(nodes + 1); }
    int consider(int v, std::vector<candidate_t>* candidates);
    int biases_start();
    // A bias passed along the edge from v to one side's child: cofactored
    // by the edge's literal; owned.
    dd_edge_t along_edge(dd_edge_t bias, int v, int side) {
        dd_edge_t var = m_->projections[dd_index(m_, g_.edge[v])];
        return dd_cofactor(m_, bias, side ? var : dd_not(var));
    }
    int bias_losses(int v, const candidate_t& c, int* loses);
    void apply(int v, const candidate_t& c);
    void update_impacts(int v, int spared);
    int grow_bias(int from, int to);
    // Visits the function nodes reached from the seeds top-down, each once
    // with the sum of the deltas reaching it; `visit` returns 0 to pass
    // nothing on, else fills the deltas of its (non-constant) children.
    template <typename Delta>
    void propagate(std::vector<std::pair<int, Delta>> seeds,
                   const std::function<int(int, Delta, Delta*)>& visit);
};

// v and the function nodes that die when v's references are taken away:
// those whose every parent is among them. `spared` (a child that takes
// v's parents over) never dies.
std::vector<int> replacer_t::deaths(int v, int spared) {
    std::vector<int> dying{v};
    std::vector<int> touched;
    for (size_t k = 0; k < dying.size(); k++) {
        int u = dying[k];
        for (int side = 0; side < 2; side++) {
            int c = g_.child[side][u];
            if (c < 0 || c == spared)
                continue;
            if (removed_[c]++ == 0)
                touched.push_back(c);
            if (removed_[c] == parents_[c])
                dying.push_back(c);
        }
    }
    for (int c : touched)
        removed_[c] = 0;
    return dying;
}

template <typename Delta>
void replacer_t::propagate(std::vector<std::pair<int, Delta>> seeds,
                           const std::function<int(int, Delta, Delta*)>& visit) {
    std::vector<Delta> pending(g_.size());
    std::vector<char> waiting(g_.size(), 0);
    std::priority_queue<int, std::vector<int>, std::greater<int>> order;
    for (auto& seed : seeds) {
        if (!waiting[seed.first]) {
            waiting[seed.first] = 1;
            order.push(g_.position[seed.first]);
        }
        pending[seed.first] = seed.second;
    }
    while (!order.empty()) {
        int u = g_.top_down[order.top()];
        order.pop();
        waiting[u] = 0;
        Delta to_children[2];
        if (!visit(u, pending[u], to_children))
            continue;
        for (int side = 0; side < 2; side++) {
            int c = g_.child[side][u];
            if (c < 0)
                continue;
            if (!waiting[c]) {
                waiting[c] = 1;
                order.push(g_.position[c]);
                pending[c] = to_children[side];
            } else {
                pending[c] += to_children[side];
            }
        }
    }
}

// Brings the impacts up to date after v lost its references to `spared`
// (or to zero): v's impact leaves it and flows to spared, and the change
// runs down.
void replacer_t::update_impacts(int v, int spared) {
    std::vector<std::pair<int, double>> seeds{{v, -impact_[v]}};
    if (spared >= 0)
        seeds.push_back({spared, impact_[v]});
    propagate<double>(seeds, [&](int u, double delta, double* to_children) {
        if (delta == 0)
            return 0;
        impact_[u] += delta;
        to_children[0] = to_children[1] = delta / 2;
        return 1;
    });
}

// The bias reaching every function node: the bias at the root, each edge
// passing its parent's bias cofactored by the edge's literal, each node
// joining what reaches it.
int replacer_t::biases_start() {
    bias_.assign(g_.size(), DD_NO_EDGE);
    bias_[0] = dd_copy(m_, s_.bias);
    for (int v : g_.top_down) {
        if (!bias_[v])
            continue;
        for (int side = 0; side < 2; side++) {
            int c = g_.child[side][v];
            if (c < 0)
                continue;
            dd_edge_t part = along_edge(bias_[v], v, side);
            if (!part)
                return 0;
            if (bias_[c]) {
                dd_edge_t joined = dd_or(m_, bias_[c], part);
                dd_consume2(m_, DD_NO_EDGE, bias_[c], part);
                part = joined;
                if (!part)
                    return 0;
            }
            bias_[c] = part;
        }
    }
    return 1;
}

// When v's parents move to `to`, the paths reaching v reach `to`: its bias
// grows by v's, and the growth runs down below it.
int replacer_t::grow_bias(int from, int to) {
    int ok = 1;
    struct growth_t {
        dd_manager_t* m;
        dd_edge_t edge; // owned
        growth_t& operator+=(const growth_t& more) {
            dd_edge_t joined = edge && more.edge ? dd_or(m, edge, more.edge) : DD_NO_EDGE;
            dd_consume2(m, DD_NO_EDGE, edge, more.edge);
            edge = joined;
            return *this;
        }
    };
    std::vector<std::pair<int, growth_t>> seeds{{to, {m_, dd_copy(m_, bias_[from])}}};
    propagate<growth_t>(seeds, [&](int u, growth_t growth, growth_t* to_children) {
        if (!growth.edge) {
            ok = 0;
            return 0;
        }
        int grows = !dd_leq(m_, growth.edge, bias_[u]);
        if (grows) {
            dd_edge_t joined = dd_or(m_, bias_[u], growth.edge);
            dd_deref(m_, bias_[u]);
            bias_[u] = joined;
            for (int side = 0; side < 2; side++)
                if (g_.child[side][u] >= 0)
                    to_children[side] = {m_, along_edge(growth.edge, u, side)};
            ok &= joined != DD_NO_EDGE;
        }
        dd_deref(m_, growth.edge);
        return grows && ok ? 1 : 0;
    });
    return ok;
}

// Whether the candidate loses minterms of the bias reaching v: 1 in
// *loses when (v AND NOT target) AND bias(v) is not zero.
int replacer_t::bias_losses(int v, const candidate_t& c, int* loses) {
    dd_edge_t reached = dd_and(m_, g_.edge[v], bias_[v]);
    if (!reached)
        return 0;
    *loses = !dd_leq(m_, reached, g_.child_edge(c.target));
    dd_deref(m_, reached);
    return 1;
}

// The candidates of v that pass their quality test, best first; 0 when
// memory ran out.
int replacer_t::consider(int v, std::vector<candidate_t>* passing) {
    std::vector<int> targets{DD_FN_ZERO};
    if (s_.remap) {
        int c1 = g_.child[1][v], c0 = g_.child[0][v];
        if (c1 != DD_FN_ZERO && dd_leq(m_, g_.child_edge(c1), g_.child_edge(c0)))
            targets.push_back(c1);
        if (c0 != DD_FN_ZERO && dd_leq(m_, g_.child_edge(c0), g_.child_edge(c1)))
            targets.push_back(c0);
    }
    double before = density(minterms_, nodes_);
    for (int target : targets) {
        candidate_t c;
        c.target = target;
        c.loss = impact_[v] * (g_.minterms[v] - g_.fraction(target));
        c.deaths = deaths(v, target);
        c.density = density(std::max(0.0, minterms_ - c.loss), nodes_ - (long)c.deaths.size());
        double quality = s_.quality;
        if (s_.bias) {
            int loses;
            if (!bias_losses(v, c, &loses))
                return 0;
            quality = loses ? s_.quality : s_.quality0;
        }
        if (c.density >= quality * before)
            passing->push_back(c);
    }
    std::stable_sort(
        passing->begin(), passing->end(),
        [](const candidate_t& a, const candidate_t& b) { return a.density > b.density; });
    return 1;
}

// Puts the candidate in v's place: v and the nodes dying with it go, a
// remapping target takes v's parents over.
void replacer_t::apply(int v, const candidate_t& c) {
    int spared = c.target >= 0 ? c.target : -1;
    if (s_.exact_impacts)
        update_impacts(v, spared);
    for (int u : c.deaths) {
        plan_.fate[u] = DD_FN_DROP;
        for (int side = 0; side < 2; side++) {
            int child = g_.child[side][u];
            if (child >= 0 && child != spared)
                parents_[child]--;
        }
    }
    plan_.fate[v] = c.target;
    if (spared >= 0) {
        parents_[spared] += parents_[v] - 1;
        enqueue(spared);
    }
    minterms_ = std::max(0.0, minterms_ - c.loss);
    nodes_ -= (long)c.deaths.size();
}

int replacer_t::run() {
    if (s_.bias && !biases_start())
        return 0;
    enqueue(0);
    while (!queue_.empty() && nodes_ > s_.threshold - 1) {
        int v = g_.top_down[queue_.top()];
        queue_.pop();
        if (plan_.fate[v] == DD_FN_DROP)
            continue; // died with a replacement above
        std::vector<candidate_t> passing;
        if (!consider(v, &passing))
            return 0;
        if (passing.empty()) {
            /* v stays: its children come to be considered */
            enqueue(g_.child[1][v]);
            enqueue(g_.child[0][v]);
            continue;
        }
        const candidate_t& best = passing.front();
        if (s_.bias && best.target >= 0 && !grow_bias(v, best.target))
            return 0;
        apply(v, best);
    }
    return 1;
}

dd_edge_t replace(dd_manager_t* m, dd_edge_t f, const settings_t& s) {
    if (dd_is_constant(f) || dd_dag_size(m, f) <= s.threshold)
        return dd_copy(m, f);
    dd_fn_graph_t g;
    dd_fn_graph_build(m, f, &g);
    replacer_t replacer(m, g, s);
    if (!replacer.run())
        return DD_NO_EDGE;
    return dd_fn_rebuild(m, g, replacer.plan());
}

} // namespace

dd_edge_t dd_under_approx(dd_manager_t* m, dd_edge_t f, int, int threshold, int safe,
                          double quality) {
    return replace(m, f, {threshold, quality, quality, safe != 0, false, DD_NO_EDGE});
}

dd_edge_t dd_over_approx(dd_manager_t* m, dd_edge_t f, int var_count, int threshold, int safe,
                         double quality) {
    return dd_complement_owned(dd_under_approx(m, dd_not(f), var_count, threshold, safe, quality));
}

dd_edge_t dd_remap_under_approx(dd_manager_t* m, dd_edge_t f, int, int threshold, double quality) {
    return replace(m, f, {threshold, quality, quality, true, true, DD_NO_EDGE});
}

dd_edge_t dd_remap_over_approx(dd_manager_t* m, dd_edge_t f, int var_count, int threshold,
                               double quality) {
    return dd_complement_owned(dd_remap_under_approx(m, dd_not(f), var_count, threshold, quality));
}

dd_edge_t dd_biased_under_approx(dd_manager_t* m, dd_edge_t f, dd_edge_t bias, int, int threshold,
                                 double quality1, double quality0) {
    return replace(m, f, {threshold, quality1, quality0, true, true, bias});
}

dd_edge_t dd_biased_over_approx(dd_manager_t* m, dd_edge_t f, dd_edge_t bias, int var_count,
                                int threshold, double quality1, double quality0) {
    return dd_complement_owned(
        dd_biased_under_approx(m, dd_not(f), bias, var_count, threshold, quality1, quality0));
}

dd_edge_t dd_subset_compress(dd_manager_t* m, dd_edge_t f, int var_count, int threshold) {
    if (dd_dag_size(m, f) <= threshold)
        return dd_copy(m, f);
    dd_edge_t short_paths = dd_subset_short_paths(m, f, var_count, threshold, 1);
    if (!short_paths)
        return DD_NO_EDGE;
    dd_edge_t r = dd_remap_under_approx(m, short_paths, var_count, 0, 1.0);
    return dd_consume2(m, r, short_paths, DD_NO_EDGE);
}

dd_edge_t dd_superset_compress(dd_manager_t* m, dd_edge_t f, int var_count, int threshold) {
    return dd_complement_owned(dd_subset_compress(m, dd_not(f), var_count, threshold));
}
