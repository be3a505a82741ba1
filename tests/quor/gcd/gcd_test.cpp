// Algebraic prime factors and gcds of nodes outside any network.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../node/node_test_support.h"
#include "gcd/gcd.h"

namespace {

using network_test::node_of;
using network_test::truth_table;

// The expressions of the nodes of an array joined by " * "; the array and
// its nodes are released.
std::string factors_text(array_t* factors) {
    // Factors are joined without parentheses, so a and b + c give "a * b + c", which stands for a
    // (b + c). The array must not be used after the call.
    std::string text;
    for (int i = 0; i < array_length(factors); i++) {
        node_t* factor = array_item(node_t*, factors, i);
        text += (i ? " * " : "") + node_test::rhs(factor);
        node_free(factor);
    }
    array_free(factors);
    return text;
}

// The product of the nodes of an array (not released), as a new node.
node_t* product_of(array_t* factors) {
    // Starting from constant 1 makes the product of an empty array 1. Each step builds a new node
    // and frees the previous product, leaving the factors to the caller.
    node_t* product = node_constant(1);
    for (int i = 0; i < array_length(factors); i++) {
        node_t* next = node_and(product, array_item(node_t*, factors, i));
        node_free(product);
        product = next;
    }
    return product;
}

TEST(Gcd, PrimeFactors) {
    struct Case {
        std::vector<std::string> cubes; // over a .. e
        const char* factors;
    };
    // The first factor is the cube common to the whole cover, or -1- when the cubes share no
    // literal; the sums follow. A single cube stays whole: a b c' is one factor, not three. In the
    // fourth case a is common to all cubes, and b d + b e + c d + c e splits into b + c and d + e.
    const Case cases[] = {
        {{"11---", "1-1--"}, "a * b + c"},
        {{"110--"}, "a b c'"},
        {{"1-1--", "1--1-", "-11--", "-1-1-"}, "-1- * a + b * c + d"},
        {{"11-1-", "11--1", "1-11-", "1-1-1"}, "a * b + c * d + e"},
        {{"11---", "--11-"}, "-1- * a b + c d"},
    };
    std::vector<node_t*> in = node_test::leaves(5);
    for (const Case& c : cases) {
        node_t* f = node_of(nullptr, in, c.cubes);
        node_scc(f);
        EXPECT_EQ(factors_text(gcd_prime_factorize(f)), c.factors);
        node_free(f);
    }
    node_test::free_all(in);
}

TEST(Gcd, GcdOfNodeLists) {
    struct Case {
        std::vector<std::vector<std::string>> nodes; // covers over a .. e; {} is 0
        const char* gcd;
    };
    // A zero node does not affect the gcd: paired with 0, a b + a c is returned whole, and only a
    // list of zeros gives 0. Nodes without a common factor give 1. The gcd is printed multiplied
    // out, so the shared a (b + c) of the last case reads a b + a c.
    const Case cases[] = {
        {{{"11---", "1-1--"}, {"1--1-", "1---1"}}, "a"},
        {{{"11---", "1-1--"}, {"-1-1-", "--11-"}}, "b + c"},
        {{{"11---", "1-1--"}, {"00---"}}, "-1-"},
        {{{"11---", "1-1--"}, {}}, "a b + a c"},
        {{{}, {}}, "-0-"},
        {{{"1-1--", "1--1-", "-11--", "-1-1-"}, {"1-1-1", "1--11", "-11-1", "-1-11"}},
         "a c + a d + b c + b d"},
        {{{"11-1-", "1-11-"}, {"11--1", "1-1-1"}, {"11---", "1-1--"}}, "a b + a c"},
    };
    std::vector<node_t*> in = node_test::leaves(5);
    for (const Case& c : cases) {
        array_t* nodes = array_make(node_t*, 0);
        for (const auto& cubes : c.nodes) {
            node_t* node = cubes.empty() ? node_constant(0) : node_of(nullptr, in, cubes);
            node_scc(node);
            array_store_last(node_t*, nodes, node);
        }
        // The gcd is a node of its own, freed apart from the nodes in the list.
        node_t* gcd = gcd_nodevec(nodes);
        EXPECT_EQ(node_test::rhs(gcd), c.gcd);
        node_free(gcd);
        for (int i = 0; i < array_length(nodes); i++)
            node_free(array_item(node_t*, nodes, i));
        array_free(nodes);
    }
    node_test::free_all(in);
}

// On random nodes: the prime factors multiply to the node, and the gcd of
// a list divides each node of it.
TEST(Gcd, RandomNodes) {
    std::mt19937 random(53);
    std::vector<node_t*> in = node_test::leaves(6);
    for (int round = 0; round < 150; round++) {
        /* products of a common random factor with random nodes */
        node_t* common = node_test::random_node(random, in, 4, 3);
        node_scc(common);
        array_t* nodes = array_make(node_t*, 0);
        for (int k = 0; k < 3; k++) {
            node_t* other = node_test::random_node(random, in, 4, 3);
            node_scc(other);
            // Odd rounds plant common in all three nodes, while even rounds use unrelated ones.
            // The even rounds store a duplicate because other is freed below.
            node_t* node = round % 2 ? node_and(common, other) : node_dup(other);
            // Multiplying can produce cubes contained in others, so the product is reduced again
            // even though both operands already were.
            node_scc(node);
            array_store_last(node_t*, nodes, node);
            node_free(other);
        }

        node_t* f = array_item(node_t*, nodes, 0);
        array_t* factors = gcd_prime_factorize(f);
        node_t* product = product_of(factors);
        // Functions are compared rather than covers, since the multiplied factors may list their
        // cubes differently.
        EXPECT_EQ(truth_table(product, in), truth_table(f, in)) << node_test::rhs(f);
        node_free(product);
        // Called only to release the factors and their array; the text is ignored.
        factors_text(factors);

        node_t* gcd = gcd_nodevec(nodes);
        for (int k = 0; k < array_length(nodes); k++) {
            node_t* node = array_item(node_t*, nodes, k);
            node_t* remainder;
            node_t* quotient = node_div(node, gcd, &remainder);
            // A zero remainder means that the gcd divides the node exactly. Zero nodes are left
            // out, as they do not take part in the gcd, and a list of only zeros has gcd 0.
            if (node_function(node) != FUNC_ZERO) {
                EXPECT_EQ(node_function(remainder), FUNC_ZERO)
                    << node_test::rhs(node) << " by " << node_test::rhs(gcd);
            }
            node_free(quotient);
            node_free(remainder);
            // The node can go as soon as its division is checked, because the gcd and the later
            // nodes do not depend on it.
            node_free(node);
        }
        node_free(gcd);
        array_free(nodes);
        node_free(common);
    }
    node_test::free_all(in);
}

} // namespace
