// Markings, states and the token game: counters, state bits, enabledness
// under guards, firing with the phase and capacity checks, the state table
// and its resets.
#include <gtest/gtest.h>

#include <string>

#include "../environment_once.h"
#include "astg/astg.h"
#include "astg_test_support.h"

namespace {

// These tests play the token game on small graphs, most of them built from arc lists. A test
// resets the state graph first, which sizes the markings and hands out the signals' state bits,
// then takes an initial marking and fires, compares or stores it. Errors are not thrown: they show
// in return values, in flow_status and in the selection with its message. The debug flag is
// global, so a test that raises it for a trace sets it back to 0. This constant starts the
// environment before any test runs.
const bool started = quor_test::start_environment_once();

using astg_test::graph_of;
using astg_test::handshake;
using astg_test::stdout_of;
using astg_test::trans;

// A place holds its tokens in one counter: marked answers 1 or 0, while nmarked gives the count
// itself, here 2.
TEST(AstgMarkings, CountersOfPlacesWithSeveralTokens) {
    astg_graph_t* g = graph_of("g", {{"a", ASTG_OUTPUT_SIG}}, {{"p1", "a+"}, {"a+", "p1"}});
    astg_vertex_t* p1 = astg_find_place(g, "p1", 0);
    p1->tokens = 2;
    EXPECT_EQ(astg_reset_state_graph(g), 1);
    astg_marking_t* m = astg_initial_marking(g);
    // One counter for the one place p1, however many tokens lie on it.
    EXPECT_EQ(m->counts->n, 1);
    EXPECT_EQ(astg_ba_nget(m->counts, p1->index), 2);
    EXPECT_EQ(astg_get_marked(m, p1), 1);
    EXPECT_EQ(astg_get_nmarked(m, p1), 2);
    astg_marking_t* copy = astg_dup_marking(m);
    EXPECT_EQ(astg_cmp_marking(m, copy), 0);
    // Clearing p1 in the copy must leave the original at 2, so the two compare as different (1)
    // from here on.
    astg_clr_marking(copy, p1);
    EXPECT_EQ(astg_cmp_marking(m, copy), 1);
    astg_delete_marking(copy);
    astg_delete_marking(m);
    astg_delete(g);
}

// Firing does not test that the input places are marked: p1 goes from 0 to -1. The next astg_mark
// on p1 then returns 1 for an overflow, and the call after that returns 0.
TEST(AstgMarkings, FiringFromAnEmptyPlaceOverflowsOnTheNextToken) {
    astg_graph_t* g = graph_of("g", {{"a", ASTG_OUTPUT_SIG}}, {{"p1", "a+"}, {"a+", "p2"}});
    astg_reset_state_graph(g);
    astg_marking_t* m = astg_initial_marking(g);
    astg_vertex_t* p1 = astg_find_place(g, "p1", 0);
    astg_fire(m, trans(g, "a+"));
    EXPECT_EQ(astg_get_nmarked(m, p1), -1);
    EXPECT_EQ(astg_mark(p1, m), 1);
    EXPECT_STREQ(g->sel_message, "place capacity overflow");
    EXPECT_TRUE(astg_get_selected(p1));
    // The selection that explains the error holds the place, not the transition that was fired.
    EXPECT_FALSE(astg_get_selected(trans(g, "a+")));
    EXPECT_EQ(astg_mark(p1, m), 0);
    astg_delete_marking(m);
    astg_delete(g);
}

// A level is the code bit xor the phase bit. The first a- finds a at 0, so the phase bit is set to
// make a start at 1; the code toggles to 1 and the level is 1 ^ 1 = 0. The second fall has no such
// way out, because the phase of a is already settled.
TEST(AstgMarkings, PhaseErrorsFlipTheStartLevelThenAreInconsistent) {
    astg_graph_t* g = graph_of("g", {{"a", ASTG_OUTPUT_SIG}},
                               {{"p1", "a-"}, {"a-", "p2"}, {"p2", "a-/1"}, {"a-/1", "p1"}});
    astg_find_place(g, "p1", 0)->tokens = 1;
    astg_reset_state_graph(g);
    astg_marking_t* m = astg_initial_marking(g);
    astg_fire(m, trans(g, "a-")); // a starts at 1
    EXPECT_EQ(g->phase_mask, 1u);
    EXPECT_EQ(g->flow_status, 0);
    EXPECT_EQ(m->code, 1u);
    astg_fire(m, trans(g, "a-/1")); // falls again: inconsistent
    EXPECT_EQ(g->flow_status, 6);
    EXPECT_STREQ(g->sel_message, "Inconsistent state assignment");
    EXPECT_TRUE(astg_get_selected(trans(g, "a-/1")));
    // The code toggles even for the inconsistent firing, from 1 back to 0; the error is carried by
    // flow_status alone.
    EXPECT_EQ(m->code, 0u);
    astg_delete_marking(m);
    astg_delete(g);
}

TEST(AstgMarkings, FiringThenReverseFiringRestoresTheMarking) {
    astg_graph_t* g = handshake();
    astg_reset_state_graph(g);
    // The implied place between a- and r+, reached through a- because it has no name to look up.
    astg_vertex_t* before_r = trans(g, "a-")->out_arcs->head;
    before_r->tokens = 1;
    astg_marking_t* m = astg_initial_marking(g);
    astg_marking_t* start = astg_dup_marking(m);
    astg_debug_flag = 5;
    std::string out = stdout_of([&] {
        astg_fire(m, trans(g, "r+"));
        astg_unfire(m, trans(g, "r+"));
    });
    astg_debug_flag = 0;
    // Input r has bit 0x2, behind output a with 0x1, so the code runs 0, 2, 0.
    EXPECT_EQ(out, "fire r+ = 0x2\nunfire r+ = 0x0\n");
    EXPECT_EQ(astg_cmp_marking(m, start), 0);
    astg_delete_marking(start);
    astg_delete_marking(m);
    astg_delete(g);
}

TEST(AstgStates, ResetsRebuildOnlyAfterChanges) {
    astg_graph_t* g = handshake();
    EXPECT_EQ(astg_reset_state_graph(g), 1);
    astg_state_t* state = astg_find_state(g, 0, 1);
    astg_add_marking(state, astg_initial_marking(g));
    // An unchanged graph answers 0 and keeps its state table, so the state added above is still
    // counted.
    EXPECT_EQ(astg_reset_state_graph(g), 0);
    EXPECT_EQ(astg_state_count(g), 1);
    // A new arc between existing vertices is enough of a change: the next reset rebuilds and drops
    // the stored states.
    astg_new_edge(trans(g, "r+")->out_arcs->head, trans(g, "r-"));
    EXPECT_EQ(astg_reset_state_graph(g), 1);
    EXPECT_EQ(astg_state_count(g), 0);
    astg_delete(g);
}

// Non-input signals take the low bits in signal order (o1 0x1, o2 0x2), inputs follow (i1 0x4),
// and a dummy gets no bit.
TEST(AstgStates, StateBitsGoToNonInputsFirst) {
    astg_graph_t* g = graph_of("g",
                               {{"i1", ASTG_INPUT_SIG},
                                {"o1", ASTG_OUTPUT_SIG},
                                {"d", ASTG_DUMMY_SIG},
                                {"o2", ASTG_INTERNAL_SIG}},
                               {});
    astg_debug_flag = 2;
    std::string out = stdout_of([&] { astg_reset_state_graph(g); });
    astg_debug_flag = 0;
    EXPECT_EQ(out, "i1: 0x4\no1: 0x1\nd: 0x0\no2: 0x2\n");
    EXPECT_EQ(g->n_state_bits, 3);
    EXPECT_EQ(g->n_noninput_bits, 2);
    EXPECT_EQ(g->too_many_state_bits, 0);
    // Code 5 is 0x4 | 0x1, so i1 and o1 are 1.
    EXPECT_EQ(stdout_of([&] { astg_print_state(g, 5); }), " i1=1 o1=1 d=0 o2=0\n");
    astg_delete(g);

    /* a code holds 32 signals; the 33rd shares bit 0 */
    astg_graph_t* wide = astg_new("wide");
    for (int i = 0; i < 33; i++)
        astg_find_signal(wide, ("o" + std::to_string(i)).c_str(), ASTG_OUTPUT_SIG, 1);
    // o31 takes the top bit, 1 << 31. Nothing is left for o32, whose state_bit is 0 like that of a
    // dummy, yet n_state_bits goes on counting to 33; too_many_state_bits tells the caller.
    astg_reset_state_graph(wide);
    EXPECT_EQ(astg_find_named_signal(wide, "o31")->state_bit, 0x80000000u);
    EXPECT_EQ(astg_find_named_signal(wide, "o32")->state_bit, 0u);
    EXPECT_EQ(wide->too_many_state_bits, 1);
    EXPECT_EQ(wide->n_state_bits, 33);
    astg_delete(wide);
}

TEST(AstgStates, GuardsReadTheRawCode) {
    astg_graph_t* g =
        astg_test::graph_from_text(".inputs a b\n.graph\np1 a+ ?b\na+ p1\n.marking {p1}\n.end\n");
    ASSERT_NE(g, nullptr);
    astg_reset_state_graph(g);
    astg_marking_t* m = astg_initial_marking(g);
    astg_vertex_t* a_plus = trans(g, "a+");
    // p1 is marked, so the count of 1 comes from the guard: b's bit is still 0 in the code.
    EXPECT_EQ(astg_disabled_count(a_plus, m), 1);
    m->code = astg_find_named_signal(g, "b")->state_bit;
    g->phase_mask = m->code; // b's level is 0 now, its raw bit still 1
    EXPECT_EQ(astg_disabled_count(a_plus, m), 0);
    astg_debug_flag = 2;
    std::string trace = stdout_of([&] { astg_disabled_count(a_plus, m); });
    EXPECT_EQ(trace.find("  sig b level 1\nsim b = 1\n"), 0u) << trace;
    // The last "sim" line is the value of the guard itself, after those of its inputs.
    EXPECT_EQ(trace.substr(trace.rfind("sim ")), "sim guard_p1_a_plus = 1\n") << trace;
    astg_debug_flag = 0;
    astg_delete_marking(m);
    astg_delete(g);
}

TEST(AstgStates, OnlyADummyEnabled) {
    astg_graph_t* g = graph_of("g", {{"a", ASTG_OUTPUT_SIG}, {"d", ASTG_DUMMY_SIG}},
                               {{"p1", "d"}, {"d", "p2"}, {"p2", "a+"}, {"a+", "p1"}});
    astg_find_place(g, "p1", 0)->tokens = 1;
    astg_reset_state_graph(g);
    astg_state_t* state = astg_find_state(g, 0, 1);
    astg_marking_t* m = astg_initial_marking(g);
    astg_add_marking(state, m);
    // The enabled word has a bit per signal with a state bit. d has none, so dummy_enabled is what
    // sets this marking apart from one that enables nothing.
    EXPECT_EQ(m->enabled, 0u);
    EXPECT_EQ(m->dummy_enabled, 1);
    EXPECT_EQ(astg_state_n_marking(state), 1);
    EXPECT_EQ(astg_state_code(state), 0u);
    astg_delete(g);
}

TEST(AstgStates, OneExplorationStepStoresTheMarkingOnce) {
    astg_graph_t* g = handshake();
    trans(g, "a-")->out_arcs->head->tokens = 1;
    astg_reset_state_graph(g);
    astg_flow_t flow{0, 0, g, astg_initial_marking(g)};
    // For a marking not met before, the call stores it and returns the enabled transitions, an
    // array the caller frees.
    array_t* enabled = astg_check_new_state(&flow, 0);
    ASSERT_NE(enabled, nullptr);
    ASSERT_EQ(array_length(enabled), 1);
    EXPECT_EQ(array_item(astg_vertex_t*, enabled, 0), trans(g, "r+"));
    EXPECT_TRUE(astg_get_useful(trans(g, "r+")));
    EXPECT_TRUE(astg_get_useful(trans(g, "r+")->in_arcs->tail) == 0);
    EXPECT_TRUE(astg_get_useful(trans(g, "a+")->in_arcs->tail)); // alone blocks a+
    array_free(enabled);
    // The same marking and code again give null, which is how an exploration ends on a cycle.
    EXPECT_EQ(astg_check_new_state(&flow, 0), nullptr);
    astg_generator gen;
    astg_state_t* state;
    int states = 0;
    astg_foreach_state(g, gen, state) states++;
    EXPECT_EQ(states, 1);
    astg_delete_marking(flow.marking);
    astg_delete(g);
}

// An index outside the counters is fatal: 3 is too large for an array made with 2.
TEST(AstgStatesDeath, BadIndexStops) {
    EXPECT_DEATH(
        {
            astg_ba_t* counts = astg_ba_new(2);
            astg_ba_inc(counts, 3, 1);
        },
        "^Fatal error: file astg/astg_flow\\.c, line [0-9]+\nbad index\n$");
    EXPECT_DEATH(
        {
            astg_graph_t* g = handshake();
            astg_reset_state_graph(g);
            astg_marking_t* m = astg_initial_marking(g);
            astg_get_nmarked(m, astg_new_place(g, "late", 0));
        },
        "bad index");
}

} // namespace
