// Two-level fanout trees: the best-fit and balanced assignment rules with
// their dropping of empty copies, the best tree of one driver, and the
// "two_level" and "balanced" algorithms on problems set up by hand.
#include "fanout_problem_support.h"

namespace {

using namespace fanout_problem_test;

const bool started = quor_test::start_environment_once();

const char* const EMPTY_COPIES = "balanced: Some buffers in the two-level tree are not assigned sinks\n";

// Sinks in sink order: 0 and 1 critical, 2 and 3 late; sink 2 is the
// heaviest.
const std::vector<std::pair<double, delay_time_t>> MIXED_SINKS = {
    {1.0, {5, 5}}, {1.0, {6, 6}}, {2.0, {20, 20}}, {1.0, {21, 21}}};

using TwoLevelRules = FanoutProblem;

TEST_F(TwoLevelRules, AssignmentsRequiredTimesAndDroppedCopies) {
    struct Case {
        const char* what;
        two_level_fit_fn rule;
        std::vector<std::pair<double, delay_time_t>> sinks;
        int copies;
        std::vector<int> assignment;
        int used;
        double required; // at the driver's intrinsic point
        bool message;
    } cases[] = {
        /* best fit: sink 0 alone (4.9 at inv2's intrinsic point), the others
           on the second copy (6 - 0.1 * 4); taken through inv2 (4.4) and
           buf driving two inv2 inputs (4.4 - 0.3 * 4) */
        {"best fit, two copies", compute_best_fit_required_time, MIXED_SINKS, 2, {0, 1, 1, 1}, 2, 3.2, false},
        /* balanced by load: copy 0 gets 0 and 2 (5 - 0.1 * 3 = 4.7) */
        {"balanced, two copies", compute_balanced_required_time, MIXED_SINKS, 2, {0, 1, 0, 1}, 2, 3.0, false},
        {"best fit, three copies", compute_best_fit_required_time, MIXED_SINKS, 3, {0, 1, 2, 2}, 3, 2.6, false},
        /* more copies than sinks: the empty ones are dropped once */
        {"best fit, six copies", compute_best_fit_required_time, MIXED_SINKS, 6, {0, 1, 2, 3}, 4, 4.4 - 0.3 * 8, true},
        {"balanced, six copies", compute_balanced_required_time, MIXED_SINKS, 6, {0, 1, 2, 3}, 4, 4.4 - 0.3 * 8, true},
        /* sinks without load all go to the first copy */
        {"balanced, no loads", compute_balanced_required_time, {{0.0, {5, 5}}, {0.0, {7, 7}}, {0.0, {9, 9}}}, 3,
         {0, 0, 0}, 1, 4.5 - 0.3 * 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink_set set(sinks(c.sinks));
        int k = c.copies;
        std::vector<int> assignment(c.sinks.size(), -1);
        delay_time_t required;
        std::string out =
            quor_test::quor_streams_of([&] { required = c.rule(&set.info, 0, 0, 2, &k, assignment.data()); }).first;
        EXPECT_EQ(assignment, c.assignment);
        EXPECT_EQ(k, c.used);
        expect_near_time(required, {c.required, c.required});
        EXPECT_EQ(out, c.message ? EMPTY_COPIES : "");
    }
}

TEST_F(TwoLevelRules, LaterPositionsAssignOnlyTheRest) {
    sink_set set(sinks(MIXED_SINKS));
    int k = 2;
    std::vector<int> assignment(2, -1);
    delay_time_t required = compute_best_fit_required_time(&set.info, 0, 2, 2, &k, assignment.data());
    EXPECT_EQ(assignment, (std::vector<int>{0, 1}));
    /* 20 - 0.2 - 0.5, then buf at 4: 19.3 - 1.2 */
    expect_near_time(required, {18.1, 18.1});
}

TEST_F(TwoLevelRules, BestTreeOfADriverKeepsTheEarlierOfEqualCandidates) {
    int source = add_source(0);
    sink_set set(equal_sinks(3, 1.0, 10));
    struct Case {
        const char* what;
        bool equal_inverters;
        int inverting;
        int buffer;
    } cases[] = {
        /* inv2 is faster: 10 - 0.1 - 0.5 per copy */
        {"inverters", false, 1, 2},
        /* inv2 given inv1's delays: inv1 stays */
        {"equal inverters", true, 1, 1},
        {"non-inverting", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fanout_delay_entry(2)->block = c.equal_inverters ? delay_time_t{1, 1} : delay_time_t{0.5, 0.5};
        fanout_delay_entry(2)->drive = c.equal_inverters ? delay_time_t{0.2, 0.2} : delay_time_t{0.1, 0.1};
        two_level_t element = TWO_LEVEL_INIT_VALUE;
        best_one_source(&set.info, &element, source, 0, c.inverting);
        EXPECT_EQ(element.buffer, c.buffer);
        /* a source of no drive gains from every further copy */
        EXPECT_EQ(element.n_copies, 3);
        EXPECT_DOUBLE_EQ(element.area, 3 * fanout_delay_get_area(c.buffer));
        /* an element at least as good is kept */
        two_level_t better = {7, 1, {50, 50}, 1.0};
        best_one_source(&set.info, &better, source, 0, c.inverting);
        EXPECT_EQ(better.buffer, 7);
    }
}

/* ------------------------------------------------------------------------ */

struct algorithm_t {
    const char* name;
    int (*optimize)(fanout_info_t*, array_t*, fanout_cost_t*);
};
const algorithm_t TWO_LEVEL_ALGORITHMS[] = {{"two_level", two_level_optimize}, {"balanced", balanced_optimize}};

using TwoLevelAlgorithms = FanoutProblem;

TEST_F(TwoLevelAlgorithms, OneEmptySetGivesTheSourceWithCopiesForTheOther) {
    /* a drives 0.5 per unit: one copy beats more, inv2 beats inv1 and a
       buffer in front */
    set_source_drive(0.5);
    struct Case {
        int polarity; // of the source
        int empty_set;
        const char* shape;
        double required;
    } cases[] = {
        /* inv2 at 10 - 0.2 - 0.5, a at 9.3 - 0.5 * 2 */
        {0, 0, "s[2[100 101]]", 8.3},
        /* buf at 10 - 0.6 - 1, a at 8.4 - 0.5 */
        {1, 0, "s[0[100 101]]", 7.9},
        {0, 1, "s[0[0 1]]", 7.9},
    };
    for (const algorithm_t& algorithm : TWO_LEVEL_ALGORITHMS) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(algorithm.name) + " " + c.shape);
            fanout_delay_free_sources();
            add_source(c.polarity);
            std::vector<gate_link_t> full = equal_sinks(2, 1.0, 10, c.empty_set == 0 ? 100 : 0);
            sink_pair sets(c.empty_set == 0 ? std::vector<gate_link_t>{} : full,
                           c.empty_set == 0 ? full : std::vector<gate_link_t>{});
            array_t* result = fanout_tree_alloc();
            fanout_cost_t cost;
            std::string out;
            int served = 0;
            out = quor_test::quor_streams_of([&] { served = algorithm.optimize(sets.pair, result, &cost); }).first;
            ASSERT_EQ(served, 1);
            EXPECT_EQ(out, "");
            EXPECT_EQ(tree_shape(result), c.shape);
            expect_near_time(cost.slack, {c.required, c.required});
            expect_near_time(rechecked_required(result), cost.slack);
            fanout_tree_free(result, 0);
        }
    }
}

