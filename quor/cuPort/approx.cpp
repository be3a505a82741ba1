// Approximations of functions: subsets (direction 1) and supersets
// (direction 0) by the engine's methods.
#include "cuPort/cuPort_internal.h"

namespace {

// Puts six approximation methods behind one frame: each entry point gives approximation a superset
// call and a subset call, and the direction decides which of the two runs. The chosen engine
// function works on f's edge in f's manager, and its result becomes a new handle while f stays
// with the caller. The lambdas capture the parameters by reference, which holds because they run
// before the entry point returns.
const int OVER = 0;
const int UNDER = 1;

// The handle of the method's result in the direction asked for; NULL for
// any other direction.
template <typename Over, typename Under>
bdd_t* approximation(bdd_t* f, int direction, Over over, Under under) {
    // Tested before the engine is called, so a direction of 2 does no work. Since a failed engine
    // call also gives NULL, callers cannot tell the two cases apart from the result.
    if (direction != OVER && direction != UNDER)
        return nullptr;
    dd_edge_t e = bdd_edge(f);
    // Only the selected lambda is evaluated; the other approximation is never computed.
    return bdd_handle(f->mgr, direction == OVER ? over(f->mgr, e) : under(f->mgr, e));
}

} // namespace

bdd_t* bdd_approx_hb(bdd_t* f, int approx_dir, int num_vars, int threshold) {
    return approximation(
        f, approx_dir,
        [&](dd_manager_t* m, dd_edge_t e) {
            return dd_superset_heavy_branch(m, e, num_vars, threshold);
        },
        [&](dd_manager_t* m, dd_edge_t e) {
            return dd_subset_heavy_branch(m, e, num_vars, threshold);
        });
}

bdd_t* bdd_approx_sp(bdd_t* f, int approx_dir, int num_vars, int threshold, int hard_limit) {
    return approximation(
        f, approx_dir,
        [&](dd_manager_t* m, dd_edge_t e) {
            return dd_superset_short_paths(m, e, num_vars, threshold, hard_limit);
        },
        [&](dd_manager_t* m, dd_edge_t e) {
            return dd_subset_short_paths(m, e, num_vars, threshold, hard_limit);
        });
}

bdd_t* bdd_approx_ua(bdd_t* f, int approx_dir, int num_vars, int threshold, int safe,
                     double quality) {
    return approximation(
        f, approx_dir,
        [&](dd_manager_t* m, dd_edge_t e) {
            return dd_over_approx(m, e, num_vars, threshold, safe, quality);
        },
        [&](dd_manager_t* m, dd_edge_t e) {
            return dd_under_approx(m, e, num_vars, threshold, safe, quality);
        });
}

bdd_t* bdd_approx_remap_ua(bdd_t* f, int approx_dir, int num_vars, int threshold, double quality) {
    return approximation(
        f, approx_dir,
        [&](dd_manager_t* m, dd_edge_t e) {
            return dd_remap_over_approx(m, e, num_vars, threshold, quality);
        },
        [&](dd_manager_t* m, dd_edge_t e) {
            return dd_remap_under_approx(m, e, num_vars, threshold, quality);
        });
}

bdd_t* bdd_approx_biased_rua(bdd_t* f, int approx_dir, bdd_t* bias, int num_vars, int threshold,
                             double quality1, double quality0) {
    // The bias is read before the direction is checked, so it must be a live handle even when the
    // direction is one that yields NULL. It must also belong to f's manager, the only manager
    // passed to the engine.
    dd_edge_t b = bdd_edge(bias);
    return approximation(
        f, approx_dir,
        [&](dd_manager_t* m, dd_edge_t e) {
            // The two qualities keep the entry point's order, quality1 before quality0. Both are
            // doubles, so the compiler would not notice an exchange.
            return dd_biased_over_approx(m, e, b, num_vars, threshold, quality1, quality0);
        },
        [&](dd_manager_t* m, dd_edge_t e) {
            return dd_biased_under_approx(m, e, b, num_vars, threshold, quality1, quality0);
        });
}

bdd_t* bdd_approx_compress(bdd_t* f, int approx_dir, int num_vars, int threshold) {
    return approximation(
        f, approx_dir,
        [&](dd_manager_t* m, dd_edge_t e) {
            return dd_superset_compress(m, e, num_vars, threshold);
        },
        [&](dd_manager_t* m, dd_edge_t e) {
            return dd_subset_compress(m, e, num_vars, threshold);
        });
}
