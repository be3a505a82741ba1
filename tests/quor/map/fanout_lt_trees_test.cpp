// LT-trees: the chains of "lt_trees" (their table, the gap limit, the
// two-level endings) and the mixed chains of "mixed_lt_trees" (their size
// limits), on problems set up by hand.
#include "fanout_problem_support.h"

namespace {

using namespace fanout_problem_test;

const bool started = quor_test::start_environment_once();

// Sinks of one set, their required times rising by step from first, their
// loads cycling through 1 .. load_cycle.
std::vector<std::pair<double, delay_time_t>> rising_sinks(int n, double first, double step, int load_cycle) {
    std::vector<std::pair<double, delay_time_t>> list;
    for (int i = 0; i < n; i++)
        list.push_back({1.0 + i % load_cycle, {first + step * i, first + step * i}});
    return list;
}

// Every test restores the gap limits and the size limits.
class LtTrees : public FanoutProblem {
  protected:
    void TearDown() override {
        fanout_alg_settings::lt_trees_max_gaps = 5;
        fanout_alg_settings::mixed_lt_trees_max_gaps = 3;
        fanout_alg_settings::mixed_lt_trees_max_x = 10;
        fanout_alg_settings::mixed_lt_trees_max_y = 10;
        FanoutProblem::TearDown();
    }
    // The problem of n0 sinks of the signal and n1 of its complement.
    sink_pair problem(int n0, int n1) {
        return sink_pair(sinks(rising_sinks(n0, 5, 1, 3)), sinks(rising_sinks(n1, 4, 2, 2), 100));
    }
    // Runs an algorithm: its result, the tree's shape ("-" without a tree),
    // with the serving and the cost checked.
    std::string run(int (*optimize)(fanout_info_t*, array_t*, fanout_cost_t*), sink_pair& sets) {
        array_t* result = fanout_tree_alloc();
        fanout_cost_t cost;
        std::string shape = "-";
        if (optimize(sets.pair, result, &cost)) {
            shape = tree_shape(result);
            EXPECT_EQ(serving_fault(result, sets.pair), "") << shape;
            expect_near_time(rechecked_required(result), cost.slack);
        }
        fanout_tree_free(result, 0);
        return shape;
    }
};

// True when the chain from element (g, p, a, s, k) drives a sink of set s
// at some level.
bool chain_drives_sinks(multidim_t* table, int n, int g, int p, int a, int s, int k) {
    while (a < n && k >= 0) {
        const lt_tree_t& element = lt_tree_at(table, g, p, a, s, k);
        if (element.balanced != 0)
            return false;
        if (element.split[s] > a)
            return true;
        int q = fanout_delay_get_buffer_polarity(element.gate) ? 1 - p : p;
        if (q == s)
            k--;
        g = element.gate;
        p = q;
    }
    return false;
}

TEST_F(LtTrees, WithOneGapAChainReachesTheOtherPolarityOnlyThroughTwoLevelEndings) {
    set_source_drive(0.5);
    add_source(0);
    sink_pair sets = problem(3, 8);
    struct Case {
        int max_gaps;
        bool direct; // some chain of the wrong polarity drives sinks itself
    } cases[] = {{1, false}, {5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max_gaps);
        fanout_alg_settings::lt_trees_max_gaps = c.max_gaps;
        multidim_t* table = lt_trees_optimize_one_source(sets.pair);
        EXPECT_EQ(table->dims[4], c.max_gaps);
        bool direct = false;
        for (int s = 0; s < 2; s++)
            for (int a = 0; a < sets.pair[s].n_sinks; a++)
                for (int g = 0; g < table->dims[0]; g++)
                    for (int k = 0; k < c.max_gaps; k++) {
                        int p = g < 3 ? 1 - s : 0;
                        if (p == s)
                            continue;
                        direct |= chain_drives_sinks(table, sets.pair[s].n_sinks, g, p, a, s, k);
                    }
        EXPECT_EQ(direct, c.direct);
        multidim_free(table);
    }
}

TEST_F(LtTrees, SinksThatFitOneLevelAreDrivenDirectly) {
    /* a source of no drive and sinks equally critical: any buffer is slower */
    add_source(0);
    sink_pair sets(equal_sinks(3, 1.0, 5), {});
    multidim_t* table = lt_trees_optimize_one_source(sets.pair);
    const lt_tree_t& element = lt_tree_at(table, 3, 0, 0, 0, 4);
    EXPECT_EQ(element.balanced, 0);
    EXPECT_EQ(element.split[0], 3);
    multidim_free(table);
    EXPECT_EQ(run(lt_trees_optimize, sets), "s[0 1 2]");
}

TEST_F(LtTrees, ATwoLevelEndingKeepsTheBestFitAssignmentOfItsEvaluation) {
    add_source(0);
    sink_pair sets = problem(8, 0);
    /* a drives sinks 0 and 1 and inv2; inv2 ends the chain with two copies */
    EXPECT_EQ(run(lt_trees_optimize, sets), "s[0 1 2[2[2] 2[3 4 5 6 7]]]");
    multidim_t* table = lt_trees_optimize_one_source(sets.pair);
    const lt_tree_t& ending = lt_tree_at(table, 2, 1, 2, 0, 4);
    ASSERT_EQ(ending.balanced, 1);
    EXPECT_EQ(ending.two_level.buffer, 2);
    int k = 2;
    std::vector<int> assignment(6, -1);
    compute_best_fit_required_time(&sets.pair[0], 2, 2, 2, &k, assignment.data());
    EXPECT_EQ(assignment, (std::vector<int>{0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(ending.two_level.n_copies, k);
    multidim_free(table);
}

TEST_F(LtTrees, BothPolaritiesFromEitherSource) {
    struct Case {
        int polarity;
        double drive;
        int n0, n1;
        const char* shape;
    } cases[] = {
        /* each polarity its own chain, the complement's through inv2 */
        {0, 0.5, 3, 3, "s[2[100 0[101 0[102]]] 0[0 1 0[2]]]"},
        /* a weaker source leaves both chains to one buffer each */
        {0, 1.0, 3, 3, "s[0[0 1 0[2]] 1[100 0[101 0[102]]]]"},
        {1, 0.5, 3, 3, nullptr},
        {0, 0.0, 8, 8, nullptr},
        {1, 2.0, 8, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.polarity << " " << c.drive << " " << c.n0 << "+" << c.n1);
        fanout_delay_free_sources();
        set_source_drive(c.drive);
        add_source(c.polarity);
        sink_pair sets = problem(c.n0, c.n1);
        std::string shape = run(lt_trees_optimize, sets);
        if (c.shape) {
            EXPECT_EQ(shape, c.shape);
        }
        EXPECT_NE(shape, "-");
    }
}

TEST_F(LtTrees, GapLimitsBelowOneCountAsOneAndKeepTheirValue) {
    set_source_drive(0.5);
    add_source(0);
    sink_pair sets = problem(3, 3);
    struct Algorithm {
        const char* name;
        int (*optimize)(fanout_info_t*, array_t*, fanout_cost_t*);
        int* max_gaps;
    } algorithms[] = {{"lt_trees", lt_trees_optimize, &fanout_alg_settings::lt_trees_max_gaps},
                      {"mixed_lt_trees", mixed_lt_trees_optimize, &fanout_alg_settings::mixed_lt_trees_max_gaps}};
    for (const Algorithm& algorithm : algorithms) {
        *algorithm.max_gaps = 1;
        std::string one = run(algorithm.optimize, sets);
        for (int value : {0, -4}) {
            SCOPED_TRACE(std::string(algorithm.name) + " " + std::to_string(value));
            *algorithm.max_gaps = value;
            EXPECT_EQ(run(algorithm.optimize, sets), one);
            EXPECT_EQ(*algorithm.max_gaps, value);
        }
    }
}

/* ------------------------------------------------------------------------ */

TEST_F(LtTrees, MixedChainsServeBothPolaritiesWithinTheSizeLimits) {
    set_source_drive(0.5);
    add_source(0);
    struct Case {
        int n0, n1;
        const char* shape; // "-": no tree
    } cases[] = {
        {0, 3, "-"},
        {3, 0, "-"},
        /* both beyond the default limits of 10 */
        {11, 11, "-"},
        {11, 5, nullptr},
        {5, 11, nullptr},
        {1, 1, nullptr},
        /* a takes no sink (one gap) and inverters alternate between the sets */
        {3, 3, "s[2[100 2[0 1 2[101 2[2 2[102]]]]]]"},
        {4, 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n0 << "+" << c.n1);
        sink_pair sets = problem(c.n0, c.n1);
        std::string shape = run(mixed_lt_trees_optimize, sets);
        if (c.shape)
            EXPECT_EQ(shape, c.shape);
        else
            EXPECT_NE(shape, "-");
    }
}

TEST_F(LtTrees, MixedSizeLimitsAreProperties) {
    add_source(0);
    sink_pair sets = problem(4, 4);
    fanout_alg_t alg = {};
    struct Case {
        void (*update)(fanout_alg_t*, fanout_prop_t*);
        int value;
        int* setting;
    } cases[] = {
        {mixed_lt_trees_set_max_x_index, 3, &fanout_alg_settings::mixed_lt_trees_max_x},
        {mixed_lt_trees_set_max_y_index, 3, &fanout_alg_settings::mixed_lt_trees_max_y},
        {mixed_lt_trees_set_max_n_gaps, 2, &fanout_alg_settings::mixed_lt_trees_max_gaps},
        {lt_trees_set_max_n_gaps, 2, &fanout_alg_settings::lt_trees_max_gaps},
    };
    for (const Case& c : cases) {
        fanout_prop_t prop = {(char*)"p", c.value, c.update};
        prop.update(&alg, &prop);
        EXPECT_EQ(*c.setting, c.value);
    }
    /* 4 + 4 sinks beyond limits of 3 and 3 */
    EXPECT_EQ(run(mixed_lt_trees_optimize, sets), "-");
    fanout_alg_settings::mixed_lt_trees_max_y = 4;
    EXPECT_NE(run(mixed_lt_trees_optimize, sets), "-");

    lt_trees_init(network.get(), &alg);
    EXPECT_EQ(alg.optimize, lt_trees_optimize);
    mixed_lt_trees_init(network.get(), &alg);
    EXPECT_EQ(alg.optimize, mixed_lt_trees_optimize);
}

} // namespace
