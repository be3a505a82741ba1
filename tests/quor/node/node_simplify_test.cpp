// Node minimisation by every method, with and without a don't-care node,
// checked against truth tables; and the replacement of a node by its
// minimised form.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "network/network.h"
#include "node/node.h"
#include "node_test_support.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::cubes_of;
using network_test::invariant_faults;
using network_test::node_of;
using network_test::truth_table;
using node_test::free_all;
using node_test::leaves;
using node_test::minimum_base_faults;
using node_test::rhs;

// The assignments where the two tables differ and `dc` is 0.
std::string differences(const std::string& x, const std::string& y, const std::string& dc) {
    std::string where;
    for (std::size_t m = 0; m < x.size(); m++)
        if (x[m] != y[m] && dc[m] == '0')
            where += std::to_string(m) + " ";
    return where;
}

TEST(NodeSimplify, EveryMethodKeepsTheFunctionOutsideTheDontCares) {
    std::vector<node_t*> pool = leaves(6);
    std::mt19937 random(5);
    for (int round = 0; round < 150; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        node_t* f = node_test::random_node(random, pool, 6, 6);
        node_t* dc = node_test::random_node(random, pool, 5, 2);
        node_minimum_base(f);
        node_minimum_base(dc);
        std::string tf = truth_table(f, pool), tdc = truth_table(dc, pool);
        std::string f_cubes = cubes_of(f), dc_cubes = cubes_of(dc);
        std::string none(tf.size(), '0');
        for (int method = SIM_SCC; method <= SIM_SNOCOMP; method++) {
            bool uses_dc = method != SIM_SCC && method != SIM_SIMPCOMP;
            std::string without_dc;
            for (node_t* with : {(node_t*)nullptr, dc}) {
                SCOPED_TRACE("method " + std::to_string(method) + (with ? " with" : " without") +
                             " don't cares");
                node_t* result = node_simplify(f, with, method);
                std::string tr = truth_table(result, pool);
                EXPECT_EQ(differences(tr, tf, with && uses_dc ? tdc : none), "");
                EXPECT_EQ(minimum_base_faults(result), "");
                EXPECT_EQ(result->type, NODE_UNASSIGNED);
                EXPECT_EQ(result->name, nullptr);
                EXPECT_EQ(result->network, nullptr);

                /* containment and simplify give the same cover with or without */
                if (!with) {
                    without_dc = rhs(result);
                } else if (!uses_dc) {
                    EXPECT_EQ(rhs(result), without_dc);
                }
                node_free(result);
            }
        }
        EXPECT_EQ(cubes_of(f), f_cubes);
        EXPECT_EQ(cubes_of(dc), dc_cubes);
        free_all({f, dc});
    }
    free_all(pool);
}

TEST(NodeSimplify, DontCaresShrinkTheCoverExceptUnderSimplify) {
    std::vector<node_t*> in = leaves(2);
    node_t* f = node_of(nullptr, {in[0], in[1]}, {"11"});
    node_t* dc = node_of(nullptr, {in[0], in[1]}, {"10"});
    f->type = dc->type = NODE_INTERNAL;
    f->fanins_distinct = dc->fanins_distinct = 1;
    const struct {
        int method;
        const char* result;
    } cases[] = {
        {SIM_SCC, "a b"},      {SIM_SIMPCOMP, "a b"}, {SIM_ESPRESSO, "a"}, {SIM_EXACT, "a"},
        {SIM_EXACT_LITS, "a"}, {SIM_DCSIMP, "a"},     {SIM_NOCOMP, "a"},   {SIM_SNOCOMP, "a"},
    };
    for (const auto& c : cases) {
        node_t* result = node_simplify(f, dc, c.method);
        EXPECT_EQ(rhs(result), c.result) << "method " << c.method;
        node_free(result);
    }
    free_all({f, dc});
    free_all(in);
}

TEST(NodeSimplify, ANodeWithoutFaninsIsCopiedWhateverTheMethod) {
    for (int phase : {0, 1}) {
        node_t* constant = node_constant(phase);
        for (int method = 0; method <= 8; method++) {
            node_t* result = node_simplify(constant, nullptr, method);
            EXPECT_NE(result, constant);
            EXPECT_EQ(result->nin, 0);
            EXPECT_EQ(result->F->count, phase) << "method " << method;
            node_free(result);
        }
        node_free(constant);
    }
}

TEST(NodeSimplify, ReplacementOnlyWhenTheLiteralsStrictlyDecrease) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* merged = add_internal(network, "merged", {a, b}, {"11", "10"});
    node_t* minimal = add_internal(network, "minimal", {a, b}, {"10", "01"});
    node_t* with_dc = add_internal(network, "with_dc", {a, b}, {"11"});
    node_t* dc = node_of(nullptr, {a, b}, {"10"});

    /* a b + a b' becomes a, and b loses the fanout */
    EXPECT_EQ(node_simplify_replace(merged, nullptr, SIM_ESPRESSO), 1);
    EXPECT_EQ(rhs(merged), "a");

    /* a b' + a' b stays as it is, cover and all */
    set_family_t* cover = minimal->F;
    for (int method = SIM_SCC; method <= SIM_SNOCOMP; method++) {
        EXPECT_EQ(node_simplify_replace(minimal, nullptr, method), 0) << "method " << method;
        EXPECT_EQ(minimal->F, cover);
        EXPECT_EQ(rhs(minimal), "a b' + a' b");
    }

    /* a b against the don't cares a b' */
    EXPECT_EQ(node_simplify_replace(with_dc, dc, SIM_SIMPCOMP), 0);
    EXPECT_EQ(node_simplify_replace(with_dc, dc, SIM_EXACT_LITS), 1);
    EXPECT_EQ(rhs(with_dc), "a");
    EXPECT_EQ(node_num_fanout(b), 1);
    EXPECT_EQ(invariant_faults(network), "");
    node_free(dc);
    network_free(network);
}

} // namespace
