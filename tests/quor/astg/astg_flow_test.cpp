// The token flow, initial markings and the BLIF circuit of the state
// graph.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../environment_once.h"
#include "../stream_text.h"
#include "astg/astg.h"
#include "astg_test_support.h"
#include "io/io.h"
#include "network/network.h"
#include "node/node.h"

namespace {

// Runs the token flow on small graphs and checks its status, the state table, the ways of finding
// or setting an initial marking, and the BLIF text made from the states. The graphs come from text
// or from lists of signals and edges, and most tests place the tokens by hand before the flow
// runs. Messages are caught from standard output and compared exactly, while BLIF goes to a
// separate stream that blif_of returns as text. The last test reads that text back into a network
// and looks up its terminals.
const bool started = quor_test::start_environment_once();

using astg_test::graph_from_text;
using astg_test::graph_of;
using astg_test::handshake;
using astg_test::stdout_of;
using astg_test::trans;

std::string blif_of(astg_graph_t* graph, const char* latch_type = "as") {
    return stream_text([&](FILE* file) { astg_to_blif(file, graph, latch_type); });
}

// A ring of the given signal (type) with a dummy self-loop whose place is
// marked, so a dummy is enabled in every marking.
astg_graph_t* ring_with_busy_dummy(int type) {
    // Place q and dummy d feed each other, so firing d returns the token to q and d stays enabled
    // while b goes up and down.
    astg_graph_t* g = graph_of("busy", {{"b", type}, {"d", ASTG_DUMMY_SIG}},
                               {{"b+", "b-"}, {"b-", "b+"}, {"q", "d"}, {"d", "q"}});
    astg_find_place(g, "q", 0)->tokens = 1;
    // The token lies on the place before b+, so b rises first.
    trans(g, "b+")->in_arcs->tail->tokens = 1;
    g->has_marking = 1;
    return g;
}

// The two graphs differ only in the type of b: as an output it gives status 4, as an input 0.
TEST(AstgFlow, MarkingsWithDummiesEnabledHideTheOutputs) {
    astg_graph_t* output = ring_with_busy_dummy(ASTG_OUTPUT_SIG);
    EXPECT_EQ(astg_token_flow(output, 0), 4);
    astg_graph_t* input = ring_with_busy_dummy(ASTG_INPUT_SIG);
    EXPECT_EQ(astg_token_flow(input, 0), 0);
    astg_delete(output);
    astg_delete(input);
}

TEST(AstgFlow, AnUnchangedGraphIsNotExploredAgain) {
    // After a+ the output b+ is enabled, but after a+/1, with the same levels a=1 b=0, it is not.
    // The flow reports this conflict as status 4.
    astg_graph_t* g =
        graph_from_text(".model csc\n.inputs a\n.outputs b\n.graph\na+ b+\nb+ a-\na- b-\nb- a+/1\n"
                        "a+/1 a-/1\na-/1 a+\n.marking {<a-/1,a+>}\n.end\n");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(astg_token_flow(g, 0), 4);
    EXPECT_EQ(astg_state_count(g), 4);
    // The debug flag is global, so it is set back to 0 right after the call to keep later tests
    // from printing.
    astg_debug_flag = 2;
    // The second call still returns 4, taken from the earlier run, and the printed redo=0 shows
    // that nothing was explored.
    std::string out = stdout_of([&] { EXPECT_EQ(astg_token_flow(g, 1), 4); });
    astg_debug_flag = 0;
    EXPECT_EQ(out, "flow: redo=0, status=4\n");

    /* the first state that one marking owns */
    astg_scode code = 99;
    // The value 99 set above is no code of this graph, so reading 1 afterwards proves that the
    // call stored its answer. Code 1 is a=0 b=1, reached just once, after a-.
    EXPECT_EQ(astg_unique_state(g, &code), 0);
    EXPECT_EQ(code, 1u);
    astg_delete(g);
}

TEST(AstgFlow, NoUniqueStateWhenEveryCodeRepeats) {
    // Ten markings fall on four codes: a=0 b=0 and a=1 b=0 three times each, the two with b=1
    // twice each. None is left with a single marking.
    astg_graph_t* g = graph_of("rep", {{"a", ASTG_INPUT_SIG}, {"b", ASTG_OUTPUT_SIG}},
                               {{"a+", "b+"},
                                {"b+", "a-"},
                                {"a-", "b-"},
                                {"b-", "a+/1"},
                                {"a+/1", "b+/1"},
                                {"b+/1", "a-/1"},
                                {"a-/1", "b-/1"},
                                {"b-/1", "a+/2"},
                                {"a+/2", "a-/2"},
                                {"a-/2", "a+"}});
    trans(g, "a+")->in_arcs->tail->tokens = 1;
    g->has_marking = 1;
    astg_scode code;
    int result = 0;
    // No flow was run on this graph beforehand, so the search has to explore it first.
    EXPECT_EQ(stdout_of([&] { result = astg_unique_state(g, &code); }),
              "No unique state code was found.\n");
    EXPECT_EQ(result, 7);
    astg_delete(g);
}

TEST(AstgFlow, MarkingsSetByCodeAndByName) {
    astg_graph_t* g = handshake();
    // This is the place between a- and r+, where both signals are 0.
    astg_vertex_t* start = trans(g, "a-")->out_arcs->head;
    start->tokens = 1;
    g->has_marking = 1;

    /* a name that is no signal leaves the marking alone */
    st_table_t* values = st_init_table((st_compare_t)strcmp, st_strhash);
    st_insert(values, "r", (char*)1);
    st_insert(values, "x", (char*)0);
    int result = 0;
    EXPECT_EQ(stdout_of([&] { result = astg_set_marking_by_name(g, values); }), "No signal 'x'\n");
    EXPECT_EQ(result, 8);
    // The valid entry for r has no effect either: one unknown name rejects the whole request.
    EXPECT_EQ(start->tokens, 1);
    st_free_table(values);

    /* r=1 a=1: the token before r- */
    EXPECT_EQ(astg_set_marking_by_code(g, 3, 3), 0);
    // The token is moved, not added: the place before r+ is emptied and the one before r- gets it,
    // as r+ and a+ have both fired when r=1 a=1.
    EXPECT_EQ(start->tokens, 0);
    EXPECT_EQ(trans(g, "r-")->in_arcs->tail->tokens, 1);
    EXPECT_EQ(astg_set_marking_by_code(g, 0, 0), 0);
    astg_scode code;
    EXPECT_EQ(astg_initial_state(g, &code), 0);
    astg_delete(g);
}

TEST(AstgFlow, OneTokenGoesToTheLastComponentsFirstPlace) {
    /* p0 lies in both state-machine components and has the highest number */
    astg_graph_t* g = graph_of("fork",
                               {{"t0", ASTG_DUMMY_SIG},
                                {"ta", ASTG_DUMMY_SIG},
                                {"tb", ASTG_DUMMY_SIG},
                                {"t1", ASTG_DUMMY_SIG}},
                               {{"t0", "pa"},
                                {"t0", "pb"},
                                {"pa", "ta"},
                                {"ta", "pa2"},
                                {"pa2", "t1"},
                                {"pb", "tb"},
                                {"tb", "pb2"},
                                {"pb2", "t1"},
                                {"t1", "p0"},
                                {"p0", "t0"}});
    astg_debug_flag = 2;
    std::string out = stdout_of([&] { EXPECT_EQ(astg_one_sm_token(g), 1); });
    astg_debug_flag = 0;
    // The two state-machine components are p0 pa pa2 and p0 pb pb2. A token on the shared p0 marks
    // both, so one token is enough.
    EXPECT_EQ(out, "bound of 2 components\n2 SM components (2 maximum) in fork\n"
                   "bound of 1 components\n1 MG components (1 maximum) in fork\n"
                   "marking <t1,t0>\ndeleting smc\nValid initial marking:\n p0\n");
    for (astg_vertex_t* v = g->first_vertex; v; v = v->next) {
        if (v->kind == ASTG_PLACE) {
            // The comparison yields 1 for p0 and 0 for any other place, so this checks the exact
            // token count everywhere.
            EXPECT_EQ(v->tokens, std::string(astg_v_name(v)) == "p0") << astg_v_name(v);
        }
    }
    EXPECT_EQ(g->has_marking, 1);
    EXPECT_EQ(valid_marking(g), 1);
    astg_delete(g);
}

// Signals o0 to o32 make 33, one over the limit. They have no transitions, so the count alone
// brings the refusal, and no state is recorded.
TEST(AstgFlow, TooManyStateSignalsAreRefused) {
    astg_graph_t* g = astg_new("wide");
    for (int i = 0; i < 33; i++)
        astg_find_signal(g, ("o" + std::to_string(i)).c_str(), ASTG_OUTPUT_SIG, 1);
    int status = 0;
    EXPECT_EQ(stdout_of([&] { status = astg_token_flow(g, 0); }),
              "error: wide has 33 state signals; at most 32 are supported\n");
    EXPECT_EQ(status, 9);
    EXPECT_EQ(astg_state_count(g), 0);
    astg_delete(g);
}

TEST(AstgFlow, LongFiringSequencesNeedNoDeepStack) {
    /* a ring of 14 dummy transitions holding 7 tokens: C(20,7) markings of
       one code, reached along long paths */
    astg_graph_t* g = astg_new("ring");
    astg_find_signal(g, "t", ASTG_DUMMY_SIG, 1);
    const int n = 14;
    for (int i = 0; i < n; i++) {
        astg_vertex_t* place = astg_new_place(g, nullptr, 0);
        // Odd places get a token, 7 in all. Places may hold several, so the markings are the ways
        // to spread 7 tokens over 14 places: C(20,7) = 77520.
        place->tokens = i % 2;
        astg_new_edge(astg_find_trans(g, "t", ASTG_DUMMY_X, i, 1), place);
        // The modulo leads the last place back to transition 0. Dummies change no signal level, so
        // every marking shares one code.
        astg_new_edge(place, astg_find_trans(g, "t", ASTG_DUMMY_X, (i + 1) % n, 1));
    }
    g->has_marking = 1;
    EXPECT_EQ(astg_token_flow(g, 0), 0);
    EXPECT_EQ(astg_state_count(g), 1);
    astg_generator gen;
    astg_state_t* state;
    astg_foreach_state(g, gen, state) EXPECT_EQ(astg_state_n_marking(state), 77520);
    astg_delete(g);
}

TEST(AstgBlif, AllInputGraphsWriteNothing) {
    astg_graph_t* g = graph_of("in", {{"a", ASTG_INPUT_SIG}}, {{"a+", "a-"}, {"a-", "a+"}});
    trans(g, "a+")->in_arcs->tail->tokens = 1;
    astg_token_flow(g, 0);
    std::string text;
    // The warning goes to standard output and the circuit to the stream, so the two are captured
    // separately and the stream must stay empty.
    EXPECT_EQ(stdout_of([&] { text = blif_of(g); }),
              "warning: no noninput signals; no network generated.\n");
    EXPECT_EQ(text, "");
    astg_delete(g);
}

TEST(AstgBlif, NamesAvoidTheSignalsAndLatchesStartAtTheInitialLevels) {
    /* b starts at 1: its first change is b- */
    astg_graph_t* g = graph_of("ba",
                               {{"a", ASTG_INPUT_SIG},
                                {"b", ASTG_OUTPUT_SIG},
                                {"b_", ASTG_INPUT_SIG},
                                {"DC", ASTG_INPUT_SIG}},
                               {{"b-", "a+"}, {"a+", "b+"}, {"b+", "a-"}, {"a-", "b-"}});
    // The token before b- means that b starts at 1, which becomes the final 1 of the latch line.
    trans(g, "b-")->in_arcs->tail->tokens = 1;
    g->has_marking = 1;
    EXPECT_EQ(astg_token_flow(g, 0), 0);
    std::string text = blif_of(g, "fe");
    // The latch output is b_1 because b_ is taken, and the don't-care node is DC1 because DC is.
    // Columns are a b_1 b_ DC: 1000 gives 1 since b+ is enabled there, and 0100 gives 0 since b-
    // is.
    EXPECT_EQ(text, ".model ba\n.inputs a b_ DC\n.outputs b\n.latch b_next b_1 fe NIL 1\n"
                    ".names a b_1 b_ DC b_next\n1100 1\n1000 1\n.names b_1 b\n1 1\n"
                    ".exdc\n.inputs a b_1 b_ DC\n.outputs b_next\n.names a b_1 b_ DC DC1\n"
                    "0100 0\n0000 0\n1100 0\n1000 0\n.names DC1 b_next\n1 1\n.end\n");
    // With b_ and b_1 both taken, the next free name is b_2. The caller frees the returned string.
    astg_find_signal(g, "b_1", ASTG_INPUT_SIG, 1);
    char* name = astg_make_fake_name(g, "b", "_");
    EXPECT_STREQ(name, "b_2");
    free(name);
    astg_delete(g);
}

TEST(AstgBlif, TerminalsOfTheCircuitReadBack) {
    astg_graph_t* g = handshake();
    trans(g, "a-")->out_arcs->head->tokens = 1;
    g->has_marking = 1;
    ASSERT_EQ(astg_token_flow(g, 0), 0);
    std::string text = blif_of(g);
    // The stream reads straight from the string's own buffer, so the text must stay unchanged
    // until the file is closed.
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    network_t* network = nullptr;
    ASSERT_EQ(read_blif(file, &network), 1);
    fclose(file);
    // Kind 0 looks among the inputs, 1 the outputs, 2 the latch outputs and 3 the latch inputs.
    // Lookup goes by signal name: "a" with kind 2 finds a_, while a_ itself is not reported as an
    // input.
    const struct {
        const char* name;
        int kind;
        const char* found;
    } rows[] = {{"r", 0, "r"},  {"a_", 0, nullptr}, {"a", 1, "a"},      {"r", 1, nullptr},
                {"a", 2, "a_"}, {"a", 3, "a_next"}, {"zz", 0, nullptr}, {"a_next", 2, nullptr}};
    for (const auto& row : rows) {
        node_t* node = astg_find_pi_or_po(network, row.name, row.kind);
        // A null name means that the lookup must fail. In the other rows a missing node is
        // compared as "-", so the test reports a mismatch instead of reading through null.
        if (!row.found)
            EXPECT_EQ(node, nullptr) << row.name << " " << row.kind;
        else if (row.kind == 3) // the latch input, driven by the next state
            EXPECT_STREQ(node ? node_long_name(node_get_fanin(node, 0)) : "-", row.found);
        else
            EXPECT_STREQ(node ? node_long_name(node) : "-", row.found) << row.name << row.kind;
    }
    network_free(network);
    astg_delete(g);
}

} // namespace
