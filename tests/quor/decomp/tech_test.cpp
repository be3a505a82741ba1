// Technology decomposition: the balanced gate tree, the cube nodes, and
// the gates a network is left with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../node/node_test_support.h"
#include "decomp/decomp_internal.h"

namespace {

using network_test::node_of;

// "L" for a leaf (a node without a function), "(...)" for a gate over the
// shapes of its fanins.
std::string shape(node_t* node) {
    if (!node->F)
        return "L";
    std::string text = "(";
    for (int i = 0; i < node->nin; i++)
        text += shape(node->fanin[i]);
    return text + ")";
}

TEST(DecompTech, BalancedTree) {
    struct Case {
        int n, limit;
        const char* shape;
    };
    const Case cases[] = {
        {1, 2, "L"},      {2, 2, "(LL)"},  {5, 2, "(((LL)L)(LL))"}, {7, 3, "((LLL)(LLL)L)"},
        {4, 4, "(LLLL)"}, {3, 8, "(LLL)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        node_t* root;
        array_t *nodes, *leaves;
        balanced_tree(c.n, c.limit, node_and, &root, &nodes, &leaves);
        EXPECT_EQ(shape(root), c.shape);
        EXPECT_EQ(array_item(node_t*, nodes, 0), root);
        EXPECT_EQ(array_length(leaves), c.n);

        /* the leaves in order are the tree's leaves from left to right */
        std::vector<node_t*> in_order;
        std::vector<node_t*> pending = {root};
        while (!pending.empty()) {
            node_t* node = pending.back();
            pending.pop_back();
            if (!node->F)
                in_order.push_back(node);
            for (int i = node->nin - 1; node->F && i >= 0; i--)
                pending.push_back(node->fanin[i]);
        }
        for (int i = 0; i < c.n; i++)
            EXPECT_EQ(array_item(node_t*, leaves, i), in_order[i]);

        for (int i = 0; i < array_length(nodes); i++)
            node_free(array_item(node_t*, nodes, i));
        array_free(nodes);
        array_free(leaves);
    }
}

TEST(DecompTech, CubeNodes) {
    std::vector<node_t*> in = node_test::leaves(3);
    node_t* node = node_of(nullptr, in, {"10-", "--1", "---"});
    const char* expected[] = {"a b'", "c", "-1-"};
    for (int i = 0; i < 3; i++) {
        node_t* cube = dec_node_cube(node, i);
        EXPECT_EQ(node_test::rhs(cube), expected[i]);
        node_free(cube);
    }
    node_free(node);
    node_test::free_all(in);
}

} // namespace
