// Algebraic decomposition of single nodes: the node and its divisors, the
// node's reduction, and nodes without a divisor.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../node/node_test_support.h"
#include "decomp/decomp.h"
#include "decomp/decomp_internal.h"

namespace {

using network_test::node_of;
using network_test::truth_table;

TEST(DecompAlgebraic, NodesAndTheirDivisors) {
    struct Case {
        const char* what;
        array_t* (*decompose)(node_t*);
        std::vector<std::string> cubes; // over a .. e
        std::set<std::string> divisors; // the divisor nodes, in any order
    };
    const std::vector<std::string> four_products = {"1-1--", "1--1-", "-11--", "-1-1-"};
    const Case cases[] = {
        {"quick: a c + a d + b c + b d", decomp_quick, four_products, {"a + b", "c + d"}},
        {"good: the same", decomp_good, four_products, {"a + b", "c + d"}},
        {"quick: a b + a c + e", decomp_quick, {"11---", "1-1--", "----1"}, {"b + c"}},
        {"quick: no literal in two cubes", decomp_quick, {"11---", "--11-"}, {}},
        {"good: no kernel but the node itself", decomp_good, {"11---", "--11-"}, {}},
        {"quick: a single cube", decomp_quick, {"111--"}, {}},
    };
    std::vector<node_t*> in = node_test::leaves(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        node_t* f = node_of(nullptr, in, c.cubes);
        node_scc(f);
        std::string expression = node_test::rhs(f);
        array_t* parts = c.decompose(f);

        /* f keeps its function; the first element is its new form */
        EXPECT_EQ(node_test::rhs(f), expression);
        node_t* first = array_item(node_t*, parts, 0);
        EXPECT_NE(first, f);
        EXPECT_EQ(truth_table(first, in), truth_table(f, in));
        std::set<std::string> divisors;
        for (int i = 1; i < array_length(parts); i++)
            divisors.insert(node_test::rhs(array_item(node_t*, parts, i)));
        EXPECT_EQ(divisors, c.divisors);
        if (c.divisors.empty()) {
            EXPECT_EQ(node_test::rhs(first), expression);
        }

        for (int i = 0; i < array_length(parts); i++)
            node_free(array_item(node_t*, parts, i));
        array_free(parts);
        node_free(f);
    }
    node_test::free_all(in);
}

TEST(DecompAlgebraic, TheNodeIsReducedFirst) {
    std::vector<node_t*> in = node_test::leaves(3);
    node_t* f = node_of(nullptr, in, {"11-", "111", "11-"});
    array_t* parts = decomp_quick(f);
    EXPECT_EQ(node_test::rhs(f), "a b");
    EXPECT_EQ(array_length(parts), 1);
    node_free(array_item(node_t*, parts, 0));
    array_free(parts);
    node_free(f);
    node_test::free_all(in);
}

// The quick decomposition of generated networks against one that takes
// every node through decomp_quick: the same nodes in the same order, each
// reading the same nodes with the same cubes in the same order.
TEST(DecompAlgebraic, QuickNetworkDecompositionMatchesNodeByNode) {
    for (unsigned seed = 1; seed <= 4; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        network_t* fast = network_test::generated_network(300, seed, true);
        network_t* general = network_test::generated_network(300, seed, true);
        decomp_quick_network(fast);
        lsGen_t* gen;
        node_t* node;
        foreach_node(general, gen, node) {
            if (node->type == NODE_INTERNAL)
                decomp_take_parts(general, node, decomp_quick(node));
        }

        EXPECT_EQ(network_test::structure_difference(fast, general), "");
        network_free(fast);
        network_free(general);
    }
}

} // namespace
