// Approximations and decompositions of the engine against truth tables on
// random functions under identity and shuffled orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "bdd_oracles.h"

namespace {

// The function nodes of f: the non-constant edges reached from it.
int function_nodes(dd_manager_t* m, dd_edge_t f) {
    // The set holds edges, so an edge and its complement count as two functions. The count can
    // therefore exceed the number of shared nodes.
    std::set<dd_edge_t> seen;
    std::function<void(dd_edge_t)> visit = [&](dd_edge_t e) {
        // The insertion doubles as the visited mark: a shared part is entered once, which keeps
        // the walk linear in the distinct edges instead of the paths.
        if (dd_is_constant(e) || !seen.insert(e).second)
            return;
        visit(dd_then(m, e));
        visit(dd_else(m, e));
    };
    visit(f);
    return (int)seen.size();
}

// Minterm fraction per function node, the constant counted.
double density(dd_manager_t* m, dd_edge_t f, int n) {
    double fraction = (double)tt_of(m, f, n).bits.count() / (1 << n);
    // Counting the constant keeps the divisor above zero. Constant true has density 1 / 1, and a
    // single variable 0.5 / 2 = 0.25.
    return fraction / (function_nodes(m, f) + 1);
}

// One random operand and the approximation's parameters.
struct Case {
    dd_manager_t* m;
    int n;
    dd_edge_t f;
    TruthTable tf;
    int threshold;
    // The node count of f. A threshold at or above it must return f itself.
    int size;
    dd_edge_t bias;
    TruthTable tb;
};

// A method in both directions: the subset form (direction 1) and the
// superset form (direction 0).
struct Method {
    const char* name;
    // The returned edge carries a reference that check() releases, so a run must not hand back a
    // borrowed one.
    std::function<dd_edge_t(const Case&, int direction)> run;
    bool hard_bound; // never above max(threshold, 1) nodes
};

// The names are more than labels: check() picks extra properties by comparing with "short paths"
// and "biased remapping" and by searching for "quality 1". Renaming an entry can silently drop its
// extra check.
const Method methods[] = {
    {"heavy branch",
     [](const Case& c, int d) {
         return d ? dd_subset_heavy_branch(c.m, c.f, c.n, c.threshold)
                  : dd_superset_heavy_branch(c.m, c.f, c.n, c.threshold);
     },
     true},
    {"short paths, hard limit",
     [](const Case& c, int d) {
         return d ? dd_subset_short_paths(c.m, c.f, c.n, c.threshold, 1)
                  : dd_superset_short_paths(c.m, c.f, c.n, c.threshold, 1);
     },
     true},
    {"short paths",
     [](const Case& c, int d) {
         return d ? dd_subset_short_paths(c.m, c.f, c.n, c.threshold, 0)
                  : dd_superset_short_paths(c.m, c.f, c.n, c.threshold, 0);
     },
     false},
    {"replacement, quality 0",
     [](const Case& c, int d) {
         return d ? dd_under_approx(c.m, c.f, c.n, c.threshold, 0, 0.0)
                  : dd_over_approx(c.m, c.f, c.n, c.threshold, 0, 0.0);
     },
     true},
    {"replacement, safe, quality 1",
     [](const Case& c, int d) {
         return d ? dd_under_approx(c.m, c.f, c.n, c.threshold, 1, 1.0)
                  : dd_over_approx(c.m, c.f, c.n, c.threshold, 1, 1.0);
     },
     false},
    {"remapping, quality 0",
     [](const Case& c, int d) {
         return d ? dd_remap_under_approx(c.m, c.f, c.n, c.threshold, 0.0)
                  : dd_remap_over_approx(c.m, c.f, c.n, c.threshold, 0.0);
     },
     true},
    {"remapping, quality 1",
     [](const Case& c, int d) {
         return d ? dd_remap_under_approx(c.m, c.f, c.n, c.threshold, 1.0)
                  : dd_remap_over_approx(c.m, c.f, c.n, c.threshold, 1.0);
     },
     false},
    {"biased remapping",
     [](const Case& c, int d) {
         return d ? dd_biased_under_approx(c.m, c.f, c.bias, c.n, c.threshold, 1e9, 0.0)
                  : dd_biased_over_approx(c.m, c.f, c.bias, c.n, c.threshold, 1e9, 0.0);
     },
     false},
    {"compression",
     [](const Case& c, int d) {
         return d ? dd_subset_compress(c.m, c.f, c.n, c.threshold)
                  : dd_superset_compress(c.m, c.f, c.n, c.threshold);
     },
     true},
};

// The paths of f to one with the fewest nodes, as cubes.
std::vector<TruthTable> shortest_paths(dd_manager_t* m, dd_edge_t f, int n) {
    std::vector<std::pair<int, TruthTable>> paths;
    dd_cube_gen_t* gen = dd_cube_gen_start(m, f);
    for (; dd_cube_gen_has_cube(gen); dd_cube_gen_next(gen)) {
        const int* cube = dd_cube_gen_cube(gen);
        TruthTable t = tt_const(n, true);
        int literals = 0;
        for (int i = 0; i < n; i++) {
            // The value 2 marks a variable the path does not test. It adds no literal, so the cube
            // stays free in it; 0 and 1 give the literal's phase.
            if (cube[i] == 2)
                continue;
            literals++;
            t = tt_and(t, cube[i] ? tt_var(n, i) : tt_not(tt_var(n, i)));
        }
        paths.push_back({literals, t});
    }
    dd_cube_gen_free(gen);
    std::vector<TruthTable> shortest;
    // A function that is constantly false has no paths, and the end iterator must not be
    // dereferenced, hence the separate case. All paths that tie for the fewest literals are kept.
    int fewest =
        paths.empty()
            ? 0
            : std::min_element(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
                  return a.first < b.first;
              })->first;
    for (auto& p : paths)
        if (p.first == fewest)
            shortest.push_back(p.second);
    return shortest;
}

