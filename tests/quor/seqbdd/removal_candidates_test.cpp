// The first phase of remove_latches on reachable sets given directly: which
// latches have recoding functions, their on-sets and don't cares, the
// support limit, and the distance of a latch output to the outputs.
#include "seqbdd_test_support.h"

namespace {

const bool started = ntbdd_test::start_once();

struct candidates_fixture_t : ::testing::Test {
    bdd_manager_t* manager = bdd_start(3);
    array_t* vars = array_make(bdd_t*, 3);
    array_t* names = array_make(node_t*, 3);
    prl_options_t options;

    candidates_fixture_t() {
        for (int i = 0; i < 3; i++) {
            array_store_last(bdd_t*, vars, bdd_get_variable(manager, (unsigned int)i));
            array_store_last(node_t*, names, nullptr);
        }
        prl_options_init(&options);
    }
    ~candidates_fixture_t() override {
        for (int i = 0; i < 3; i++)
            bdd_free(array_item(bdd_t*, vars, i));
        array_free(vars);
        array_free(names);
        bdd_end(manager);
    }
    bdd_t* var(int i) { return array_item(bdd_t*, vars, i); }
    // The candidates of `reachable` and what was written on quorerr.
    array_t* find(bdd_t* reachable, std::string* messages) {
        array_t* result = nullptr;
        *messages = quor_test::quor_streams_of([&] {
                        result = prl_find_removal_candidates(reachable, vars, names, &options);
                    }).second;
        return result;
    }
};

TEST_F(candidates_fixture_t, TwoEqualLatchesGiveOneCandidateOfSupportOne) {
    bdd_t* equal = bdd_xnor(var(0), var(1));
    options.verbose = 1;
    std::string messages;
    array_t* found = find(equal, &messages);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(array_length(found), 1);
    prl_removal_candidate_t* c = array_item(prl_removal_candidate_t*, found, 0);
    EXPECT_TRUE(bdd_equal(c->var, var(0)));
    EXPECT_TRUE(bdd_equal(c->onset, var(1)));
    EXPECT_TRUE(bdd_is_tautology(c->dcset, 0));
    EXPECT_TRUE(bdd_is_tautology(c->reachable, 1));
    EXPECT_EQ(c->support_size, 1);
    EXPECT_EQ(messages, "remove latch [] of support 1\n");
    prl_removal_candidates_free(found);
    bdd_free(equal);
}

TEST_F(candidates_fixture_t, EveryStateReachableGivesNoCandidate) {
    bdd_t* all = bdd_one(manager);
    std::string messages;
    array_t* found = find(all, &messages);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(array_length(found), 0);
    prl_removal_candidates_free(found);
    bdd_free(all);
}

// x2 = x0 XOR x1 over the reachable states: each variable needs the two
// others; once one is taken the rest are free.
TEST_F(candidates_fixture_t, SupportLimitKeepsLatchesOfWiderFunctions) {
    bdd_t* parity = bdd_xor(var(0), var(1));
    bdd_t* reachable = bdd_xnor(var(2), parity);
    options.verbose = 1;
    for (int limit : {1, 2}) {
        options.max_fanin = limit;
        std::string messages;
        array_t* found = find(reachable, &messages);
        ASSERT_NE(found, nullptr);
        if (limit == 1) {
            EXPECT_EQ(array_length(found), 0);
            EXPECT_EQ(messages, "latch support 2 too large\nlatch support 2 too large\n"
                                "latch support 2 too large\n");
        } else {
            ASSERT_EQ(array_length(found), 1);
            prl_removal_candidate_t* c = array_item(prl_removal_candidate_t*, found, 0);
            bdd_t* expected = bdd_xor(var(1), var(2));
            EXPECT_TRUE(bdd_equal(c->onset, expected));
            bdd_free(expected);
            EXPECT_EQ(messages, "remove latch [] of support 2\n");
        }
        prl_removal_candidates_free(found);
    }
    bdd_free(reachable);
    bdd_free(parity);
}

// Unreachable assignments of the other latches are don't cares of the
// recoding function: with x1 = 1 unreachable, x0 = x2 leaves x1 out.
TEST_F(candidates_fixture_t, UnreachableAssignmentsBecomeDontCares) {
    bdd_t* same = bdd_xnor(var(0), var(2));
    bdd_t* reachable = bdd_and(same, var(1), 1, 0);
    std::string messages;
    array_t* found = find(reachable, &messages);
    ASSERT_NE(found, nullptr);
    ASSERT_GE(array_length(found), 1);
    prl_removal_candidate_t* c = array_item(prl_removal_candidate_t*, found, 0);
    EXPECT_TRUE(bdd_equal(c->var, var(0)));
    EXPECT_EQ(c->support_size, 1);
    EXPECT_TRUE(bdd_leq(c->onset, var(2), 1, 1));
    bdd_t* upper = bdd_or(c->onset, c->dcset, 1, 1);
    EXPECT_TRUE(bdd_leq(var(2), upper, 1, 1));
    bdd_free(upper);
    prl_removal_candidates_free(found);
    bdd_free(reachable);
    bdd_free(same);
}

// A latch output whose fanouts reconverge: the distance counts the longer
// path in full, whichever fanout is reached first.
TEST(OutputDistance, ReconvergentFanoutCountsTheFullDistance) {
    network_t* network = seqbdd_test::read_fixture("read_blif", "reconvergent.blif");
    ASSERT_NE(network, nullptr);
    node_t* q = network_find_node(network, (char*)"q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(prl_latch_output_distance(q), 3);
    network_free(network);
}

} // namespace

namespace {

// Local retiming merges two latches read only by one node into one latch
// after it, initialised to the node's value in the initial state, and the
// machine keeps its behaviour.
TEST(LocalRetime, TwoLatchesIntoOneNodeBecomeOneLatch) {
    network_t* network = seqbdd_test::read_fixture("read_blif", "two_into_one.blif");
    ASSERT_NE(network, nullptr);
    std::string out = quor_test::quor_streams_of([&] { Prl_LocalRetime(network, 1); }).first;
    EXPECT_EQ(out, "latches moved forward node o\n");
    ASSERT_EQ(lsLength(network->latch), 1);
    latch_t* latch = (latch_t*)network->latch->first->data;
    EXPECT_EQ(latch->initial_value, 1);
    EXPECT_EQ(latch->current_value, 1);
    int status = -1;
    quor_test::quor_streams_of([&] {
        status = com_execute(&network,
                             ("verify_fsm " + seqbdd_test::fixture("two_into_one.blif")).c_str());
    });
    EXPECT_EQ(status, 0);
    network_free(network);
}

} // namespace
