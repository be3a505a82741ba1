// Every operation of the BDD engine against truth tables, on thousands of
// random functions of up to 10 variables, under identity and shuffled
// variable orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "bdd_test_support.h"

namespace {

// A function in both forms. The edge carries a reference that the test loop releases at the end of
// the round, and the table is what the oracles work on.
struct Operand {
    dd_edge_t edge;
    TruthTable table;
};

// One round: a manager, three random functions and random variable choices.
struct Round {
    dd_manager_t* m;
    int n;
    // Needed by the oracles for constrain and DAG size, whose answers depend on the variable
    // order.
    std::vector<int> level_of;
    Operand f, g, h;
    std::vector<int> vars; // a random subset, possibly empty, possibly repeated
    int var;
    std::vector<int> permutation;
};

// Compares an operation's result with the oracle and releases it.
::testing::AssertionResult same_function(Round& r, dd_edge_t result, const TruthTable& expected) {
    if (result == DD_NO_EDGE) return ::testing::AssertionFailure() << "no result";
    // The table is taken while the reference is held, so the result can be released before the
    // comparison.
    TruthTable got = tt_of(r.m, result, r.n);
    dd_deref(r.m, result);
    // The bitset prints at its full width with the highest assignment first, so only the last
    // size() characters mean anything. For three variables those are the last 8, starting with
    // assignment 7.
    if (got != expected)
        return ::testing::AssertionFailure()
               << "got " << got.bits.to_string().substr((1 << TT_MAX_VARS) - got.size())
               << " expected " << expected.bits.to_string().substr((1 << TT_MAX_VARS) - got.size());
    return ::testing::AssertionSuccess();
}

dd_edge_t cube_of(Round& r, const std::vector<int>& vars) {
    // The caller owns the returned cube. Repeated variables are passed on as they are, so the cube
    // operation meets them too.
    return dd_cube(r.m, vars.data(), (int)vars.size());
}

// Table entry pairing an engine call with its oracle. The loop skips it when a round has more
// variables than max_vars.
struct Operation {
    const char* name;
    int max_vars; // the oracle's limit
    std::function<::testing::AssertionResult(Round&)> check;
};

const Operation operations[] = {
    {"and", 10,
     [](Round& r) {
         return same_function(r, dd_and(r.m, r.f.edge, r.g.edge), tt_and(r.f.table, r.g.table));
     }},
    {"or", 10,
     [](Round& r) {
         return same_function(r, dd_or(r.m, r.f.edge, r.g.edge), tt_or(r.f.table, r.g.table));
     }},
    {"xor", 10,
     [](Round& r) {
         return same_function(r, dd_xor(r.m, r.f.edge, r.g.edge), tt_xor(r.f.table, r.g.table));
     }},
    {"xnor", 10,
     [](Round& r) {
         return same_function(r, dd_xnor(r.m, r.f.edge, r.g.edge),
                              tt_not(tt_xor(r.f.table, r.g.table)));
     }},
    {"and with complements", 10,
     [](Round& r) {
         // Passing both operands complemented makes the engine start from marked edges, which the
         // plain case does not ensure.
         return same_function(r, dd_and(r.m, dd_not(r.f.edge), dd_not(r.g.edge)),
                              tt_and(tt_not(r.f.table), tt_not(r.g.table)));
     }},
    {"ite", 10,
     [](Round& r) {
         return same_function(r, dd_ite(r.m, r.f.edge, r.g.edge, r.h.edge),
                              tt_ite(r.f.table, r.g.table, r.h.table));
     }},
    {"ite with related operands", 10,
     [](Round& r) {
         // The second operand is the complement of the first, so the result reduces to NOT f AND
         // g: f = 1 gives 0 and f = 0 gives g.
         return same_function(r, dd_ite(r.m, r.f.edge, dd_not(r.f.edge), r.g.edge),
                              tt_ite(r.f.table, tt_not(r.f.table), r.g.table));
     }},
    {"exist", 10,
     [](Round& r) {
         dd_edge_t cube = cube_of(r, r.vars);
         dd_edge_t result = dd_exist(r.m, r.f.edge, cube);
         // The cube is released before the result is examined, so the result must stand on its own
         // reference.
         dd_deref(r.m, cube);
         return same_function(r, result, tt_exist(r.f.table, r.vars));
     }},
    {"forall", 10,
     [](Round& r) {
         dd_edge_t cube = cube_of(r, r.vars);
         dd_edge_t result = dd_forall(r.m, r.f.edge, cube);
         dd_deref(r.m, cube);
         return same_function(r, result, tt_forall(r.f.table, r.vars));
     }},
    {"and_exist", 10,
     [](Round& r) {
         dd_edge_t cube = cube_of(r, r.vars);
         // The combined operation must equal a conjunction followed by quantification, which is
         // how the oracle computes it.
         dd_edge_t result = dd_and_exist(r.m, r.f.edge, r.g.edge, cube);
         dd_deref(r.m, cube);
         return same_function(r, result, tt_exist(tt_and(r.f.table, r.g.table), r.vars));
     }},
    {"and_exist of complements", 10,
     [](Round& r) {
         dd_edge_t cube = cube_of(r, r.vars);
         dd_edge_t result = dd_and_exist(r.m, dd_not(r.f.edge), dd_not(r.g.edge), cube);
         dd_deref(r.m, cube);
         return same_function(r, result,
                              tt_exist(tt_and(tt_not(r.f.table), tt_not(r.g.table)), r.vars));
     }},
    {"constrain", 10,
     [](Round& r) {
         // The expected function is tied to the order, since constrain maps assignments outside g
         // to ones inside it by way of the levels.
         return same_function(r, dd_constrain(r.m, r.f.edge, r.g.edge),
                              tt_constrain(r.f.table, r.g.table, r.level_of));
     }},
    {"compose", 10,
     [](Round& r) {
         return same_function(r, dd_compose(r.m, r.f.edge, r.g.edge, r.var),
                              tt_compose(r.f.table, r.var, r.g.table));
     }},
    {"permute", 10,
     [](Round& r) {
         return same_function(r, dd_permute(r.m, r.f.edge, r.permutation.data()),
                              tt_permute(r.f.table, r.permutation));
     }},
    {"leq", 10,
     [](Round& r) -> ::testing::AssertionResult {
         // g OR f always holds f; g itself only sometimes
         dd_edge_t above = dd_or(r.m, r.f.edge, r.g.edge);
         // A random f seldom implies a random g once there are several variables, so f against f
         // OR g supplies a case that must hold.
         int implied = dd_leq(r.m, r.f.edge, above);
         dd_deref(r.m, above);
         // f implies g exactly when no assignment has f true and g false.
         bool expected = (r.f.table.bits & ~r.g.table.bits).none();
         if (!implied || dd_leq(r.m, r.f.edge, r.g.edge) != (int)expected)
             return ::testing::AssertionFailure() << "wrong implication";
         return ::testing::AssertionSuccess();
     }},
    {"count_minterm", 10,
     [](Round& r) -> ::testing::AssertionResult {
         double count = dd_count_minterm(r.m, r.f.edge, r.n);
         // Counting over three more variables than f can use multiplies the count by 2^3 = 8.
         double wider = dd_count_minterm(r.m, r.f.edge, r.n + 3);
         double expected = (double)r.f.table.bits.count();
         if (count != expected || wider != expected * 8)
             return ::testing::AssertionFailure() << count << " minterms, expected " << expected;
         return ::testing::AssertionSuccess();
     }},
    {"support", 10,
     [](Round& r) -> ::testing::AssertionResult {
         std::vector<char> in_support(r.n);
         int size = dd_support(r.m, r.f.edge, in_support.data());
         int expected_size = 0;
         for (int i = 0; i < r.n; i++) {
             bool depends = tt_depends_on(r.f.table, i);
             // The bool adds 0 or 1, giving the size that dd_support should return along with the
             // flags.
             expected_size += depends;
             if (in_support[i] != depends) return ::testing::AssertionFailure() << "variable " << i;
         }
         if (size != expected_size) return ::testing::AssertionFailure() << "size " << size;
         return ::testing::AssertionSuccess();
     }},
    {"dag_size", 8,
     [](Round& r) -> ::testing::AssertionResult {
         int size = dd_dag_size(r.m, r.f.edge);
         // The node count changes with the variable order, so the oracle needs the levels as well
         // as the table.
         int expected = tt_dag_size(r.f.table, r.level_of);
         if (size != expected)
             return ::testing::AssertionFailure() << size << " nodes, expected " << expected;
         return ::testing::AssertionSuccess();
     }},
};

Operand random_operand(dd_manager_t* m, std::mt19937& rng, int n) {
    TruthTable table = tt_random(rng, n);
    // The edge is built from the table, so both forms agree from the start. The caller takes over
    // its reference.
    return {bdd_of(m, table), table};
}

TEST(BddOperations, AgreeWithTruthTablesOnRandomFunctions) {
    std::mt19937 rng(20240611);
    const int rounds_per_manager = 60;
    for (int n = 1; n <= TT_MAX_VARS; n++) {
        for (bool shuffled : {false, true}) {
            dd_manager_t* m = manager_with_order(rng, n, shuffled);
            Round r;
            r.m = m;
            r.n = n;
            r.level_of = levels_of(m);
            for (int round = 0; round < rounds_per_manager; round++) {
                r.f = random_operand(m, rng, n);
                r.g = random_operand(m, rng, n);
                r.h = random_operand(m, rng, n);
                r.vars.clear();
                for (int i = 0; i < n; i++)
                    if (rng() % 3 == 0) r.vars.push_back(i);
                // Now and then the first variable is listed twice, as in {1, 4, 1}. Quantifying it
                // again must change nothing.
                if (!r.vars.empty() && rng() % 4 == 0) r.vars.push_back(r.vars[0]);
                r.var = (int)(rng() % n);
                r.permutation.resize(n);
                for (int i = 0; i < n; i++)
                    r.permutation[i] = i;
                std::shuffle(r.permutation.begin(), r.permutation.end(), rng);
                // Both indices are drawn freely, so they may coincide or name equal entries, and
                // then the permutation stays a bijection.
                if (rng() % 4 == 0) // not a bijection: two variables merge
                    r.permutation[rng() % n] = r.permutation[rng() % n];
                for (const Operation& op : operations) {
                    if (n > op.max_vars) continue;
                    // A failed operation is recorded and the rest still run on the same operands.
                    EXPECT_TRUE(op.check(r))
                        << op.name << ", " << n << " variables, "
                        << (shuffled ? "shuffled" : "identity") << " order, round " << round;
                }
                dd_deref(m, r.f.edge);
                dd_deref(m, r.g.edge);
                dd_deref(m, r.h.edge);
            }
            // The structure is checked after the operands are released and before the collection,
            // while dead nodes can still be present.
            EXPECT_EQ(manager_violation(m), "");
            EXPECT_EQ(leftover_after_collection(m), "") << n << " variables";
            dd_manager_free(m);
        }
    }
}

// Shares of assignments far below double precision survive complement
// edges: NOT (x0 OR ... OR x69) has exactly one minterm among 2^70.
TEST(BddOperations, MintermCountKeepsTinyShares) {
    const int n = 70;
    dd_manager_t* m = dd_manager_new(n);
    dd_edge_t others = DD_ZERO; // x1 OR ... OR x69
    for (int i = 1; i < n; i++) {
        dd_edge_t x = dd_var(m, i);
        // The new union is made before the old one is released, because it is built from that
        // one's nodes.
        dd_edge_t next = dd_or(m, others, x);
        dd_deref(m, x);
        dd_deref(m, others);
        others = next;
    }
    dd_edge_t x0 = dd_var(m, 0);
    dd_edge_t any = dd_or(m, x0, others);
    dd_edge_t only_x0 = dd_and(m, x0, dd_not(others));
    // The share here is 2^-70. Computing it as 1 minus the share of `any` would give 0, because 1
    // - 2^-70 rounds to 1 in a double.
    EXPECT_EQ(dd_count_minterm(m, dd_not(any), n), 1.0);
    EXPECT_EQ(dd_count_minterm(m, any, n), std::ldexp(1.0, n)); // 2^70 - 1 rounds up
    // True only for x0 = 1 with the other 69 variables 0. The complemented operand puts the tiny
    // share below a regular path.
    EXPECT_EQ(dd_count_minterm(m, only_x0, n), 1.0);
    EXPECT_EQ(dd_count_minterm(m, dd_not(only_x0), n), std::ldexp(1.0, n));
    for (dd_edge_t e : {others, x0, any, only_x0})
        dd_deref(m, e);
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

} // namespace