// The properties of one result; r released.
Result check(const Case& c, const Method& method, int direction, dd_edge_t r) {
    if (!r)
        return fails("no result");
    TruthTable t = tt_of(c.m, r, c.n);
    int size = dd_dag_size(c.m, r);
    bool subset = direction == 1;
    Result ok = holds();
    // Containment is tested first and the rest is an else-if chain, so a result is reported for
    // the first property it breaks. A subset must imply f, and f must imply a superset.
    if (subset ? !tt_implies(t, c.tf) : !tt_implies(c.tf, t))
        ok = fails(subset ? "not a subset" : "not a superset");
    else if (c.threshold >= c.size && r != c.f)
        ok = fails("f not returned within the threshold");
    else if (method.hard_bound && size > std::max(c.threshold, 1))
        ok = fails("size " + std::to_string(size) + " above the threshold");
    else if (std::string(method.name) == "short paths" && subset) {
        // Without the hard limit each path of minimum length must survive in the subset, even at
        // threshold 0. This is why the method carries no hard bound.
        for (const TruthTable& path : shortest_paths(c.m, c.f, c.n))
            if (!tt_implies(path, t))
                ok = fails("a shortest path lost");
    } else if (std::string(method.name).find("quality 1") != std::string::npos) {
        /* the subset's density, or that of the superset's complement */
        dd_edge_t subset_of = subset ? r : dd_not(r), original = subset ? c.f : dd_not(c.f);
        // A superset is judged through its complement, which is a subset of f's complement. The
        // small factor absorbs rounding when both densities are equal, as when f itself comes
        // back.
        if (density(c.m, subset_of, c.n) < density(c.m, original, c.n) * (1 - 1e-9))
            ok = fails("density lowered");
    } else if (std::string(method.name) == "biased remapping") {
        /* nothing changes where the bias holds */
        if (!tt_implies(tt_and(c.tf, c.tb), t) || !tt_implies(tt_and(t, c.tb), c.tf))
            ok = fails("changed where the bias holds");
    }
    // The branches above fall through to this single release instead of returning early. The
    // complements taken there hold no references of their own.
    dd_deref(c.m, r);
    return ok;
}

