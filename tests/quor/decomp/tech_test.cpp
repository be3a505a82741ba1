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
    // The recursion ends at nodes without a function, which is how the leaves of balanced_tree are
    // told from its gates.
    if (!node->F)
        return "L";
    std::string text = "(";
    for (int i = 0; i < node->nin; i++)
        text += shape(node->fanin[i]);
    return text + ")";
}

// Checks the shape of the tree and the order of the two arrays that come with it: the root leads
// nodes, and leaves holds exactly n entries.
TEST(DecompTech, BalancedTree) {
    struct Case {
        int n, limit;
        const char* shape;
    };
    // Five leaves under limit 2 split into three and two, and the three again into two and one:
    // "(((LL)L)(LL))". Seven under limit 3 split 3, 3, 1. A single leaf is itself the root, and a
    // limit above n gives one flat gate.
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
        // An explicit stack walks the tree depth first. Fanins are pushed from last to first so
        // that the leftmost is popped next; for "(LL)" fanin 1 goes in before fanin 0, and fanin 0
        // comes out first.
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

        // Nodes are released through this array alone. The leaves array just points at nodes of
        // the tree, so freeing its entries too would free them twice.
        for (int i = 0; i < array_length(nodes); i++)
            node_free(array_item(node_t*, nodes, i));
        array_free(nodes);
        array_free(leaves);
    }
}

// The same operations behind other function pointers combine the roots
// one literal at a time: the AND and OR trees come out the same node for
// node, fanins, cubes and their order.
node_t* and_one_by_one(node_t* f, node_t* g) { return node_and(f, g); }
node_t* or_one_by_one(node_t* f, node_t* g) { return node_or(f, g); }

// Builds the same tree twice for 1 to 12 leaves and limits 2 to 5, once with the package's own
// function and once with a wrapper at a different address, and compares the results pairwise.
TEST(DecompTech, BalancedTreesOfAndAndOrMatchCombiningOneByOne) {
    struct Op {
        node_t* (*direct)(node_t*, node_t*);
        node_t* (*one_by_one)(node_t*, node_t*);
    };
    for (const Op& op : {Op{node_and, and_one_by_one}, Op{node_or, or_one_by_one}}) {
        for (int n = 1; n <= 12; n++) {
            for (int limit = 2; limit <= 5; limit++) {
                SCOPED_TRACE(std::to_string(n) + " leaves, limit " + std::to_string(limit) +
                             (op.direct == node_and ? ", and" : ", or"));
                node_t *root[2];
                array_t *nodes[2], *leaves[2];
                balanced_tree(n, limit, op.direct, &root[0], &nodes[0], &leaves[0]);
                balanced_tree(n, limit, op.one_by_one, &root[1], &nodes[1], &leaves[1]);
                // A fatal check, because the loop below reads both arrays up to the length of the
                // first. The fanin counts are checked fatally for the same reason.
                ASSERT_EQ(array_length(nodes[0]), array_length(nodes[1]));
                // The two trees consist of different node objects, so their fanins cannot be
                // compared as pointers. The position of a fanin within its own tree's array is
                // compared instead, with -1 for a node not found there.
                auto index = [&](int side, node_t* node) {
                    for (int i = 0; i < array_length(nodes[side]); i++)
                        if (array_item(node_t*, nodes[side], i) == node)
                            return i;
                    return -1;
                };
                for (int i = 0; i < array_length(nodes[0]); i++) {
                    node_t* a = array_item(node_t*, nodes[0], i);
                    node_t* b = array_item(node_t*, nodes[1], i);
                    ASSERT_EQ(a->nin, b->nin);
                    for (int j = 0; j < a->nin; j++)
                        EXPECT_EQ(index(0, a->fanin[j]), index(1, b->fanin[j]));
                    // A leaf has no cover to print, so the empty text is used for it.
                    EXPECT_EQ(a->F ? network_test::cubes_of(a) : "", b->F ? network_test::cubes_of(b) : "");
                    EXPECT_EQ(a->fanins_distinct, b->fanins_distinct);
                    EXPECT_EQ(a->cover_minimal, b->cover_minimal);
                }
                for (int side = 0; side < 2; side++) {
                    for (int i = 0; i < array_length(nodes[side]); i++)
                        node_free(array_item(node_t*, nodes[side], i));
                    array_free(nodes[side]);
                    array_free(leaves[side]);
                }
            }
        }
    }
}

// Cube i is the i-th string given to node_of. The third has no literals and so is the constant 1,
// printed as "-1-". Each call makes a separate node that the caller frees, leaving the source
// usable for the next index.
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
