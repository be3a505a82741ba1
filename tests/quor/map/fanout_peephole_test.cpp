// The peephole pass over hand-made fanout trees: resizing and where it
// stops, the cost lines, flattening into one inverter and the merging of
// sibling buffers.
#include "fanout_tree_test_support.h"

namespace {

using namespace fanout_tree_test;

const bool started = quor_test::start_environment_once();

// buffer_two_inverters.genlib: buf (area 3, load 1, block 1, drive 0.3),
// inv1 (area 1, load 1, block 1, drive 0.2), inv2 (area 2, load 2, block
// 0.5, drive 0.1). Sinks 0.. read a, sinks 10.. its complement.
class Peephole : public FanoutProblem {
  protected:
    void SetUp() override { read_library("buffer_two_inverters.genlib"); }
    struct Result {
        std::string shape;
        std::string out;
        fanout_cost_t cost;
    };
    // The pass over the tree (the entry cost from the check) with the
    // source a of polarity 0 driving it.
    Result run(const std::string& shape, std::vector<gate_link_t> links, int debug = 0) {
        fanout_delay_add_source(a, 0);
        array_t* tree = fanout_tree_alloc();
        insert_shape(tree, shape, first_source(), links);
        Result result;
        result.cost = checked_cost(tree);
        fanout_tree_node(tree, 0)->required = {-99, -99};
        result.out = quor_test::quor_streams_of([&] {
                         fanout_tree_peephole_optimize(tree, &result.cost, nullptr, debug);
                     }).first;
        result.shape = tree_shape(tree);
        /* the cost reported is the tree's */
        fanout_cost_t checked = checked_cost(tree);
        EXPECT_NEAR(result.cost.slack.rise, checked.slack.rise, 1e-9) << shape;
        EXPECT_NEAR(result.cost.slack.fall, checked.slack.fall, 1e-9) << shape;
        EXPECT_NEAR(result.cost.area, checked.area, 1e-9) << shape;
        expect_time(fanout_tree_node(tree, 0)->required, checked.slack.rise, checked.slack.fall);
        fanout_tree_free(tree, 0);
        fanout_delay_free_sources();
        return result;
    }
};

TEST_F(Peephole, OnlySinksStayAsTheyAre) {
    prepare();
    struct Case {
        int debug;
        const char* out;
    } cases[] = {
        {0, ""},
        {-1, "before peephole: a(0.00) s(6.0000 7.0000)\tafter peephole: a(0.00) s(6.0000 7.0000)\n"},
        /* not better: printed at any level */
        {2, "before peephole: a(0.00) s(6.0000 7.0000)\tafter peephole: a(0.00) s(6.0000 7.0000)\n"},
    };
    for (const Case& c : cases) {
        Result r = run("src(1,0,2)", sinks({{1.0, {10, 10}}, {2.0, {6, 8}}, {1.5, {9, 7}}}), c.debug);
        EXPECT_EQ(r.shape, "src(1,0,2)");
        EXPECT_EQ(r.out, c.out) << c.debug;
        expect_time(r.cost.slack, 6, 7);
    }
}

TEST_F(Peephole, ResizingFollowsTheMostCriticalChild) {
    /* a drives 0.5 per unit of load */
    prepare(0.5);
    struct Case {
        const char* what;
        double sink, inverted; // required times of sink 0 and of sink 10
        int debug;
        std::string shape, out;
    } cases[] = {
        /* the sink is the most critical child: nothing is tried */
        {"sink first", 1, 10, 1, "src(0,inv1(10))",
         "before peephole: a(1.00) s(0.0000 0.0000)\tafter peephole: a(1.00) s(0.0000 0.0000)\n"},
        /* inv1 -0.2 at its input, a -1.2; inv2 0.4 at its input, a -1.1 */
        {"inverter first", 10, 1, -1, "src(0,inv2(10))",
         "before peephole: a(1.00) s(-1.2000 -1.2000)\tafter peephole: a(2.00) s(-1.1000 -1.1000)\n"},
        /* better: nothing printed below level -1 */
        {"inverter first, quiet", 10, 1, 1, "src(0,inv2(10))", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<gate_link_t> links = sinks({{1.0, {c.sink, c.sink}}});
        links.push_back({z, 10, 1.0, {c.inverted, c.inverted}});
        Result r = run("src(0,inv1(10))", links, c.debug);
        EXPECT_EQ(r.shape, c.shape);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(Peephole, SiblingBuffersMergeWhileTheirSlackLasts) {
    /* a drives 1 per unit: with sinks of load 5 each, driving them directly
       violates, so the buffers stay and are merged when they can */
    prepare(1.0);
    struct Case {
        double required; // of both sinks
        std::string shape;
        double slack, area;
    } cases[] = {
        /* one buf for both: 8 - 0.3 * 10 = 5 against an arrival of 2 + 1 */
        {8, "src(buf(0,1))", 3, 3},
        /* 5.5 - 3 = 2.5 < 3: each keeps its own */
        {5.5, "src(buf(0),buf(1))", 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.required);
        delay_time_t r = {c.required, c.required};
        Result result = run("src(buf(0),buf(1))", sinks({{5.0, r}, {5.0, r}}));
        EXPECT_EQ(result.shape, c.shape);
        expect_time(result.cost.slack, c.slack, c.slack);
        EXPECT_DOUBLE_EQ(result.cost.area, c.area);
    }
}

TEST_F(Peephole, ChainsServingBothPolaritiesFlattenWhenNotWorse) {
    struct Case {
        const char* what;
        double drive, load, required; // of a, and of each sink
        std::string shape;
    } cases[] = {
        /* a free source: one inverter, the smaller one since both meet
           their times */
        {"free source", 0.0, 1.0, 10, "src(inv1(10,11),0)"},
        /* a slow source with heavy sinks: a keeps driving one buf, which
           takes the sinks itself instead of through the second buf */
        {"slow source", 1.0, 5.0, 5, "src(buf(inv2(10,11),0))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prepare(c.drive);
        delay_time_t r = {c.required, c.required};
        std::vector<gate_link_t> links = sinks({{c.load, r}});
        std::vector<gate_link_t> others = sinks({{c.load, r}, {c.load, r}}, 10);
        links.insert(links.end(), others.begin(), others.end());
        EXPECT_EQ(run("src(buf(buf(0,inv1(10,11))))", links).shape, c.shape);
        fanout_delay_end();
        prepared = false;
    }
}

} // namespace
