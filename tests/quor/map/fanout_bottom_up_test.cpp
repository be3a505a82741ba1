// The "bottom_up" fanout algorithm on problems set up directly: direct
// connections, the set grouped first, group sizes, and libraries that
// cannot give the sinks their polarity.
#include "fanout_tree_test_support.h"

namespace {

using namespace fanout_tree_test;

const bool started = quor_test::start_environment_once();

// buffer_two_inverters.genlib: buf (load 1, block 1, drive 0.3), inv1
// (load 1, block 1, drive 0.2), inv2 (load 2, block 0.5, drive 0.1).
class BottomUp : public FanoutProblem {
  protected:
    void SetUp() override { read_library("buffer_two_inverters.genlib"); }
    // Runs the algorithm with a as the source of the polarity; the shape of
    // its tree ("" when it serves nothing).
    std::string run(int polarity, const std::vector<gate_link_t>& own, const std::vector<gate_link_t>& other,
                    fanout_cost_t* cost) {
        fanout_delay_add_source(a, polarity);
        sink_pair sets(own, other);
        array_t* tree = fanout_tree_alloc();
        std::string shape;
        if (bottom_up_optimize(sets.pair, tree, cost)) {
            fanout_tree_add_edges(tree);
            shape = tree_shape(tree);
        }
        fanout_tree_free(tree, 0);
        fanout_delay_free_sources();
        return shape;
    }
};

TEST_F(BottomUp, SingleSinksAndTheSetGroupedFirst) {
    /* a drives 0.5 per unit of load: one copy is the best count for these
       small sets, so the direct connection is compared */
    prepare(0.5);
    struct Case {
        const char* what;
        int polarity;
        std::vector<std::pair<double, delay_time_t>> set0, set1; // pins 0.. and 10..
        std::string shape;
        double slack, area;
    } cases[] = {
        {"one sink of the source's polarity", 0, {{1, {10, 10}}}, {}, "src(0)", 9.5, 0},
        /* inv1 8.8 at its input, 8.3 at a; inv2 9.4, 8.4 */
        {"one sink of the other polarity, through the better inverter", 0, {}, {{1, {10, 10}}}, "src(inv2(10))",
         8.4, 2},
        {"a negative source reads set 1 directly", 1, {}, {{1, {10, 10}}}, "src(10)", 9.5, 0},
        /* set 1 goes behind inv2 (9.4 at its input, load 2); then a drives
           both (9.4 - 0.5 * 3) rather than inv2 (7.6) */
        {"equal least critical sinks: set 1 first", 0, {{1, {10, 10}}}, {{1, {10, 10}}}, "src(inv2(10),0)", 7.9, 2},
        {"set 1 later: set 1 first", 0, {{1, {9, 9}}}, {{1, {10, 10}}}, "src(0,inv2(10))", 7.5, 2},
        /* set 0 goes behind inv2 first; a cannot drive set 1, inv2 takes it
           (9 - 0.1 * 3 - 0.5 = 8.2 at its input) */
        {"set 0 later: set 0 first", 0, {{1, {10, 10}}}, {{1, {9, 9}}}, "src(inv2(10,inv2(0)))", 7.2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fanout_cost_t cost;
        EXPECT_EQ(run(c.polarity, sinks(c.set0), sinks(c.set1, 10), &cost), c.shape);
        expect_time(cost.slack, c.slack, c.slack);
        EXPECT_DOUBLE_EQ(cost.area, c.area);
    }
}

// The number of children of every buffer of the subtree that drives real
// sinks only.
void count_leaf_groups(fanout_node_t* node, std::vector<int>* counts) {
    bool leaf_group = node->type == FANOUT_BUFFER;
    for (int k = 0; k < node->n_children; k++) {
        leaf_group = leaf_group && node->children[k]->type == FANOUT_SINK;
        count_leaf_groups(node->children[k], counts);
    }
    if (leaf_group)
        counts->push_back(node->n_children);
}

TEST_F(BottomUp, GroupsHoldTwoSinksOrMoreAndTheCostIsTheTrees) {
    /* a slow source: buffering the late sinks pays */
    prepare(1.0);
    fanout_delay_add_source(a, 0);
    std::vector<std::pair<double, delay_time_t>> list;
    for (int i = 0; i < 12; i++)
        list.push_back({1.0 + (i % 3), {2.0 * i, 2.0 * i + 1}});
    sink_pair sets(sinks(list), {});
    array_t* tree = fanout_tree_alloc();
    fanout_cost_t cost;
    ASSERT_EQ(bottom_up_optimize(sets.pair, tree, &cost), 1);
    fanout_tree_add_edges(tree);
    std::vector<int> counts;
    count_leaf_groups(fanout_tree_node(tree, 0), &counts);
    EXPECT_FALSE(counts.empty()) << tree_shape(tree);
    for (int n : counts)
        EXPECT_GE(n, 2) << tree_shape(tree);
    fanout_cost_t checked = checked_cost(tree);
    EXPECT_NEAR(cost.slack.rise, checked.slack.rise, 1e-9);
    EXPECT_NEAR(cost.slack.fall, checked.slack.fall, 1e-9);
    EXPECT_NEAR(cost.area, checked.area, 1e-9);
    /* better than the direct connection: 0 - 24 */
    EXPECT_GT(fmin(cost.slack.rise, cost.slack.fall), -24.0);
    fanout_tree_free(tree, 0);
}

TEST_F(BottomUp, WithoutInvertersOnlyTheSourcesOwnPolarityIsServed) {
    read_library_text("GATE buf 3 O=a;\nPIN a NONINV 1 999 1 0.3 1 0.3\n"
                      "GATE nand2 2 O=!(a*b);\nPIN * INV 1 999 1 0.2 1 0.2\n");
    prepare(0.5);
    fanout_cost_t cost;
    EXPECT_EQ(run(0, {}, sinks({{1, {10, 10}}}), &cost), "");
    EXPECT_EQ(run(0, sinks({{1, {10, 10}}, {1, {8, 8}}}), sinks({{1, {10, 10}}}), &cost), "");
    EXPECT_EQ(run(0, sinks({{1, {10, 10}}, {1, {8, 8}}}), {}, &cost), "src(1,0)");
}

TEST_F(BottomUp, InitInstallsTheAlgorithm) {
    fanout_alg_t alg = {};
    bottom_up_init(network.get(), &alg);
    EXPECT_EQ(alg.optimize, bottom_up_optimize);
}

} // namespace
