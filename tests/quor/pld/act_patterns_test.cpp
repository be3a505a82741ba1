// Covering multiplexer DAGs with basic blocks: the pattern costs of hand-
// built ACTs, with and without the block's OR gate.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "act_test_support.h"

namespace {

// Hand-built multiplexer DAGs go through make_tree_and_map, and the tests compare the block count
// in the returned cost record with the cost and pattern number left on the vertices. Whether the
// block's OR gate may be used is a global switch, act_is_or_used, which cover sets around a single
// mapping. The record takes the DAG with it when freed, so vertices are read before
// free_cost_struct. The last test checks the order of the data inputs of act_mux_node against a
// cover.
const bool environment = quor_test::start_environment_once();

using act_test::ActBuilder;
using pld_test::network_ptr;

// build is a function and not a finished DAG because each mapping uses up its DAG, and every case
// is mapped twice. The pattern is checked only for the run with the OR gate. A pattern of -1 goes
// with cost 0: the root needs no block.
struct PatternCase {
    const char* what;
    std::function<act_vertex_t*(ActBuilder&)> build;
    int cost_with_or, pattern_with_or, cost_without_or;
};

// Covers the ACT of a case with the OR gate allowed or not; the cost and the
// root's pattern.
std::pair<int, int> cover(const PatternCase& c, int or_used) {
    ActBuilder b;
    act_vertex_t* root = c.build(b);
    // The switch is global, so its old value is put back for later tests.
    int saved = act_is_or_used;
    act_is_or_used = or_used;
    act_cost_t* record = make_tree_and_map(nullptr, root);
    act_is_or_used = saved;
    // Both numbers are copied out first, since freeing the record also releases root.
    std::pair<int, int> result(record->cost, root->pattern_num);
    free_cost_struct(record);
    return result;
}

TEST(ActPatterns, CostsOfTheBlockShapes) {
    const PatternCase cases[] = {
        {"buffer", [](ActBuilder& b) { return b.literal("x"); }, 0, -1, 0},
        {"inverter", [](ActBuilder& b) { return b.mux("x", b.one(), b.zero()); }, 1, 0, 1},
        {"x ? (z ? b : a) : (y ? d : c)",
         [](ActBuilder& b) {
             // mux takes the low child before the high one, the reverse of the ?: text: x = 0 and
             // y = 1 select d.
             return b.mux("x", b.mux("y", b.literal("c"), b.literal("d")),
                          b.mux("z", b.literal("a"), b.literal("b")));
         },
         1, 3, 1},
        {"x ? 1 : (y ? 1 : 0)", [](ActBuilder& b) { return b.mux("x", b.literal("y"), b.one()); },
         1, 0, 1},
        {"x ? b : (y ? b : (z ? d : c))",
         [](ActBuilder& b) {
             // One vertex b serves both branches, so b is chosen when x or y is 1. The OR gate
             // absorbs that into one block; without it a second block is needed.
             act_vertex_t* shared = b.literal("b");
             return b.mux("x", b.mux("y", b.mux("z", b.literal("c"), b.literal("d")), shared),
                          shared);
         },
         1, 4, 2},
        {"x ? (y ? 0 : (z ? 0 : 1)) : 1",
         [](ActBuilder& b) {
             // The function is x' + y'z': x = 1, y = 0, z = 0 still reaches the terminal 1 through
             // the low branches.
             return b.mux("x", b.one(), b.mux("y", b.mux("z", b.one(), b.zero()), b.zero()));
         },
         1, 6, 2},
        {"equal costs: x ? z : y", [](ActBuilder& b) {
             return b.mux("x", b.literal("y"), b.literal("z"));
         },
         1, 0, 1},
    };
    for (const PatternCase& c : cases) {
        std::pair<int, int> with_or = cover(c, 1);
        EXPECT_EQ(with_or.first, c.cost_with_or) << c.what;
        EXPECT_EQ(with_or.second, c.pattern_with_or) << c.what;
        EXPECT_EQ(cover(c, 0).first, c.cost_without_or) << c.what;
    }
}

TEST(ActPatterns, ConstantTerminalCostsNothing) {
    act_vertex_t* terminal = ActBuilder::vertex(ACT_ONE);
    act_cost_t* record = make_tree_and_map(nullptr, terminal);
    EXPECT_EQ(record->cost, 0);
    free_cost_struct(record);
}

TEST(ActPatterns, SharedSubDagIsItsOwnTree) {
    /* s = p ? b : a is read by the root and by y: one block of its own */
    ActBuilder b;
    act_vertex_t* shared = b.mux("p", b.literal("a"), b.literal("b"));
    // s is reached by x = 1 and by x = 0, y = 0. Its second parent makes multiple_fo 1 and cuts it
    // off as a separate tree, so the record totals 1 + 1 = 2 while root->cost holds only the
    // root's own block.
    act_vertex_t* root = b.mux("x", b.mux("y", shared, b.literal("c")), shared);
    act_cost_t* record = make_tree_and_map(nullptr, root);
    EXPECT_EQ(record->cost, 2);
    EXPECT_EQ(shared->cost, 1);
    EXPECT_EQ(shared->multiple_fo, 1);
    EXPECT_EQ(root->cost, 1);
    EXPECT_EQ(root->pattern_num, 1);
    free_cost_struct(record);
}

TEST(ActPatterns, MuxNodeSelectsBetweenItsInputs) {
    network_ptr network = pld_test::network_of_blif(".model m\n.inputs s a b\n.outputs o\n"
                                                    ".names s a b o\n01- 1\n1-1 1\n.end\n");
    node_t* s = node_literal(pld_test::node_named(network.get(), "s"), 1);
    node_t* a = node_literal(pld_test::node_named(network.get(), "a"), 1);
    node_t* b = node_literal(pld_test::node_named(network.get(), "b"), 1);
    // The second argument is the input for s = 0, the third for s = 1, matching the cubes 01- and
    // 1-1.
    node_t* mux = act_mux_node(s, a, b);
    EXPECT_TRUE(node_equal(mux, pld_test::internal_named(network.get(), "o")));
    for (node_t* node : {s, a, b, mux})
        node_free(node);
}

} // namespace
