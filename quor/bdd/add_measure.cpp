// Measures of ADDs: the largest terminal, thresholds into BDDs, round-off
// of terminals and the distance of two ADDs in the supremum norm.
#include <cmath>
#include <cstdio>
#include <functional>

#include "bdd/step_support.h"

namespace {

// Reads or rewrites the terminal values of ADDs. Thresholds and rounding hand a function of one
// terminal to the shared terminal mapping, which rebuilds the diagram above it. The maximum is a
// scan over the collected nodes, and the distance test walks two diagrams in step, stopping at the
// first pair of terminals too far apart.
dd_edge_t threshold(dd_manager_t* m, dd_edge_t f, const std::function<bool(double)>& holds) {
    return dd_map_terminals(
        m, f, [&](dd_edge_t t) { return holds(dd_add_value(m, t)) ? DD_ONE : DD_ZERO; });
}

// 1 when the pair is within the tolerance everywhere; the first pair of
// terminals found apart is printed when asked.
int within(dd_manager_t* m, dd_edge_t f, dd_edge_t g, double tolerance, int print,
           dd_value_memo_t<char>* seen) {
    // Equal values share one terminal, so two infinities end here; their difference below would be
    // NaN and fail the comparison.
    if (f == g)
        return 1;
    if (dd_is_terminal(m, f) && dd_is_terminal(m, g)) {
        double a = dd_add_value(m, f), b = dd_add_value(m, g);
        if (std::fabs(a - b) <= tolerance)
            return 1;
        if (print > 0)
            printf("Offending nodes: %g %g\n", a, b);
        return 0;
    }
    dd_memo_key_t key = {f, g, 0, 0};
    if (seen->count(key))
        return 1;
    int top = dd_top_level(m, {f, g});
    dd_edge_t ft, fe, gt, ge;
    dd_branches(m, f, top, &ft, &fe);
    dd_branches(m, g, top, &gt, &ge);
    if (!within(m, ft, gt, tolerance, print, seen) || !within(m, fe, ge, tolerance, print, seen))
        return 0;
    // Only pairs that passed are recorded. A failure unwinds the whole recursion at once, so a
    // failed pair is not met again in this call.
    seen->emplace(key, 1);
    return 1;
}

} // namespace

dd_edge_t dd_add_find_max(dd_manager_t* m, dd_edge_t f) {
    uint32_t* order;
    int count = dd_collect_nodes(m, f, &order);
    // Node 0 is no node, so 0 can mean that no terminal has been seen yet.
    uint32_t best = 0;
    for (int i = 0; i < count; i++)
        if (dd_is_terminal(m, order[i] << 1) &&
            (!best || dd_add_value(m, order[i] << 1) > dd_add_value(m, best << 1)))
            best = order[i];
    dd_free(order);
    return dd_copy(m, best << 1);
}

dd_edge_t dd_add_bdd_threshold(dd_manager_t* m, dd_edge_t f, double value) {
    return threshold(m, f, [value](double v) { return v >= value; });
}

dd_edge_t dd_add_bdd_strict_threshold(dd_manager_t* m, dd_edge_t f, double value) {
    return threshold(m, f, [value](double v) { return v > value; });
}

dd_edge_t dd_add_roundoff(dd_manager_t* m, dd_edge_t f, int places) {
    // With places 2, 3.14159 becomes floor(314.659) / 100 = 3.14. Halves go up for negative values
    // too: -2.5 with places 0 gives -2. Terminals that round alike merge into one.
    double scale = std::pow(10.0, places);
    return dd_map_terminals(m, f, [&](dd_edge_t t) {
        return dd_add_const(m, std::floor(dd_add_value(m, t) * scale + 0.5) / scale);
    });
}

int dd_equal_sup_norm(dd_manager_t* m, dd_edge_t f, dd_edge_t g, double tolerance, int print) {
    dd_value_memo_t<char> seen;
    return within(m, f, g, tolerance, print, &seen);
}