TEST(BddApproximation, SubsetsAndSupersetsKeepTheirProperties) {
    std::mt19937 rng(4501);
    for (int n = 1; n <= 10; n++) {
        for (bool shuffled : {false, true}) {
            Case c;
            c.m = manager_with_order(rng, n, shuffled);
            c.n = n;
            for (int round = 0; round < 12; round++) {
                c.tf = tt_random(rng, n);
                c.tb = tt_random(rng, n);
                // The diagram and its table must describe the same function, since results are
                // read from the diagram and judged against the table.
                c.f = bdd_of(c.m, c.tf);
                c.bias = bdd_of(c.m, c.tb);
                c.size = dd_dag_size(c.m, c.f);
                /* thresholds below, at and above the size */
                for (int threshold : {0, 1, 2, (int)(rng() % (c.size + 1)), c.size, c.size + 3}) {
                    // Only the threshold changes here; f and the bias are reused for all methods.
                    // The 6 thresholds, 9 methods and 2 directions make 108 results per round.
                    c.threshold = threshold;
                    for (const Method& method : methods)
                        for (int direction : {1, 0})
                            EXPECT_TRUE(check(c, method, direction, method.run(c, direction)))
                                << method.name << (direction ? " subset" : " superset") << ", " << n
                                << " variables, " << (shuffled ? "shuffled" : "identity")
                                << ", round " << round << ", threshold " << threshold << " of "
                                << c.size;
                }
                // The operands are released only after all thresholds are done, because each
                // method borrows them.
                dd_deref(c.m, c.f);
                dd_deref(c.m, c.bias);
            }
            EXPECT_EQ(dd_debug_check(c.m), 0);
            EXPECT_EQ(leftover_after_collection(c.m), "") << n << " variables";
            dd_manager_free(c.m);
        }
    }
}

