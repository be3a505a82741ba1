// Approximations and decompositions through the BDD interface: the
// direction and type codes, the properties of the results on random
// functions of up to 10 variables under creation-order and shuffled
// orders, and the handles and vectors handed out.
#include <algorithm>
#include <functional>

#include "cuPort_test_support.h"
#include "util/util.h"

namespace {

// One operand of a round: f, a bias b, a threshold.
struct Operand {
    bdd_manager_t* mgr;
    int n;
    // Both handles are made anew in each round from tf and tb and freed at its end; mgr and n stay
    // for all rounds of one manager.
    bdd_t *f, *b;
    TruthTable tf, tb;
    // Drawn from 0 to size of f plus 1. For a size of 5 that is 0 to 6, so limits below, at and
    // above the size of f all occur.
    int threshold;
};

// An approximation row: its call, and whether its size is bounded.
struct Row {
    const char* name;
    std::function<bdd_t*(const Operand&, int direction)> call;
    // When true, each result must have at most max(threshold, 1) nodes. Rows with false are held
    // to the containment checks and to the rule for a threshold that f already meets.
    bool hard_bound;
};

// Each lambda fixes the extra arguments of its function, so that the test can call all rows with
// just an operand and a direction. Direction 1 asks for a subset of f, direction 0 for a superset.
const Row rows[] = {
    {"bdd_approx_hb",
     [](const Operand& o, int d) { return bdd_approx_hb(o.f, d, o.n, o.threshold); }, true},
    {"bdd_approx_sp with the hard limit",
     [](const Operand& o, int d) { return bdd_approx_sp(o.f, d, o.n, o.threshold, 1); }, true},
    {"bdd_approx_sp",
     [](const Operand& o, int d) { return bdd_approx_sp(o.f, d, o.n, o.threshold, 0); }, false},
    {"bdd_approx_ua",
     [](const Operand& o, int d) { return bdd_approx_ua(o.f, d, o.n, o.threshold, 1, 0.0); }, true},
    {"bdd_approx_remap_ua",
     [](const Operand& o, int d) { return bdd_approx_remap_ua(o.f, d, o.n, o.threshold, 0.0); },
     true},
    {"bdd_approx_biased_rua",
     [](const Operand& o, int d) {
         return bdd_approx_biased_rua(o.f, d, o.b, o.n, o.threshold, 1e9, 0.0);
     },
     false},
    {"bdd_approx_compress",
     [](const Operand& o, int d) { return bdd_approx_compress(o.f, d, o.n, o.threshold); }, true},
};

// The truth table of f is the oracle. A row need not return one particular function: the test
// checks containment, size and the cases where f must come back unchanged, so it holds for
// whichever approximation is chosen.
TEST(BddInterfaceApproximation, DirectionsGiveSubsetsAndSupersets) {
    std::mt19937 rng(4510);
    for (int n : {2, 5, 8, 10})
        for (bool shuffled : {false, true}) {
            Operand o;
            o.mgr = shuffled ? shuffled_manager(rng, n) : bdd_start(n);
            o.n = n;
            for (int round = 0; round < 8; round++) {
                o.tf = tt_random(rng, n);
                o.tb = tt_random(rng, n);
                o.f = handle_of(o.mgr, o.tf);
                o.b = handle_of(o.mgr, o.tb);
                int size = bdd_size(o.f);
                o.threshold = (int)(rng() % (size + 2));
                for (const Row& row : rows) {
                    std::string where = std::string(row.name) + ", " + std::to_string(n) +
                                        " variables, round " + std::to_string(round);
                    // A direction other than 0 and 1 must give NULL, so there is no handle to free
                    // here.
                    for (int bad : {-1, 2, 3})
                        EXPECT_EQ(row.call(o, bad), nullptr) << where << ", direction " << bad;
                    bdd_t* under = row.call(o, 1);
                    bdd_t* over = row.call(o, 0);
                    // An assertion and not an expectation, because the lines below read both
                    // handles and could not go on with NULL.
                    ASSERT_TRUE(under && over) << where;
                    TruthTable tu = table_of(under, n), tov = table_of(over, n);
                    EXPECT_TRUE(tt_implies(tu, o.tf)) << where << ": not a subset";
                    EXPECT_TRUE(tt_implies(o.tf, tov)) << where << ": not a superset";
                    if (row.hard_bound) {
                        // The limit is raised to 1 because a constant still counts one node. A
                        // threshold of 0 therefore allows a constant result and nothing larger.
                        EXPECT_LE(std::max(bdd_size(under), bdd_size(over)),
                                  std::max(o.threshold, 1))
                            << where;
                    }
                    if (o.threshold >= size) {
                        // f itself already meets the limit, so both directions must return f
                        // unchanged. This holds for the rows without a hard bound too.
                        EXPECT_TRUE(bdd_equal(under, o.f) && bdd_equal(over, o.f)) << where;
                    }
                    if (std::string(row.name) == "bdd_approx_biased_rua") {
                        // Where the bias b holds, the result must equal f. The subset has to keep
                        // each minterm of f and b, and the superset may not add one inside b: f =
                        // 0 and b = 1 at some point forces over = 0 there.
                        EXPECT_TRUE(tt_implies(tt_and(o.tf, o.tb), tu) &&
                                    tt_implies(tt_and(tov, o.tb), o.tf))
                            << where << ": changed where the bias holds";
                    }
                    bdd_free(under);
                    bdd_free(over);
                }
                bdd_free(o.f);
                bdd_free(o.b);
            }
            // Runs once the handles of all rounds are freed and before bdd_end, since it needs the
            // manager alive. A reference kept by one of the calls would show here.
            EXPECT_EQ(leftover_after_collection(o.mgr), "") << n << " variables";
            bdd_end(o.mgr);
        }
}

// A decomposition row.
struct Decomposition {
    const char* name;
    // The arguments are the function, the type (0 for a conjunction, 1 for a disjunction) and the
    // place that receives the new vector. The return value is the number of components, 0 for a
    // bad type.
    int (*call)(bdd_t*, int, bdd_t***);
};

const Decomposition decompositions[] = {
    {"bdd_gen_decomp", bdd_gen_decomp},
    {"bdd_var_decomp", bdd_var_decomp},
    {"bdd_approx_decomp", bdd_approx_decomp},
    {"bdd_iter_decomp", bdd_iter_decomp},
};

// The components are joined again on truth tables and must give f exactly. A call may find no
// split and return f alone, so the number of real splits is counted over the whole test.
TEST(BddInterfaceDecomposition, ComponentsComeAsHandlesInANewVector) {
    std::mt19937 rng(4511);
    int split = 0;
    for (int n : {1, 4, 7, 10})
        for (bool shuffled : {false, true}) {
            bdd_manager_t* mgr = shuffled ? shuffled_manager(rng, n) : bdd_start(n);
            for (int round = 0; round < 10; round++) {
                /* a constant now and then */
                TruthTable tf = round == 0 ? tt_const(n, rng() & 1) : tt_random(rng, n);
                bdd_t* f = handle_of(mgr, tf);
                for (const Decomposition& d : decompositions) {
                    std::string where = std::string(d.name) + ", " + std::to_string(n) +
                                        " variables, round " + std::to_string(round);
                    bdd_t** untouched = nullptr;
                    for (int bad : {-1, 2})
                        EXPECT_EQ(d.call(f, bad, &untouched), 0) << where;
                    // A refused type must leave the caller's pointer as it was, so no vector is
                    // allocated that somebody would have to free.
                    EXPECT_EQ(untouched, nullptr) << where;
                    for (int type : {0, 1}) {
                        bdd_t** parts = nullptr;
                        int count = d.call(f, type, &parts);
                        ASSERT_TRUE(count == 1 || count == 2) << where;
                        // Starts from the neutral element of the join: constant true for the
                        // conjunction of type 0, constant false for the disjunction of type 1.
                        TruthTable joined = tt_const(n, type == 0);
                        for (int i = 0; i < count; i++)
                            joined = type == 0 ? tt_and(joined, table_of(parts[i], n))
                                               : tt_or(joined, table_of(parts[i], n));
                        EXPECT_EQ(joined, tf) << where << ", type " << type;
                        if (count == 1) {
                            EXPECT_TRUE(bdd_equal(parts[0], f)) << where;
                        }
                        // The condition on count makes this loop run for real splits alone. Each
                        // of the two parts must then be strictly smaller than f; a single part is
                        // f itself and could not be.
                        for (int i = 0; i < count && count == 2; i++)
                            EXPECT_LT(bdd_size(parts[i]), bdd_size(f)) << where;
                        if (tf == tt_const(n, true) || tf == tt_const(n, false)) {
                            EXPECT_EQ(count, 1) << where;
                        }
                        split += count == 2;
                        for (int i = 0; i < count; i++)
                            bdd_free(parts[i]);
                        // The vector belongs to the caller. Its handles are freed first, as they
                        // are reached through it.
                        FREE(parts);
                    }
                }
                bdd_free(f);
            }
            /* every component had one reference, given back by its handle */
            EXPECT_EQ(leftover_after_collection(mgr), "") << n << " variables";
            bdd_end(mgr);
        }
    // Keeps the test from passing on trivial results alone. There are 4 sizes, 2 orders, 10
    // rounds, 4 functions and 2 types, so 640 calls, of which the 64 on constants cannot split.
    EXPECT_GT(split, 50);
}

} // namespace
