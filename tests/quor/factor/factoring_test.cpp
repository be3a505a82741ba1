// Algebraic factoring: the best literal, the cached form against the forced
// recomputation, and random nodes whose quick and good forms must describe
// the node's function with no more literals than its cover.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "factor/factor.h"
#include "factor_test_support.h"

namespace {

using factor_test::Inputs;
using factor_test::shape;

TEST(Factoring, BestLiteralIsTheFirstMostFrequentPositiveFirst) {
    Inputs x;
    node_t *a = x.in[0], *b = x.in[1], *c = x.in[2], *d = x.in[3];
    // f = a b + a' c + a' d + b c: a' and b in two cubes, c in two
    node_t* f = x.node("f", {a, b, c, d}, {"11--", "0-1-", "0--1", "-11-"});
    struct Case {
        const char* what;
        node_t* cube;
        const char* literal;
    };
    const Case cases[] = {
        {"a b: a counts 1, b 2", x.node("c1", {a, b}, {"11"}), "b"},
        {"a' b: a' ties with b, a comes first in f", x.node("c2", {a, b}, {"01"}), "a'"},
        {"c b, fanins in another order: f's order decides", x.node("c3", {c, b}, {"11"}), "b"},
        {"d alone", x.node("c4", {d}, {"1"}), "d"},
    };
    for (const Case& t : cases) {
        node_t* literal = factor_best_literal(f, t.cube);
        EXPECT_EQ(node_test::rhs(literal), t.literal) << t.what;
        node_free(literal);
    }
}

TEST(Factoring, FactorKeepsACachedFormAndTheStrengthsRecompute) {
    Inputs x;
    node_t *a = x.in[0], *b = x.in[1], *c = x.in[2], *d = x.in[3];
    node_t* f = x.node("f", {a, b, c, d}, {"1-1-", "1--1", "-11-", "-1-1"});
    factor(f);
    void* first = f->factor_slot;
    factor(f);
    EXPECT_EQ(f->factor_slot, first);
    factor_good(f);
    EXPECT_EQ(factor_num_literal(f), 4);
    factor_quick(f);
    EXPECT_EQ(shape(f), "AND(OR(d c) OR(b a))");

    /* factoring reduces the cover to single-cube containment */
    node_t* g = x.node("g", {a, b}, {"1-", "11"});
    EXPECT_EQ(shape(g), "a");
    EXPECT_EQ(node_num_cube(g), 1);
}

TEST(Factoring, RandomNodesKeepTheirFunctionAndSaveLiterals) {
    std::mt19937 random(5);
    Inputs x(8);
    for (int round = 0; round < 150; round++) {
        int nin = 1 + (int)(random() % 8);
        std::vector<node_t*> fanins(x.in.begin(), x.in.begin() + nin);
        std::vector<std::string> cubes =
            node_test::random_cubes(random, 1 + (int)(random() % 12), nin);
        node_t* f = x.node(nullptr, fanins, cubes);
        node_minimum_base(f);
        std::string table = network_test::truth_table(f, x.in);
        for (int good = 0; good < 2; good++) {
            SCOPED_TRACE(node_test::rhs(f) + (good ? " (good)" : " (quick)"));
            if (good)
                factor_good(f);
            else
                factor_quick(f);
            EXPECT_EQ(factor_test::factored_table(f, x.in), table);
            EXPECT_LE(factor_num_literal(f), node_num_literal(f));
        }
    }
}

} // namespace