TEST_F(TwoLevelAlgorithms, BothPolaritiesAreServedAndTheCostIsTheTreesOwn) {
    set_source_drive(0.2);
    for (const algorithm_t& algorithm : TWO_LEVEL_ALGORITHMS) {
        for (int polarity = 0; polarity < 2; polarity++) {
            SCOPED_TRACE(std::string(algorithm.name) + " polarity " + std::to_string(polarity));
            fanout_delay_free_sources();
            add_source(polarity);
            sink_pair sets(sinks(MIXED_SINKS), sinks({{1.0, {8, 9}}, {3.0, {4, 12}}, {0.5, {30, 30}}}, 100));
            array_t* result = fanout_tree_alloc();
            fanout_cost_t cost;
            ASSERT_EQ(algorithm.optimize(sets.pair, result, &cost), 1);
            EXPECT_EQ(serving_fault(result, sets.pair), "");
            expect_near_time(rechecked_required(result), cost.slack);
            fanout_tree_free(result, 0);
        }
    }
}

TEST_F(TwoLevelAlgorithms, TheSourceCarriesATreePerSetOrAGateCarriesTheOther) {
    std::string odd_pins, even_pins;
    for (int i = 0; i < 16; i += 2) {
        even_pins += (i ? " " : "") + std::to_string(100 + i);
        odd_pins += (i ? " " : "") + std::to_string(101 + i);
    }
    struct Case {
        double drive;
        int n_other; // sinks of the complement
        std::string shape;
    } cases[] = {
        /* a source of no drive gives every sink its own copy */
        {0.0, 2, "s[0[0] 0[1] 2[100] 2[101]]"},
        /* a weak source drives one copy per set, the lighter inverter */
        {1.0, 2, "s[0[0 1] 1[100 101]]"},
        /* a weaker one with many complement sinks: one buffer carries two
           inverters sharing them */
        {2.0, 16, "s[0[0 1] 0[2[" + even_pins + "] 2[" + odd_pins + "]]]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        fanout_delay_free_sources();
        set_source_drive(c.drive);
        add_source(0);
        sink_pair sets(equal_sinks(2, 1.0, 10), equal_sinks(c.n_other, 1.0, 10, 100));
        fanout_cost_t cost;
        array_t* result = fanout_tree_alloc();
        ASSERT_EQ(two_level_optimize(sets.pair, result, &cost), 1);
        EXPECT_EQ(tree_shape(result), c.shape);
        expect_near_time(rechecked_required(result), cost.slack);
        fanout_tree_free(result, 0);
    }
}

TEST_F(TwoLevelAlgorithms, InitsInstallTheirOptimisations) {
    fanout_alg_t alg = {};
    two_level_init(network.get(), &alg);
    EXPECT_EQ(alg.optimize, two_level_optimize);
    balanced_init(network.get(), &alg);
    EXPECT_EQ(alg.optimize, balanced_optimize);
}

} // namespace
