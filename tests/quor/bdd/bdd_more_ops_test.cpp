// The engine's further operations against truth-table oracles on random
// functions under identity and shuffled orders, and their special cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "bdd/bdd_internal.h"
#include "bdd_oracles.h"

namespace {

// Random operands of one round and the checks' access to them.
struct Case {
    // Edges have meaning only within this manager, so a check must build and release all its edges
    // through it.
    dd_manager_t* m;
    int n;
    // Handed to the projection oracle, whose expected answer is worked out for the manager's
    // variable order.
    std::vector<int> level_of;
    // The test loop owns these references and releases them after the last check of the round. A
    // check may only borrow them, and must release just the edges it makes itself.
    dd_edge_t f, g, h;
    TruthTable tf, tg, th;
    std::vector<int> vars;   // a random subset
    std::vector<int> phases; // a random literal phase per variable
    // Shared with the test loop. A check that draws from it shifts the random numbers of the
    // checks and rounds that follow.
    std::mt19937* rng;

    TruthTable table(dd_edge_t e) const { return tt_of(m, e, n); }
    dd_edge_t edge(const TruthTable& t) const { return bdd_of(m, t); }
    // The cube of `vars` with `phases`.
    TruthTable cube_table() const {
        // Starting from true makes the cube of an empty `vars` the constant one. Phases are looked
        // up by variable number, not by position in `vars`.
        TruthTable c = tt_const(n, true);
        for (int v : vars)
            c = tt_and(c, phases[v] ? tt_var(n, v) : tt_not(tt_var(n, v)));
        return c;
    }
    int size(dd_edge_t e) const { return dd_dag_size(m, e); }
};

// Compares a result with the oracle and releases it.
Result same(const Case& c, dd_edge_t r, const TruthTable& expected) {
    // A missing result holds no reference, so it is reported before anything is read or released.
    if (r == DD_NO_EDGE)
        return fails("no result");
    // The table has to be read while the reference is still held. It is a copy, so the comparison
    // can follow the release.
    TruthTable got = c.table(r);
    dd_deref(c.m, r);
    return got == expected ? holds() : fails("wrong function");
}

// A positive cube edge of c.vars.
dd_edge_t positive_cube(const Case& c) { return dd_cube(c.m, c.vars.data(), (int)c.vars.size()); }

// One named property of the engine. The name is printed with the variable count, order and round
// when `run` reports a failure.
struct Check {
    const char* name;
    std::function<Result(Case&)> run;
};

const Check checks[] = {
    {"restrict agrees on the care set and never grows",
     [](Case& c) {
         dd_edge_t r = dd_restrict(c.m, c.f, c.g);
         // The result is free to differ from f where g is 0, so it is compared on g only and
         // cannot go through same().
         if (!tt_agree_on(c.table(r), c.tf, c.tg))
             return fails("disagrees");
         if (c.size(r) > c.size(c.f))
             return fails("larger");
         dd_deref(c.m, r);
         return holds();
     }},
    {"compaction agrees on the care set and never grows",
     [](Case& c) {
         dd_edge_t r = dd_li_compaction(c.m, c.f, c.g);
         if (!tt_agree_on(c.table(r), c.tf, c.tg))
             return fails("disagrees");
         if (c.size(r) > c.size(c.f))
             return fails("larger");
         dd_deref(c.m, r);
         return holds();
     }},
    {"squeeze stays within the interval and below both bounds",
     [](Case& c) {
         // Masking f with g and widening it with h gives l <= f <= u, so the interval holds at
         // least f and a result must exist.
         dd_edge_t l = dd_and(c.m, c.f, c.g), u = dd_or(c.m, c.f, c.h);
         dd_edge_t r = dd_squeeze(c.m, l, u);
         TruthTable t = c.table(r);
         // Both bounds must hold: l implies the result and the result implies u. Its size is
         // measured against the smaller of the two bounds.
         Result ok = !tt_implies(c.table(l), t) || !tt_implies(t, c.table(u)) ? fails("outside")
                     : c.size(r) > std::min(c.size(l), c.size(u))             ? fails("larger")
                                                                              : holds();
         // With f and g as raw bounds, the interval is empty exactly when f does not imply g. The
         // first test guards the call, so a real result, which would need releasing, is not
         // requested here.
         if (!tt_implies(c.tf, c.tg) && dd_squeeze(c.m, c.f, c.g) != DD_NO_EDGE)
             ok = fails("an empty interval gave a result");
         for (dd_edge_t e : {l, u, r})
             dd_deref(c.m, e);
         return ok;
     }},
    {"cube test",
     [](Case& c) {
         dd_edge_t cube = c.edge(c.cube_table());
         // A random f is seldom a cube for larger n, so a cube built on purpose covers the
         // positive answer. With no chosen variables it is the constant one, which must count as a
         // cube too.
         bool right = dd_is_cube(c.m, c.f) == tt_is_cube(c.tf) && dd_is_cube(c.m, cube) == 1;
         dd_deref(c.m, cube);
         return right ? holds() : fails("wrong answer");
     }},
    {"cofactor by a cube, none by a non-cube",
     [](Case& c) {
         // The oracle fixes the chosen variables one after another. With none chosen the expected
         // result is f itself.
         TruthTable expected = c.tf;
         for (int v : c.vars)
             expected = tt_cofactor(expected, v, c.phases[v]);
         dd_edge_t cube = c.edge(c.cube_table());
         dd_edge_t r = dd_cofactor(c.m, c.f, cube);
         dd_deref(c.m, cube);
         // g doubles as an invalid cube. It is tried only when its table is not a cube, since
         // otherwise a result would be right.
         if (!tt_is_cube(c.tg) && dd_cofactor(c.m, c.f, c.g) != DD_NO_EDGE)
             return fails("a non-cube gave a result");
         return same(c, r, expected);
     }},
    {"Boolean difference",
     [](Case& c) {
         // The subset may be empty. Variable 0 can stand in because n is at least 1.
         int v = c.vars.empty() ? 0 : c.vars[0];
         // The difference is true where flipping v changes f. For f = x0 AND x1 and v = 0 the
         // cofactors are x1 and 0, so the result is x1.
         return same(c, dd_boolean_diff(c.m, c.f, v),
                     tt_xor(tt_cofactor(c.tf, v, true), tt_cofactor(c.tf, v, false)));
     }},
    {"support cube",
     [](Case& c) {
         // The expected cube is the product of the variables f depends on, which is the constant
         // true when f is constant.
         TruthTable expected = tt_const(c.n, true);
         for (int i = 0; i < c.n; i++)
             if (tt_depends_on(c.tf, i))
                 expected = tt_and(expected, tt_var(c.n, i));
         return same(c, dd_support_cube(c.m, c.f), expected);
     }},
    {"essential cube",
     [](Case& c) { return same(c, dd_find_essential(c.m, c.f), tt_essential(c.tf)); }},
    {"vector compose",
     [](Case& c) {
         std::vector<TruthTable> tables;
         std::vector<dd_edge_t> functions;
         for (int i = 0; i < c.n; i++) {
             // The replacement depends on the index: g, NOT h, or the variable itself. With n = 4,
             // variables 0 and 3 both become g, 1 becomes NOT h and 2 stays. Entry i of both lists
             // belongs to variable i.
             tables.push_back(i % 3 == 0 ? c.tg : i % 3 == 1 ? tt_not(c.th) : tt_var(c.n, i));
             functions.push_back(c.edge(tables.back()));
         }
         dd_edge_t r = dd_vector_compose(c.m, c.f, functions.data());
         // The replacement functions are released before the result is read, so the result must
         // hold its nodes by its own reference.
         for (dd_edge_t e : functions)
             dd_deref(c.m, e);
         return same(c, r, tt_vector_compose(c.tf, tables));
     }},
    {"swap variables",
     [](Case& c) {
         std::vector<int> x, y, permutation(c.n);
         for (int i = 0; i < c.n; i++)
             permutation[i] = i;
         // Neighbours trade places. For n = 5, x = {1, 3}, y = {0, 2} and the permutation is {1,
         // 0, 3, 2, 4}; an odd last variable stays put, and n = 1 passes empty lists.
         for (int i = 0; i + 1 < c.n; i += 2) {
             x.push_back(i + 1);
             y.push_back(i);
             std::swap(permutation[i], permutation[i + 1]);
         }
         return same(c, dd_swap_variables(c.m, c.f, x.data(), y.data(), (int)x.size()),
                     tt_permute(c.tf, permutation));
     }},
    {"exclusive-or abstraction",
     [](Case& c) {
         dd_edge_t cube = positive_cube(c);
         // One operand is passed complemented, so the oracle complements its table as well. dd_not
         // yields no new reference to release.
         dd_edge_t r = dd_xor_exist(c.m, c.f, dd_not(c.g), cube);
         dd_deref(c.m, cube);
         return same(c, r, tt_exist(tt_xor(c.tf, tt_not(c.tg)), c.vars));
     }},
    {"clipped and-abstraction: exact when deep enough, else bounded",
     [](Case& c) {
         dd_edge_t cube = positive_cube(c);
         TruthTable exact = tt_exist(tt_and(c.tf, c.tg), c.vars);
         // A depth of n + 1 must leave nothing clipped, so this result is held to the exact
         // function at the end, where same() also releases it.
         dd_edge_t deep = dd_clipping_and_exist(c.m, c.f, c.g, cube, c.n + 1, 0);
         // Depths from 0 to n are drawn, so the clipping ranges from immediate to slight.
         int depth = (int)((*c.rng)() % (c.n + 1));
         dd_edge_t under = dd_clipping_and_exist(c.m, c.f, c.g, cube, depth, 0);
         dd_edge_t over = dd_clipping_and_exist(c.m, c.f, c.g, cube, depth, 1);
         dd_deref(c.m, cube);
         // The last argument picks the side: 0 must stay below the exact function and 1 above it.
         // Nothing is asked about how close either one comes.
         bool bounded = tt_implies(c.table(under), exact) && tt_implies(exact, c.table(over));
         dd_deref(c.m, under);
         dd_deref(c.m, over);
         if (!bounded)
             return fails("approximation on the wrong side");
         return same(c, deep, exact);
     }},
    {"implication unless",
     [](Case& c) {
         // f has to imply g only where h is 0, which is the same as f implying g OR h. An
         // assignment with f = 1, g = 0, h = 1 is therefore no counterexample.
         bool expected = tt_implies(c.tf, tt_or(c.tg, c.th));
         return dd_leq_unless(c.m, c.f, c.g, c.h) == (int)expected ? holds() : fails("wrong");
     }},
    {"unateness and dependence",
     [](Case& c) {
         for (int v = 0; v < c.n; v++) {
             // f rises in v when the cofactor at 0 implies the one at 1, and falls in the opposite
             // case. If f does not depend on v both hold, and both calls must return 1.
             TruthTable one = tt_cofactor(c.tf, v, true), zero = tt_cofactor(c.tf, v, false);
             if (dd_is_increasing(c.m, c.f, v) != (int)tt_implies(zero, one) ||
                 dd_is_decreasing(c.m, c.f, v) != (int)tt_implies(one, zero))
                 return fails("unateness of " + std::to_string(v));
             // v is dependent when no setting of the other variables allows both of its values.
             // For f = (x0 = x1) and v = 0 the cofactors are x1 and NOT x1, which never meet.
             if (dd_var_is_dependent(c.m, c.f, v) != (int)tt_and(one, zero).bits.none())
                 return fails("dependence of " + std::to_string(v));
         }
         return holds();
     }},
    {"correlation",
     [](Case& c) {
         // The share of assignments on which f and g agree. The table size is a power of two, at
         // most 128 here, so the quotient is exact and can be compared with ==.
         double expected = (double)tt_not(tt_xor(c.tf, c.tg)).bits.count() / c.tf.size();
         return dd_correlation(c.m, c.f, c.g) == expected ? holds() : fails("wrong fraction");
     }},
    {"sharing size",
     [](Case& c) {
         dd_edge_t pair[] = {c.f, c.g}, both_phases[] = {c.f, dd_not(c.f)};
         int shared = dd_sharing_size(c.m, pair, 2);
         // The pair needs at least the nodes of the larger function. The upper bound is one less
         // than the sum because the constant node is common to both.
         if (shared < std::max(c.size(c.f), c.size(c.g)) || shared > c.size(c.f) + c.size(c.g) - 1)
             return fails("shared size out of bounds");
         // A function and its complement are the same nodes reached by differently marked edges,
         // so passing both must not raise the count.
         return dd_sharing_size(c.m, both_phases, 2) == c.size(c.f) ? holds()
                                                                    : fails("complement counted");
     }},
    {"closest cube against brute force",
     [](Case& c) {
         /* f and g as they are, and pushed apart on the chosen variables */
         TruthTable apart = tt_const(c.n, true);
         // This cube has the opposite phase in each chosen variable. Confining f to one cube and g
         // to the other puts them at least as many variables apart as were chosen, while plain
         // random pairs mostly lie close together.
         for (int v : c.vars)
             apart = tt_and(apart, c.phases[v] ? tt_not(tt_var(c.n, v)) : tt_var(c.n, v));
         TruthTable pairs[][2] = {{c.tf, c.tg},
                                  {tt_and(c.tf, c.cube_table()), tt_and(c.tg, apart)}};
         for (const auto& pair : pairs) {
             dd_edge_t f = c.edge(pair[0]), g = c.edge(pair[1]);
             // Neither a distance nor INT_MAX, so a call that leaves the output unset is noticed.
             int distance = -2;
             dd_edge_t r = dd_closest_cube(c.m, f, g, &distance);
             dd_deref(c.m, f);
             dd_deref(c.m, g);
             int expected = tt_min_distance(pair[0], pair[1]);
             TruthTable cube = c.table(r);
             dd_deref(c.m, r);
             // A negative oracle value means that one of the functions is zero. The engine reports
             // this as INT_MAX together with the zero function.
             if (expected < 0) {
                 if (distance != INT_MAX || cube.bits.any())
                     return fails("no pair");
                 continue;
             }
             if (distance != expected)
                 return fails("distance");
             if (!tt_is_cube(cube) || !tt_implies(cube, pair[0]))
                 return fails("not a cube of f");
             /* every minterm of the cube lies at that distance */
             for (int a = 0; a < cube.size(); a++) {
                 if (!cube.bits[a])
                     continue;
                 int nearest = INT_MAX;
                 // The bits of a ^ b mark the variables in which two assignments differ, so their
                 // count is the distance: 0101 and 0110 give 0011, which is 2.
                 for (int b = 0; b < pair[1].size(); b++)
                     if (pair[1].bits[b])
                         nearest = std::min(nearest, __builtin_popcount(a ^ b));
                 if (nearest != expected)
                     return fails("a minterm of the cube is farther");
             }
         }
         return holds();
     }},
    {"shortest path against brute force",
     [](Case& c) {
         // The support array starts at 7 because only 0 and 1 are valid answers, which exposes an
         // entry that was not written.
         std::vector<int> weights(c.n), support(c.n, 7);
         for (int& w : weights)
             w = (int)((*c.rng)() % 5);
         int length = -2;
         dd_edge_t r = dd_shortest_path(c.m, c.f, weights.data(), support.data(), &length);
         long expected = tt_min_weight(c.tf, weights);
         // With no satisfying assignment the call must still give an edge, DD_ZERO, and INT_MAX as
         // the length.
         if (expected < 0)
             return length == INT_MAX && r == DD_ZERO ? holds() : fails("no path");
         TruthTable cube = c.table(r);
         long cost = 0;
         for (int i = 0; i < c.n; i++) {
             // A variable occurs in the cube if the cube forces it to one value. Only positive
             // literals cost anything: with weights {3, 0, 4}, x0 AND NOT x2 costs 3.
             bool positive = tt_implies(cube, tt_var(c.n, i));
             bool in_cube = positive || tt_implies(cube, tt_not(tt_var(c.n, i)));
             if (support[i] != (int)in_cube)
                 return fails("support");
             if (positive)
                 cost += weights[i];
         }
         dd_deref(c.m, r);
         // The reported length and the cost recomputed from the returned cube are checked
         // separately, so a right number with a wrong path still fails.
         if (length != expected || cost != expected)
             return fails("length");
         return tt_is_cube(cube) && tt_implies(cube, c.tf) ? holds() : fails("not a path of f");
     }},
    {"compatible projection against brute force",
     [](Case& c) {
         dd_edge_t cube = c.edge(c.cube_table());
         dd_edge_t r = dd_cprojection(c.m, c.f, cube);
         dd_deref(c.m, cube);
         std::vector<int> reference;
         // The oracle wants phases by position, so reference[k] goes with vars[k], unlike
         // `phases`, which is indexed by variable.
         for (int v : c.vars)
             reference.push_back(c.phases[v]);
         if (!tt_is_cube(c.tg) && dd_cprojection(c.m, c.f, c.g) != DD_NO_EDGE)
             return fails("a non-cube gave a result");
         return same(c, r, tt_cprojection(c.tf, c.vars, reference, c.level_of));
     }},
    {"picking cubes and minterms",
     [](Case& c) {
         // One entry per variable: 0 and 1 are literals and 2 means the variable is left free.
         std::vector<char> cube(c.n);
         if (dd_pick_one_cube(c.m, c.f, cube.data()) != (int)c.tf.bits.any())
             return fails("pick_one_cube result");
         TruthTable picked = tt_const(c.n, true);
         for (int i = 0; i < c.n; i++)
             if (cube[i] != 2)
                 picked = tt_and(picked, cube[i] ? tt_var(c.n, i) : tt_not(tt_var(c.n, i)));
         if (c.tf.bits.any() && !tt_implies(picked, c.tf))
             return fails("cube outside f");
         // Passing the full variable list makes a picked minterm fix each variable, so its table
         // must have exactly one bit set.
         std::vector<int> all(c.n);
         for (int i = 0; i < c.n; i++)
             all[i] = i;
         dd_edge_t minterm = dd_pick_one_minterm(c.m, c.f, all.data(), c.n);
         // A zero f has no minterm to give. Returning here also keeps `count` below at 1 or more,
         // which the modulo needs.
         if (!c.tf.bits.any())
             return minterm == DD_NO_EDGE ? holds() : fails("minterm of zero");
         TruthTable m1 = c.table(minterm);
         dd_deref(c.m, minterm);
         if (m1.bits.count() != 1 || !tt_implies(m1, c.tf))
             return fails("not a minterm of f");
         int count = (int)c.tf.bits.count();
         // k lies between 1 and the number of minterms, so the request for k can be met.
         int k = 1 + (int)((*c.rng)() % count);
         // One spare slot, because the next call asks for one minterm more than f has and has to
         // be refused.
         std::vector<dd_edge_t> minterms(count + 1);
         if (dd_pick_minterms(c.m, c.f, all.data(), c.n, count + 1, minterms.data()))
             return fails("more minterms than f has");
         if (!dd_pick_minterms(c.m, c.f, all.data(), c.n, k, minterms.data()))
             return fails("no minterms");
         TruthTable seen = tt_const(c.n, false);
         for (int i = 0; i < k; i++) {
             TruthTable t = c.table(minterms[i]);
             dd_deref(c.m, minterms[i]);
             // Each table holds a single minterm, so implying the union of the earlier ones means
             // it is a repeat.
             if (t.bits.count() != 1 || !tt_implies(t, c.tf) || tt_implies(t, seen))
                 return fails("not distinct minterms of f");
             seen = tt_or(seen, t);
         }
         return holds();
     }},
    {"subsets by mask and by minterm count",
     [](Case& c) {
         std::vector<int> all(c.n);
         for (int i = 0; i < c.n; i++)
             all[i] = i;
         dd_edge_t r =
             dd_subset_with_mask_vars(c.m, c.f, all.data(), c.n, c.vars.data(), (int)c.vars.size());
         TruthTable subset = c.table(r);
         dd_deref(c.m, r);
         // The subset may be empty only if f is. An empty subset implies any literal, so the loop
         // over the mask variables then passes.
         if (!tt_implies(subset, c.tf) || subset.bits.any() != c.tf.bits.any())
             return fails("mask subset");
         /* the mask variables take one value throughout the subset */
         for (int v : c.vars)
             if (!tt_implies(subset, tt_var(c.n, v)) && !tt_implies(subset, tt_not(tt_var(c.n, v))))
                 return fails("mask variable free");
         double count = (double)c.tf.bits.count();
         // Between 0 and 99 percent of f's minterms, rounded down to a whole number so that an
         // exact count can be demanded: 10 minterms at 37 percent give 3. Zero is possible and
         // asks for the empty set.
         double wanted = std::floor(count * ((*c.rng)() % 100) / 100.0);
         dd_edge_t split = dd_split_set(c.m, c.f, all.data(), c.n, wanted);
         TruthTable part = c.table(split);
         dd_deref(c.m, split);
         if (!tt_implies(part, c.tf) || (double)part.bits.count() != wanted)
             return fails("split set");
         return dd_split_set(c.m, c.f, all.data(), c.n, count + 1) == DD_NO_EDGE
                    ? holds()
                    : fails("split beyond the count");
     }},
    {"minterm fractions of the positive cofactors",
     [](Case& c) {
         // One fraction per variable, plus a last entry for the fraction of f as a whole.
         std::vector<double> fractions(c.n + 1);
         if (!dd_cof_minterm(c.m, c.f, fractions.data()))
             return fails("no result");
         for (int i = 0; i < c.n; i++)
             if (fractions[i] != tt_positive_fraction(c.tf, i))
                 return fails("variable fraction");
         return fractions[c.n] == (double)c.tf.bits.count() / c.tf.size() ? holds()
                                                                          : fails("fraction");
     }},
};

TEST(BddMoreOperations, AgreeWithOraclesOnRandomFunctions) {
    // A fixed seed repeats the same sequence of draws from run to run, so the round named in a
    // failure can be reached again.
    std::mt19937 rng(4401);
    for (int n = 1; n <= 7; n++) {
        for (bool shuffled : {false, true}) {
            Case c;
            c.m = manager_with_order(rng, n, shuffled);
            c.n = n;
            // Read once per manager, so the checks rely on the variable order staying as it is
            // through all the rounds.
            c.level_of = levels_of(c.m);
            c.rng = &rng;
            for (int round = 0; round < 25; round++) {
                c.tf = tt_random(rng, n);
                c.tg = tt_random(rng, n);
                c.th = tt_random(rng, n);
                c.f = c.edge(c.tf);
                c.g = c.edge(c.tg);
                c.h = c.edge(c.th);
                c.vars.clear();
                c.phases.assign(n, 0);
                for (int i = 0; i < n; i++) {
                    // Each variable is chosen with a chance of one in three. The list comes out
                    // ascending and without repeats, and may be empty.
                    if (rng() % 3 == 0)
                        c.vars.push_back(i);
                    c.phases[i] = rng() & 1;
                }
                // The checks share f, g and h, so each one must leave them usable for the next.
                // EXPECT_TRUE lets the others run after a failure.
                for (const Check& check : checks)
                    EXPECT_TRUE(check.run(c))
                        << check.name << ", " << n << " variables, "
                        << (shuffled ? "shuffled" : "identity") << " order, round " << round;
                for (dd_edge_t e : {c.f, c.g, c.h})
                    dd_deref(c.m, e);
            }
            EXPECT_EQ(dd_debug_check(c.m), 0);
            // Runs after the round's operands are released, so a reference that a check failed to
            // give back shows up here.
            EXPECT_EQ(leftover_after_collection(c.m), "") << n << " variables";
            dd_manager_free(c.m);
        }
    }
}

// Bit vectors x = 0..2, y = 3..5, z = 6..8, bit 0 the most significant.
unsigned number(unsigned assignment, const int* vector) {
    unsigned value = 0;
    // Earlier entries weigh more. For y = {3, 4, 5}, an assignment with bits 3 and 5 set reads as
    // 1, 0, 1, which is 5.
    for (int i = 0; i < 3; i++)
        value = value * 2 + ((assignment >> vector[i]) & 1);
    return value;
}

TEST(BddMoreOperations, RelationsOfBitVectorsAndPrioritySelection) {
    const int x[] = {0, 1, 2}, y[] = {3, 4, 5}, z[] = {6, 7, 8};
    std::mt19937 rng(4402);
    for (bool shuffled : {false, true}) {
        dd_manager_t* m = manager_with_order(rng, 9, shuffled);
        // The distance is the XOR read as a number, so a difference in a leading bit outweighs all
        // later ones: 3 and 5 are 6 apart.
        auto distance = [&](unsigned a, const int* v) { return number(a, x) ^ number(a, v); };
        struct {
            const char* name;
            dd_edge_t result;
            std::function<bool(unsigned)> holds;
        } cases[] = {
            {"x = y", dd_xeqy(m, 3, x, y),
             [&](unsigned a) { return number(a, x) == number(a, y); }},
            {"x > y", dd_xgty(m, 3, x, y), [&](unsigned a) { return number(a, x) > number(a, y); }},
            {"d(x,y) > d(x,z)", dd_dxygtdxz(m, 3, x, y, z),
             [&](unsigned a) { return distance(a, y) > distance(a, z); }},
        };
        for (auto& c : cases) {
            EXPECT_EQ(tt_of(m, c.result, 9), tt_from(9, c.holds)) << c.name;
            dd_deref(m, c.result);
        }
        /* of the y related to each x, the one nearest x */
        for (int trial = 0; trial < 10; trial++) {
            TruthTable r = tt_random(rng, 6);
            // The random relation covers x and y only. Masking with 63 drops the z bits, so it
            // holds alike for all values of z.
            TruthTable r9 = tt_from(9, [&](unsigned a) { return (bool)r.bits[a & 63]; });
            dd_edge_t relation = bdd_of(m, r9);
            // True when y is farther from x than z is, so as a priority it favours z over y.
            dd_edge_t pi = dd_dxygtdxz(m, 3, x, y, z);
            dd_edge_t chosen = dd_priority_select(m, relation, x, y, z, pi, 3);
            TruthTable expected = tt_from(9, [&](unsigned a) {
                if (!r9.bits[a])
                    return false;
                for (unsigned other = 0; other < 8; other++) {
                    // Octal 070 covers bits 3 to 5, the y variables. `other` is written back most
                    // significant bit first: 6, or 110, sets variables 3 and 4.
                    unsigned b = (a & ~070u) | (((other >> 2) & 1) << 3) |
                                 (((other >> 1) & 1) << 4) | ((other & 1) << 5);
                    // For a fixed x, different y have different XOR distances, so there are no
                    // ties and one y remains for each x that has any.
                    if (r9.bits[b] && distance(b, y) < distance(a, y))
                        return false;
                }
                return true;
            });
            EXPECT_EQ(tt_of(m, chosen, 9), expected) << "trial " << trial;
            for (dd_edge_t e : {relation, pi, chosen})
                dd_deref(m, e);
        }
        EXPECT_EQ(leftover_after_collection(m), "");
        dd_manager_free(m);
    }
}

TEST(BddMoreOperations, NodesAreMadeOnlyAboveTheirChildren) {
    dd_manager_t* m = dd_manager_new(3);
    dd_edge_t x1 = dd_var(m, 1), x2 = dd_var(m, 2);
    // The then child is a complemented edge, so this also covers how a node with such a child is
    // represented.
    dd_edge_t node = dd_unique_node(m, 0, dd_not(x1), x2);
    EXPECT_EQ(tt_of(m, node, 3), tt_ite(tt_var(3, 0), tt_not(tt_var(3, 1)), tt_var(3, 2)));
    EXPECT_EQ(dd_unique_node(m, 1, x1, x2), DD_NO_EDGE);     // a child on its own level
    EXPECT_EQ(dd_unique_node(m, 2, x1, DD_ONE), DD_NO_EDGE); // a child above
    // A manager of three variables has indices 0 to 2, so index 3 must be refused.
    EXPECT_EQ(dd_unique_node(m, 3, DD_ONE, DD_ZERO), DD_NO_EDGE);
    // Equal children need no node, so the child itself comes back. It carries a reference of its
    // own, which is why `same` is released as well as x2.
    dd_edge_t same = dd_unique_node(m, 0, x2, x2);
    EXPECT_EQ(same, x2);
    for (dd_edge_t e : {x1, x2, node, same})
        dd_deref(m, e);
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

TEST(BddMoreOperations, PrintsNodesChildrenFirst) {
    dd_manager_t* m = dd_manager_new(3);
    dd_edge_t x0 = dd_var(m, 0), x1 = dd_var(m, 1);
    dd_edge_t f = dd_and(m, x0, dd_not(x1)); // the complement of (x0 ? x1 : 1)
    char* text = nullptr;
    size_t length = 0;
    FILE* out = open_memstream(&text, &length);
    dd_print(m, f, out);
    dd_print(m, DD_ZERO, out);
    // The stream's buffer pointer and length are only dependable after a flush or close, so the
    // text is compared after this. The buffer then belongs to the caller and is freed below.
    fclose(out);
    // Node 5 is x0 ? x1 : 1 and the ! on the root complements it: x0 = 1, x1 = 0 gives 0 and so 1.
    // Node numbers are part of the text, so building other nodes first can change it.
    EXPECT_STREQ(text, "1: constant 1\n"
                       "3: index 1, then 1, else !1\n"
                       "5: index 0, then 3, else 1\n"
                       "root !5\n"
                       "1: constant 1\n"
                       "root !1\n");
    free(text);
    for (dd_edge_t e : {x0, x1, f})
        dd_deref(m, e);
    dd_manager_free(m);
}

TEST(BddMoreOperations, DebugCheckFindsABrokenNode) {
    dd_manager_t* m = dd_manager_new(3);
    dd_edge_t x0 = dd_var(m, 0), x1 = dd_var(m, 1);
    dd_edge_t f = dd_or(m, x0, x1);
    EXPECT_EQ(dd_debug_check(m), 0);
    dd_node_t* n = dd_node(m, f);
    uint32_t then_edge = n->then_edge;
    // Giving the node two equal children breaks the rule that a node must test something that
    // matters.
    n->then_edge = n->else_edge;
    testing::internal::CaptureStderr();
    EXPECT_EQ(dd_debug_check(m), 1);
    // The lowest bit of an edge is the complement mark, so shifting it out leaves the node number
    // that the message names.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "BDD manager fault at node " + std::to_string(f >> 1) + ": redundant node\n");
    // The saved child is put back before anything is released, so the manager is whole again when
    // the references are dropped.
    n->then_edge = then_edge;
    EXPECT_EQ(dd_debug_check(m), 0);
    for (dd_edge_t e : {x0, x1, f})
        dd_deref(m, e);
    dd_manager_free(m);
}

// Collections seen by the hook: (manager, after) per call.
std::vector<std::pair<dd_manager_t*, int>> collections_seen;

TEST(BddMoreOperations, CollectionsRunHooksAndCanBeTurnedOff) {
    std::mt19937 rng(4403);
    dd_manager_t* m = dd_manager_new(9);
    // The lambda captures nothing and records into the vector above, which outlives the test body.
    dd_set_collection_hook(m, [](dd_manager_t* manager, int after) {
        collections_seen.push_back({manager, after});
    });
    dd_collect_garbage(m);
    // One collection calls the hook twice, with 0 before the work and 1 after it.
    EXPECT_EQ(collections_seen, (std::vector<std::pair<dd_manager_t*, int>>{{m, 0}, {m, 1}}));
    auto churn = [&] {
        // Each function is released at once, so the loop leaves a steady supply of dead nodes.
        for (int i = 0; i < 300; i++) {
            dd_edge_t f = bdd_of(m, tt_random(rng, 9));
            dd_deref(m, f);
        }
    };
    /* with storage capped, garbage is collected */
    m->node_limit = m->node_capacity;
    churn();
    long collected = dd_collection_count(m);
    // The explicit call above accounts for one collection, so more than one shows that churn() set
    // off others.
    EXPECT_GT(collected, 1);
    EXPECT_EQ((long)collections_seen.size(), 2 * collected);
    /* with collection off, storage grows instead */
    m->node_limit = DD_MAX_NODES;
    dd_set_garbage_collection(m, 0);
    EXPECT_EQ(dd_garbage_collection_enabled(m), 0);
    churn();
    EXPECT_EQ(dd_collection_count(m), collected);
    // The released nodes are still waiting as dead, since nothing has collected them.
    EXPECT_GT(m->dead, 0u);
    dd_set_garbage_collection(m, 1);
    // The hook is removed before the final collection so that it adds nothing more to the vector.
    dd_set_collection_hook(m, nullptr);
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

} // namespace