TEST(BddApproximation, HeavyBranchFallsToZeroOnALongCube) {
    /* every node of a cube has a single non-zero child: nothing to cut */
    dd_manager_t* m = dd_manager_new(6);
    int vars[] = {0, 1, 2, 3, 4, 5};
    dd_edge_t cube = dd_cube(m, vars, 6);
    // The cube has six variable nodes and the constant, seven in all, above the threshold of 4.
    // Since no branch can be dropped while keeping part of the function, the subset falls to zero,
    // and by duality the superset of the complement rises to one.
    EXPECT_EQ(dd_subset_heavy_branch(m, cube, 6, 4), DD_ZERO);
    EXPECT_EQ(dd_superset_heavy_branch(m, dd_not(cube), 6, 4), DD_ONE);
    dd_deref(m, cube);
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

// A decomposition method in both forms.
struct Decomposition {
    const char* name;
    // Writes its components into the caller's array, which needs room for two, and returns their
    // number. The conjunctive form's components give f by AND, the disjunctive form's by OR.
    int (*conjunctive)(dd_manager_t*, dd_edge_t, dd_edge_t*);
    int (*disjunctive)(dd_manager_t*, dd_edge_t, dd_edge_t*);
};

// The name "variable" also selects an extra check in check_decomposition, so it must stay in step
// with the comparison there.
const Decomposition decompositions[] = {
    {"variable", dd_var_conj_decomp, dd_var_disj_decomp},
    {"general", dd_gen_conj_decomp, dd_gen_disj_decomp},
    {"approximation", dd_approx_conj_decomp, dd_approx_disj_decomp},
    {"iterative", dd_iter_conj_decomp, dd_iter_disj_decomp},
};

// Components joined back (AND or OR), their count and sizes; released.
Result check_decomposition(dd_manager_t* m, int n, dd_edge_t f, const Decomposition& d,
                           bool conjunctive, int count, dd_edge_t* parts) {
    Result ok = holds();
    // The join starts from the neutral element, true for AND and false for OR, so that the first
    // component passes through unchanged.
    TruthTable joined = tt_const(n, conjunctive);
    for (int i = 0; i < count; i++)
        joined = conjunctive ? tt_and(joined, tt_of(m, parts[i], n))
                             : tt_or(joined, tt_of(m, parts[i], n));
    if (count < 1 || count > 2)
        ok = fails("count " + std::to_string(count));
    else if (joined != tt_of(m, f, n))
        ok = fails("components do not give f");
    else if (count == 1 && parts[0] != f)
        ok = fails("one component other than f");
    else if (count == 2 && (dd_dag_size(m, parts[0]) >= dd_dag_size(m, f) ||
                            dd_dag_size(m, parts[1]) >= dd_dag_size(m, f)))
        ok = fails("a component not smaller");
    else if (dd_is_constant(f) && count != 1)
        ok = fails("a constant split");
    else if (count == 2 && std::string(d.name) == "variable") {
        /* f OR v and f OR NOT v (AND, NOT v / v for the disjunctive form) */
        bool found = false;
        for (int v = 0; v < n; v++) {
            dd_edge_t x = dd_var(m, v);
            dd_edge_t a = conjunctive ? dd_or(m, f, x) : dd_and(m, f, x);
            dd_edge_t b = conjunctive ? dd_or(m, f, dd_not(x)) : dd_and(m, f, dd_not(x));
            // Edges can stand for functions here because all four belong to one manager, and the
            // pair may come in either order. For f = a AND b split on a, the conjunctive parts are
            // a and b OR NOT a, whose AND is f again.
            found |= (a == parts[0] && b == parts[1]) || (a == parts[1] && b == parts[0]);
            // The candidates are released for each variable, including the matching one. The
            // components in parts have references of their own and stay valid.
            for (dd_edge_t e : {x, a, b})
                dd_deref(m, e);
        }
        if (!found)
            ok = fails("not the pair of a variable");
    }
    for (int i = 0; i < count && i < 2; i++)
        dd_deref(m, parts[i]);
    return ok;
}

TEST(BddDecomposition, ComponentsGiveBackTheFunction) {
    std::mt19937 rng(4502);
    int split = 0;
    for (int n = 1; n <= 10; n++) {
        for (bool shuffled : {false, true}) {
            dd_manager_t* m = manager_with_order(rng, n, shuffled);
            for (int round = 0; round < 10; round++) {
                TruthTable tf = tt_random(rng, n);
                dd_edge_t f = bdd_of(m, tf);
                for (const Decomposition& d : decompositions)
                    for (bool conjunctive : {true, false}) {
                        // Left unset, since only the first count entries are filled. A result of
                        // one component leaves the second undefined.
                        dd_edge_t parts[2];
                        int count = (conjunctive ? d.conjunctive : d.disjunctive)(m, f, parts);
                        // The comparison adds 1 for each two-component result. A method that
                        // merely handed back f would satisfy the other checks, so this total shows
                        // that real splits took place.
                        split += count == 2;
                        EXPECT_TRUE(check_decomposition(m, n, f, d, conjunctive, count, parts))
                            << d.name << (conjunctive ? " conjunctive" : " disjunctive") << ", "
                            << n << " variables, " << (shuffled ? "shuffled" : "identity")
                            << ", round " << round;
                    }
                // All four methods in both forms borrow f, and a single component is f itself
                // under a further reference, so the test's own reference goes last.
                dd_deref(m, f);
            }
            EXPECT_EQ(leftover_after_collection(m), "") << n << " variables";
            dd_manager_free(m);
        }
    }
    EXPECT_GT(split, 100); // the two-component results are exercised
}

} // namespace
