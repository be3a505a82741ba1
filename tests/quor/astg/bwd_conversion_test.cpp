// The conversion of signal transition graphs into state transition graphs:
// the explored states with their dummy moves folded away, the classes and
// the reduced graph, the duplicate test, the caches and the clearing of a
// network.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <algorithm>
#include <string>
#include <vector>

#include "../environment_once.h"
#include "astg/astg.h"
#include "astg/bwd_internal.h"
#include "astg_test_support.h"
#include "error/error.h"
#include "io/io.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

// The tests convert signal graphs given as .g text, or reduce state graphs built by hand, and then
// inspect the result. A conversion leaves its unreduced graph in global_orig_stg and its
// bookkeeping in global tables: markings by state, states by marking, and fired transitions by
// edge. These describe the latest conversion, so a test reads them before it starts another; tests
// that fill them by hand call bwd_renew_tables first. Later tests cover the reduction into
// classes, the note of a connected result, the duplicate test and caches keyed by graphs that have
// been freed.
const bool started = quor_test::start_environment_once();

// Names come in list order, so a comparison with this text also fixes the order in which states
// were made.
std::string state_names(stg_t* stg) {
    std::string names;
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next)
        names += std::string(names.empty() ? "" : " ") + bwd_state_name((vertex_t*)item->data);
    return names;
}

// The graph of a .g text converted from its initial state.
struct converted {
    astg_graph_t* astg;
    stg_t* stg = nullptr;
    converted(const std::string& text, int all_inputs, int pre_minimize)
        : astg(astg_test::graph_from_text(text)) {
        // With unreadable text stg stays null, which is why the tests assert c.stg before they use
        // anything else.
        astg_scode code = 0;
        if (!astg)
            return;
        // Fills in the code of the initial marking, from which the conversion starts exploring.
        astg_initial_state(astg, &code);
        stg = bwd_astg_to_stg(astg, code, all_inputs, pre_minimize);
    }
    // Releases the reduced graph and the signal graph. The unreduced global_orig_stg is not
    // touched here.
    ~converted() {
        stg_free(stg);
        astg_delete(astg);
    }
};

const char* const handshake_text = ".inputs r\n.outputs a\n.graph\nr+ a+\na+ r-\nr- a-\na- r+\n"
                                   ".marking {<a-,r+>}\n.end\n";

TEST(BwdConversion, StatesOfSmallGraphs) {
    // The transition counts include one self-loop per state. The handshake has 4 self-loops and 4
    // moves, so 8; the parallel outputs have 8 self-loops and 10 moves (a+ and a- once, x+, y+, x-
    // and y- twice each), so 18. A marking that enables nothing still has its self-loop, so 1.
    const struct {
        const char* what;
        std::string text;
        int pre_minimize;
        int unreduced_states;
        int states;
        int transitions;
    } rows[] = {
        {"a marking that enables nothing", ".inputs a\n.graph\np0 a+\np1 a+\n.marking {p0}\n.end\n",
         0, 1, 1, 1},
        {"the handshake", handshake_text, 0, 4, 4, 8},
        {"two concurrent dummy moves",
         ".inputs r\n.outputs a\n.dummy t1 t2\n.graph\nr+ t1 t2\nt1 a+\nt2 a+\na+ r-\nr- a-\n"
         "a- r+\n.marking {<a-,r+>}\n.end\n",
         0, 4, 4, 8},
        {"a single dummy move",
         ".inputs r\n.outputs a\n.dummy t1\n.graph\nr+ t1\nt1 a+\na+ r-\nr- a-\na- r+\n"
         ".marking {<a-,r+>}\n.end\n",
         0, 4, 4, 8},
        {"parallel outputs",
         ".inputs a\n.outputs x y\n.graph\na+ x+ y+\nx+ a-\ny+ a-\na- x- y-\nx- a+\ny- a+\n"
         ".marking {<x-,a+> <y-,a+>}\n.end\n",
         0, 8, 8, 18},
        {"parallel outputs, pre-minimised",
         ".inputs a\n.outputs x y\n.graph\na+ x+ y+\nx+ a-\ny+ a-\na- x- y-\nx- a+\ny- a+\n"
         ".marking {<x-,a+> <y-,a+>}\n.end\n",
         1, 8, 4, 12},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        converted c(row.text, 1, row.pre_minimize);
        ASSERT_NE(c.stg, nullptr);
        // Dummy moves are folded before this graph is complete: the rows with dummies count 4
        // states here, as the plain handshake does.
        EXPECT_EQ(lsLength(g_get_vertices(global_orig_stg)), row.unreduced_states);
        // The count kept in the slot and the length of the vertex list are separate records, and
        // both must agree with the row.
        EXPECT_EQ(bwd_int_slot(c.stg, STG_NUM_STATES), row.states);
        EXPECT_EQ(lsLength(g_get_vertices(c.stg)), row.states);
        EXPECT_EQ(bwd_int_slot(c.stg, STG_NUM_TRANSITIONS), row.transitions);
        EXPECT_EQ(stg_check(c.stg), 1);
    }
}

// What a conversion leaves: the unreduced graph's states with their
// markings (and the state the marking table gives each), its moves with
// the transitions fired along them, the reduced graph, and the signal
// graph's state table and useful vertices.
std::string conversion_record(const std::string& text, int pre_minimize, int level) {
    astg_graph_t* astg = astg_test::graph_from_text(text);
    EXPECT_NE(astg, nullptr);
    if (!astg)
        return "";
    astg_scode code = 0;
    astg_initial_state(astg, &code);
    stg_t* stg = nullptr;
    // The level selects which token game the conversion plays, so it must be set before the call
    // and cleared after it.
    astg_debug_flag = level;
    // Debug text goes to quorout. Pointing that at stdout lets stdout_of swallow it, so that level
    // 2 differs from level 0 in the record only if the results differ.
    FILE* saved = quorout;
    quorout = stdout;
    astg_test::stdout_of([&] { stg = bwd_astg_to_stg(astg, code, 1, pre_minimize); });
    quorout = saved;
    astg_debug_flag = 0;
    std::string record;
    for (lsHandle_t* s = g_get_vertices(global_orig_stg)->first; s; s = s->next) {
        vertex_t* state = (vertex_t*)s->data;
        record += std::string("state ") + bwd_state_name(state) + ":";
        char* list = nullptr;
        // A state without an entry in the table gets a line without markings instead of stopping
        // the record.
        if (st_lookup(global_state_marking, (const char*)state, &list))
            for (int i = 0; i < array_length((array_t*)list); i++) {
                astg_marking_t* m = array_item(astg_marking_t*, (array_t*)list, i);
                char* owner = nullptr;
                // Looks the marking up in the opposite table; this relies on each listed marking
                // being entered there too. An owner other than the state being printed would show
                // in the text.
                st_lookup(global_marking_state, (const char*)m, &owner);
                record += " [" + std::to_string(m->code) + " e" + std::to_string(m->enabled) +
                          " " + bwd_marking_string(m) + " in " +
                          bwd_state_name((vertex_t*)owner) + "]";
            }
        record += "\n";
        for (lsHandle_t* t = g_get_out_edges(state)->first; t; t = t->next) {
            edge_t* move = (edge_t*)t->data;
            record += std::string("  ") + bwd_cube(move) + " " + bwd_output(move) + " >";
            // Null for a move along which nothing was fired, such as the self-loop a state gets
            // when it is made.
            if (array_t* fired = bwd_fired_along(move, global_edge_trans))
                for (int i = 0; i < array_length(fired); i++)
                    record += std::string(" ") +
                              astg_trans_name(array_item(astg_vertex_t*, fired, i));
            record += std::string(" ") + bwd_state_name(g_e_dest(move)) + "\n";
        }
    }
    // The total also counts markings that no state's list mentions, which the loop above would
    // miss.
    record += "markings " + std::to_string(global_marking_state->num_entries) + "\nreduced:";
    for (lsHandle_t* s = g_get_vertices(stg)->first; s; s = s->next)
        for (lsHandle_t* t = g_get_out_edges((vertex_t*)s->data)->first; t; t = t->next) {
            edge_t* move = (edge_t*)t->data;
            record += std::string(" ") + bwd_state_name(g_e_source(move)) + "-" + bwd_cube(move) +
                      "/" + bwd_output(move) + ">" + bwd_state_name(g_e_dest(move));
        }
    // The state table and the useful flags belong to the signal graph, so they are read before
    // astg_delete.
    record += "\nstates " + std::to_string(astg_state_count(astg)) + " useful:";
    for (astg_vertex_t* v = astg->first_vertex; v; v = v->next)
        if (astg_get_useful(v))
            record += std::string(" ") + astg_v_name(v);
    stg_free(stg);
    astg_delete(astg);
    return record;
}

TEST(BwdConversion, TheIncrementalTokenGameGivesWhatTheStepByStepOneGives) {
    /* at debug level 2 the conversion plays the step-by-step game */
    const struct {
        const char* what;
        std::string text;
        int pre_minimize;
    } rows[] = {
        {"the handshake", handshake_text, 0},
        {"two concurrent dummy moves",
         ".inputs r\n.outputs a\n.dummy t1 t2\n.graph\nr+ t1 t2\nt1 a+\nt2 a+\na+ r-\nr- a-\n"
         "a- r+\n.marking {<a-,r+>}\n.end\n",
         0},
        {"a single dummy move",
         ".inputs r\n.outputs a\n.dummy t1\n.graph\nr+ t1\nt1 a+\na+ r-\nr- a-\na- r+\n"
         ".marking {<a-,r+>}\n.end\n",
         0},
        {"parallel outputs, pre-minimised",
         ".inputs a\n.outputs x y\n.graph\na+ x+ y+\nx+ a-\ny+ a-\na- x- y-\nx- a+\ny- a+\n"
         ".marking {<x-,a+> <y-,a+>}\n.end\n",
         1},
        {"two handshakes beside a choice",
         ".inputs r s c\n.outputs a b\n.graph\nr+ a+\na+ r-\nr- a-\na- r+\ns+ b+\nb+ s-\n"
         "s- b-\nb- s+\np c+ c-/1\nc+ c-\nc- p\nc-/1 c+/1\nc+/1 p\n"
         ".marking {<a-,r+> <b-,s+> p}\n.end\n",
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::string incremental = conversion_record(row.text, row.pre_minimize, 0);
        // Unreadable text gives an empty record, and two empty records would compare equal; this
        // makes sure there is something to compare.
        EXPECT_NE(incremental.find("state s_"), std::string::npos);
        EXPECT_EQ(incremental, conversion_record(row.text, row.pre_minimize, 2));
    }
}

TEST(BwdConversion, StatesAreNamedAfterTheirMarkings) {
    converted c(handshake_text, 1, 0);
    ASSERT_NE(c.stg, nullptr);
    // One counter per implied place, in the order of the arcs. The token starts on the last one,
    // <a-,r+>; firing r+ puts it on the first, a+ on the second and r- on the third.
    EXPECT_EQ(state_names(global_orig_stg), "s_0_0_0_1 s_1_0_0_0 s_0_1_0_0 s_0_0_1_0");
    // Without pre-minimisation each state is a class of its own, so names and order carry over.
    EXPECT_EQ(state_names(c.stg), state_names(global_orig_stg));
    EXPECT_STREQ(bwd_state_name((vertex_t*)g_get_g_slot_static(c.stg, STG_START_STATE)),
                 "s_0_0_0_1");

    /* counters in lower-case hex, one group per place (the last counter
       belongs to no place) */
    astg_ba_t* counts = astg_ba_new(6);
    // Seven values for an array made with 6: the closing 3 must not appear in the string. 10
    // becomes a, 255 becomes ff and 4096 becomes 1000.
    const int values[] = {0, 9, 10, 255, 4096, 0x7fffffff, 3};
    for (int i = 0; i < 7; i++)
        counts->counts[i] = values[i];
    // The marking itself lies on the stack, so only its counters are disposed of below.
    astg_marking_t marking{0, 0, counts, 0};
    EXPECT_STREQ(bwd_marking_string(&marking), "_0_9_a_ff_1000_7fffffff");
    astg_ba_dispose(counts);
}

// Every move carries the outputs of the state it reaches, which that state's
// self-loop got when it was made: over enough states that the per-state
// table of outputs grows several times (5 handshakes, 1,024 states, 5
// outputs whose values differ from state to state).
TEST(BwdConversion, MovesCarryTheOutputsOfTheStateTheyReach) {
    // Five handshakes that share no place run independently, each with 4 positions of its token: 4
    // to the power 5 is 1,024 states.
    std::string text = ".inputs";
    for (int i = 0; i < 5; i++)
        text += " r" + std::to_string(i);
    text += "\n.outputs";
    for (int i = 0; i < 5; i++)
        text += " a" + std::to_string(i);
    text += "\n.graph\n";
    std::string marking;
    for (int i = 0; i < 5; i++) {
        std::string r = "r" + std::to_string(i), a = "a" + std::to_string(i);
        text += r + "+ " + a + "+\n" + a + "+ " + r + "-\n" + r + "- " + a + "-\n" + a + "- " +
                r + "+\n";
        marking += " <" + a + "-," + r + "+>";
    }
    // substr(1) drops the blank in front of the first marked place.
    text += ".marking {" + marking.substr(1) + "}\n.end\n";
    converted c(text, 0, 0);
    ASSERT_NE(c.stg, nullptr);
    ASSERT_EQ(lsLength(g_get_vertices(global_orig_stg)), 1024);
    int moves = 0;
    for (lsHandle_t* item = g_get_edges(global_orig_stg)->first; item; item = item->next) {
        edge_t* move = (edge_t*)item->data;
        vertex_t* dest = g_e_dest(move);
        // Self-loops are what the moves are compared with, so they are not counted as moves.
        if (g_e_source(move) == dest)
            continue;
        const char* self = nullptr;
        // Stops at the first self-loop of the reached state; a state without one fails the
        // assertion below.
        for (lsHandle_t* out = g_get_out_edges(dest)->first; out && !self; out = out->next)
            if (g_e_dest((edge_t*)out->data) == dest)
                self = bwd_output((edge_t*)out->data);
        ASSERT_NE(self, nullptr) << bwd_state_name(dest);
        ASSERT_STREQ(bwd_output(move), self) << bwd_state_name(dest);
        moves++;
    }
    // In each state every handshake has exactly one transition enabled, which makes 5 moves per
    // state.
    EXPECT_EQ(moves, 1024 * 5);
}

// Every table of the conversion names only states and transitions of the
// unreduced graph, and every marking sits in its state's list.
void expect_consistent_tables() {
    // The states are gathered as bare addresses. Table entries are compared with them and not
    // followed, so an entry for a state that was merged away can be tested without reading it.
    std::vector<vertex_t*> states;
    for (lsHandle_t* item = g_get_vertices(global_orig_stg)->first; item; item = item->next)
        states.push_back((vertex_t*)item->data);
    auto is_state = [&](void* p) {
        for (vertex_t* s : states)
            if (s == p)
                return true;
        return false;
    };
    st_generator_t* gen = st_init_gen(global_marking_state);
    char *key, *value;
    int markings = 0;
    while (st_gen(gen, &key, &value)) {
        markings++;
        EXPECT_TRUE(is_state(value));
        char* list = nullptr;
        // The helper returns void because a fatal gtest assertion leaves the function by a plain
        // return; the calling test carries on.
        ASSERT_TRUE(st_lookup(global_state_marking, value, &list));
        bool found = false;
        // Compares addresses: the very marking that is the key must be in the list, not merely an
        // equal one.
        for (int i = 0; i < array_length((array_t*)list); i++)
            found |= array_item(char*, (array_t*)list, i) == key;
        EXPECT_TRUE(found);
    }
    st_free_gen(gen);
    // An empty table would pass the loop above without a single check.
    EXPECT_GT(markings, 0);
    gen = st_init_gen(global_state_marking);
    while (st_gen(gen, &key, &value))
        EXPECT_TRUE(is_state(key));
    st_free_gen(gen);
    gen = st_init_gen(global_edge_trans);
    while (st_gen(gen, &key, &value))
        EXPECT_EQ(g_edge_graph((edge_t*)key), global_orig_stg);
    st_free_gen(gen);
}

TEST(BwdConversion, ADummyMoveMergesItsSourceIntoItsTarget) {
    /* after r+ the dummy t1 alone is enabled: the state it leaves is gone */
    converted c(".inputs r\n.outputs a\n.dummy t1\n.graph\nr+ t1\nt1 a+\na+ r-\nr- a-\na- r+\n"
                ".marking {<a-,r+>}\n.end\n",
                1, 0);
    ASSERT_NE(c.stg, nullptr);
    // The five places are those of r+ t1, t1 a+, a+ r-, r- a- and a- r+. Firing r+ leads to
    // 1_0_0_0_0, where t1 is all that can fire; that state is folded into 0_1_0_0_0, so four
    // states remain of five.
    EXPECT_EQ(state_names(global_orig_stg), "s_0_0_0_0_1 s_0_1_0_0_0 s_0_0_1_0_0 s_0_0_0_1_0");
    expect_consistent_tables();

    /* the move r+ now enters the target; t1 is a self-loop there */
    std::string moves;
    st_generator_t* gen = st_init_gen(global_edge_trans);
    char *key, *value;
    std::vector<std::string> lists;
    while (st_gen(gen, &key, &value)) {
        std::string text = std::string(bwd_state_name(g_e_source((edge_t*)key))) + " >";
        for (int i = 0; i < array_length((array_t*)value); i++)
            text += std::string(" ") +
                    astg_trans_name(array_item(astg_vertex_t*, (array_t*)value, i));
        lists.push_back(text + " " + bwd_state_name(g_e_dest((edge_t*)key)));
    }
    st_free_gen(gen);
    // The table is keyed by edge addresses, so the order of its walk can change from run to run;
    // sorting makes the text comparable.
    std::sort(lists.begin(), lists.end());
    std::string all;
    for (const auto& line : lists)
        all += line + "\n";
    EXPECT_EQ(all, "s_0_0_0_0_1 > r+ s_0_1_0_0_0\n"
                   "s_0_0_0_1_0 > a- s_0_0_0_0_1\n"
                   "s_0_0_1_0_0 > r- s_0_0_0_1_0\n"
                   "s_0_1_0_0_0 > a+ s_0_0_1_0_0\n"
                   "s_0_1_0_0_0 > t1 s_0_1_0_0_0\n");
}

TEST(BwdConversion, MarkingsBeyondTheFiftySeventhPlaceStayApart) {
    /* 58 places without arcs come first: the handshake's places are 58 to 61 */
    std::string text = ".inputs r\n.outputs a\n.graph\n";
    // Each q place is marked and is both an input and an output of r+, so its token is back after
    // the firing. It adds a counter to every marking but no state.
    for (int i = 0; i < 58; i++)
        text += "q" + std::to_string(i) + " r+\nr+ q" + std::to_string(i) + "\n";
    text += "r+ a+\na+ r-\nr- a-\na- r+\n.marking {<a-,r+>";
    for (int i = 0; i < 58; i++)
        text += " q" + std::to_string(i);
    text += "}\n.end\n";
    converted c(text, 1, 0);
    ASSERT_NE(c.stg, nullptr);
    // The four markings differ only in their last four counters. A comparison that stopped before
    // those would take them for one state.
    EXPECT_EQ(bwd_int_slot(c.stg, STG_NUM_STATES), 4);
    std::string name = bwd_state_name((vertex_t*)g_get_vertices(global_orig_stg)->first->data);
    // The name has one underscore per place: 58 + 4 = 62.
    EXPECT_EQ(std::count(name.begin(), name.end(), '_'), 62) << name;
}

// A marking whose enabled word is `enabled`, entered for the state.
void add_marking(vertex_t* state, astg_scode enabled, int token) {
    // Meant for one call per state, since the list made here does not extend an earlier one.
    astg_marking_t* marking = ALLOC(astg_marking_t, 1);
    marking->code = 0;
    marking->enabled = enabled;
    marking->dummy_enabled = 0;
    marking->counts = astg_ba_new(1);
    // The token number just keeps the markings of different states apart; the callers pass a
    // different one for each state of a graph.
    astg_ba_inc(marking->counts, 0, token);
    array_t* list = array_make(astg_marking_t*, 0);
    array_store_last(astg_marking_t*, list, marking);
    // Both directions are entered, as a conversion would leave them: from the state to its list
    // and from the marking to its state.
    st_insert(global_state_marking, (const char*)state, (char*)list);
    st_insert(global_marking_state, (const char*)marking, (char*)state);
}

TEST(BwdConversion, PreMinimisationGivesUnreachedSubsetStatesAClass) {
    /* S -> A enables y; A <-> B enable nothing new, so no walk from the
       kept S reaches them: A opens a class and takes B along */
    bwd_renew_tables();
    stg_t* stg = stg_alloc();
    g_set_g_slot_static(stg, STG_NUM_INPUTS, (gGeneric)1L);
    g_set_g_slot_static(stg, STG_NUM_OUTPUTS, (gGeneric)1L);
    vertex_t* s = stg_create_state(stg, "S", nullptr);
    vertex_t* a = stg_create_state(stg, "A", nullptr);
    vertex_t* b = stg_create_state(stg, "B", nullptr);
    // The enabled words are S 1, A 2 and B 2. On S -> A bit 2 is new (2 & ~1 = 2), while between A
    // and B nothing is new (2 & ~2 = 0).
    add_marking(s, 1, 1);
    add_marking(a, 2, 2);
    add_marking(b, 2, 3);
    stg_create_transition(s, a, "1", "0");
    stg_create_transition(a, b, "1", "0");
    stg_create_transition(b, a, "0", "0");
    stg_create_transition(a, s, "0", "0");
    stg_set_start(stg, s);
    // S has one outgoing transition, so the first edge is S -> A.
    edge_t* enables_y = (edge_t*)g_get_out_edges(s)->first->data;
    EXPECT_EQ(bwd_new_enabled_signals(enables_y, global_edge_trans, global_state_marking), 2u);

    astg_debug_flag = 2;
    FILE* saved = quorout;
    quorout = stdout;
    stg_t* reduced = nullptr;
    std::string out = astg_test::stdout_of([&] { reduced = bwd_class_reduction(stg, 1); });
    quorout = saved;
    astg_debug_flag = 0;
    // The number in brackets is the class: S has 0, A opens 1, and B joins 1 as a subset state.
    EXPECT_EQ(out, "keeping state S (0)\nkeeping state A (1)\nremoving subset state B (1)\n");
    EXPECT_EQ(state_names(reduced), "S A");
    // The table goes from the name of a class to the names of its members, where B follows as the
    // second.
    char* members = nullptr;
    ASSERT_TRUE(st_lookup(global_orig_stg_names, "A", &members));
    ASSERT_EQ(array_length((array_t*)members), 2);
    EXPECT_STREQ(array_item(char*, (array_t*)members, 1), "B");
    stg_free(reduced);
}

// A graph of `inputs` inputs and one output with named states.
struct small_graph {
    stg_t* stg = stg_alloc();
    explicit small_graph(int inputs = 1) {
        // Must precede any transition, since the lengths of cubes and outputs are checked against
        // these counts. The slot has the size of a pointer, so the number is widened before the
        // cast.
        g_set_g_slot_static(stg, STG_NUM_INPUTS, (gGeneric)(std::intptr_t)inputs);
        g_set_g_slot_static(stg, STG_NUM_OUTPUTS, (gGeneric)1L);
    }
    vertex_t* state(const char* name) { return stg_create_state(stg, name, nullptr); }
    ~small_graph() { stg_free(stg); }
};

// The table from state to class number.
st_table_t* class_table(const std::vector<std::pair<vertex_t*, int>>& classes) {
    // Keys are the addresses of the states and values are plain integers in pointer form. The
    // caller frees the table.
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    for (const auto& [state, number] : classes)
        st_insert(table, (const char*)state, (char*)(std::intptr_t)number);
    return table;
}

TEST(BwdReducedStg, ConnectedClassesNeedOnePass) {
    small_graph g;
    vertex_t *x = g.state("x"), *y = g.state("y"), *z = g.state("z");
    stg_create_transition(x, y, "1", "1");
    stg_create_transition(y, z, "1", "0");
    stg_create_transition(z, x, "0", "0");
    stg_set_start(g.stg, y);
    st_table_t* classes = class_table({{x, 0}, {y, 1}, {z, 1}});
    stg_t* reduced = nullptr;
    // Without member lists and names the classes are called s0 and s1 by number. Silence on
    // quorerr means that no second, forced pass took place.
    EXPECT_EQ(astg_test::quorerr_of([&] { reduced = bwd_reduced_stg(g.stg, classes, nullptr, nullptr, 2); }),
              "");
    EXPECT_EQ(state_names(reduced), "s0 s1");
    // The start state y is in class 1, so the reduced graph starts in s1.
    EXPECT_STREQ(bwd_state_name((vertex_t*)g_get_g_slot_static(reduced, STG_START_STATE)), "s1");
    // The three are s0 to s1 from x -> y, s1 to itself from y -> z, and s1 to s0 from z -> x.
    EXPECT_EQ(bwd_int_slot(reduced, STG_NUM_TRANSITIONS), 3); // y -> z became a self-loop
    stg_free(reduced);
    st_free_table(classes);
}

TEST(BwdReducedStg, ADisconnectedResultMergesClassesOnce) {
    /* class 0 = {x0, x1}, class 1 = {y}; the self-loop of x0 on "1" keeps
       x1 -> y out of pass 0, so class 1 only enters class 0 */
    small_graph g;
    vertex_t *x0 = g.state("x0"), *x1 = g.state("x1"), *y = g.state("y");
    stg_create_transition(x0, x0, "1", "0");
    stg_create_transition(x1, y, "1", "0");
    stg_create_transition(y, x1, "0", "0");
    stg_set_start(g.stg, x0);
    st_table_t* classes = class_table({{x0, 0}, {x1, 0}, {y, 1}});
    // Indexed by class number: class 0 is A and class 1 is B. The member table uses the same names
    // as keys.
    array_t* names = array_make(char*, 0);
    array_store_last(char*, names, util_strsav("A"));
    array_store_last(char*, names, util_strsav("B"));
    st_table_t* members = st_init_table(strcmp, st_strhash);
    for (const char* name : {"A", "B"}) {
        array_t* list = array_make(char*, 0);
        array_store_last(char*, list, util_strsav(name));
        // The key is a copy of its own because the clean-up below frees each key that is left.
        st_insert(members, util_strsav(name), (char*)list);
    }
    stg_t* reduced = nullptr;
    EXPECT_EQ(astg_test::quorerr_of([&] { reduced = bwd_reduced_stg(g.stg, classes, members, names, 2); }),
              "warning: forcing a connected state transition graph\n"
              "  (may not work if the signal transition graph had critical races)\n");
    EXPECT_EQ(state_names(reduced), "A");
    int class_of_y = -1;
    // The merge is written back into the caller's class table, where y moves from class 1 to class
    // 0.
    st_lookup_int(classes, (const char*)y, &class_of_y);
    EXPECT_EQ(class_of_y, 0);
    char* list = nullptr;
    ASSERT_TRUE(st_lookup(members, "A", &list));
    // A takes over B's member, so its list grows from 1 to 2, and the entry of B is gone.
    EXPECT_EQ(array_length((array_t*)list), 2);
    EXPECT_FALSE(st_lookup(members, "B", &list));
    stg_free(reduced);
    st_free_table(classes);
    bwd_free_name_list(names);
    st_generator_t* gen = st_init_gen(members);
    char* key;
    // Keys and lists stay with the caller. They are released one by one first, because
    // st_free_table frees the table but not what its entries point to.
    while (st_gen(gen, &key, &list)) {
        FREE(key);
        bwd_free_name_list((array_t*)list);
    }
    st_free_gen(gen);
    st_free_table(members);
}

// The reduction notes a graph it found strongly connected, so that the
// command need not search it again; the note is taken once, and goes with
// the graph or with a later note.
TEST(BwdReducedStg, TheNoteOfAStronglyConnectedResult) {
    const struct {
        const char* what;
        // Pairs of indices into states below: {0, 1} is a move from x to y.
        std::vector<std::pair<int, int>> moves; // between the states x, y, z
        bool noted;
    } rows[] = {
        {"a cycle", {{0, 1}, {1, 2}, {2, 0}}, true},
        {"a chain", {{0, 1}, {1, 2}}, false},
        {"no moves", {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        small_graph g;
        vertex_t* states[] = {g.state("x"), g.state("y"), g.state("z")};
        for (const auto& [from, to] : row.moves)
            stg_create_transition(states[from], states[to], "1", "0");
        stg_set_start(g.stg, states[0]);
        // One class per state, so the reduced graph is connected exactly as the moves make it. In
        // the chain, z has no way back to x.
        st_table_t* classes = class_table({{states[0], 0}, {states[1], 1}, {states[2], 2}});
        stg_t* reduced = nullptr;
        // The unconnected rows may print the warning about forcing; it is caught and dropped
        // because only the note matters here.
        astg_test::quorerr_of([&] { reduced = bwd_reduced_stg(g.stg, classes, nullptr, nullptr, 3); });
        EXPECT_EQ(bwd_take_connected(reduced), row.noted);
        // Taking the note clears it, so the second call is false for the noted row as well.
        EXPECT_FALSE(bwd_take_connected(reduced));
        stg_free(reduced);
        st_free_table(classes);
    }

    /* a later note, asking for another graph, and a released graph leave
       nothing to take */
    small_graph a, b;
    bwd_note_connected(a.stg);
    // There is room for one note: b replaces a, and the question about a is then answered with
    // false.
    bwd_note_connected(b.stg);
    EXPECT_FALSE(bwd_take_connected(a.stg));
    bwd_note_connected(a.stg);
    // Asking about b also uses up the note for a, as the next line shows.
    EXPECT_FALSE(bwd_take_connected(b.stg));
    EXPECT_FALSE(bwd_take_connected(a.stg));
    stg_t* noted = stg_alloc();
    bwd_note_connected(noted);
    // Kept for comparing addresses only; the graph behind it is released on the next line.
    stg_t* noted_address = noted;
    stg_free(noted);
    std::vector<stg_t*> graphs;
    // Graphs are allocated, and held, until one lands on the freed address, where a note that
    // outlived its graph would be taken for the new one. If none of the 64 does, nothing is
    // checked.
    for (int i = 0; i < 64; i++) {
        graphs.push_back(stg_alloc());
        if (graphs.back() == noted_address) {
            EXPECT_FALSE(bwd_take_connected(graphs.back()));
            break;
        }
    }
    for (stg_t* graph : graphs)
        stg_free(graph);
}

TEST(BwdDuplicate, Cases) {
    small_graph g(2);
    vertex_t *a = g.state("a"), *b = g.state("b");
    // Made first, because the test later takes the first outgoing edge of a as the self-loop.
    stg_create_transition(a, a, "10", "0");
    stg_create_transition(a, b, "11", "1");
    // the same output text elsewhere, held once in the graph's label store
    edge_t* elsewhere = stg_create_transition(b, b, "00", "0");
    // The rows run in order on the same graph. The last one changes the self-loop's output for
    // good, so it has to stay last.
    const struct {
        const char* what;
        vertex_t* to;
        const char* cube;
        const char* output;
        int expected;
        const char* self_output; // the self-loop's output afterwards
    } rows[] = {
        {"no transition with the cube", b, "00", "0", 0, "0"},
        {"the same transition", b, "11", "1", 1, "0"},
        {"the cube leads elsewhere", a, "11", "1", 1, "0"},
        {"another output elsewhere", b, "10", "1", 1, "0"},
        {"an output equal to the present value stays", a, "10", "0", 1, "0"},
        {"a changing output is merged into the self-loop", a, "10", "1", 1, "1"},
    };
    edge_t* self = (edge_t*)g_get_out_edges(a)->first->data;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The result is 0 only if no transition from a has the cube. Once the cube is in use the
        // answer is 1, whether or not target and output agree.
        EXPECT_EQ(duplicate(g.stg, a, row.to, row.cube, row.output), row.expected);
        EXPECT_STREQ(bwd_output(self), row.self_output);
        // The self-loop of b has the same output text. A merge has to give a's loop a new label;
        // writing into the shared text would change b's as well.
        EXPECT_STREQ(bwd_output(elsewhere), "0");
    }
}

// A non-deterministic transition between states of one graph or of two.
void misuse_nfa(bool two_graphs, const char* cube, const char* output) {
    small_graph first, second;
    vertex_t* from = first.state("a");
    // With two graphs the target state comes from the second one; otherwise both states are in the
    // first and only the labels can be wrong.
    vertex_t* to = (two_graphs ? second : first).state("b");
    stg_create_nfa_transition(from, to, cube, output);
}

TEST(BwdNfaTransition, WrongUseIsFatal) {
    const struct {
        int graphs;
        const char* cube;
        const char* output;
        const char* message;
    } rows[] = {
        {2, "1", "0", "Vertices to and from belong to different stgs"},
        {1, "10", "0", "In stg_create_nfa_transition: Invalid number of inputs specified"},
        {1, "1", "01", "In stg_create_nfa_transition: Invalid number of outputs specified"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        // The fatal error ends in abort, so each case runs in a child process and is recognised by
        // SIGABRT and the message.
        EXPECT_EXIT(misuse_nfa(row.graphs == 2, row.cube, row.output),
            testing::KilledBySignal(SIGABRT), row.message);
    }

    /* non-deterministic transitions are allowed */
    small_graph g;
    vertex_t *a = g.state("a"), *b = g.state("b");
    stg_create_nfa_transition(a, a, "1", "0");
    // Same source and same cube as the line above but another target: both must be kept, giving a
    // count of 2.
    stg_create_nfa_transition(a, b, "1", "0");
    EXPECT_EQ(bwd_int_slot(g.stg, STG_NUM_TRANSITIONS), 2);
}

TEST(BwdCaches, AGraphAtAFreedGraphsAddressGetsNoOldEntries) {
    /* the name cache */
    stg_t* old_graph = stg_alloc();
    vertex_t* old_state = stg_create_state(old_graph, "x", nullptr);
    // Puts x of the old graph into the cache, so that there is an entry which could be found by
    // mistake.
    EXPECT_EQ(bwd_get_state_by_name(old_graph, "x"), old_state);
    stg_free(old_graph);
    std::vector<stg_t*> made;
    stg_t* graph = nullptr;
    // Allocates until a graph lands on the freed address, for at most 64 tries. The old pointer is
    // compared, not followed.
    for (int i = 0; i < 64 && graph != old_graph; i++)
        made.push_back(graph = stg_alloc());
    // The new graph has no states yet, so any hit here would be the freed state of the old graph.
    EXPECT_EQ(bwd_get_state_by_name(graph, "x"), nullptr);
    vertex_t* state = stg_create_state(graph, "x", nullptr);
    bwd_cache_new_state(graph, state);
    EXPECT_EQ(bwd_get_state_by_name(graph, "x"), state);
    for (stg_t* g : made)
        stg_free(g);

    /* the cache of newly enabled signals */
    bwd_renew_tables();
    small_graph* first = new small_graph();
    vertex_t* u = first->state("u");
    vertex_t* v = first->state("v");
    add_marking(u, 0, 1);
    add_marking(v, 1, 2);
    edge_t* move = stg_create_transition(u, v, "1", "0");
    // u enables nothing and v enables bit 1, so 1 & ~0 = 1 is computed and cached for the move.
    EXPECT_EQ(bwd_new_enabled_signals(move, global_edge_trans, global_state_marking), 1u);
    stg_t* first_address = first->stg;
    delete first;
    // The marking tables still name states of the deleted graph, so they are renewed before new
    // states are entered.
    bwd_renew_tables();
    std::vector<small_graph*> graphs;
    for (int i = 0; i < 64; i++) {
        small_graph* g = new small_graph();
        graphs.push_back(g);
        vertex_t* u2 = g->state("u");
        vertex_t* v2 = g->state("v");
        // Graphs at other addresses prove nothing. They are kept until the end so that the
        // allocator cannot hand out the same address again.
        if (g->stg != first_address)
            continue;
        add_marking(u2, 1, 1);
        add_marking(v2, 1, 2);
        edge_t* again = stg_create_transition(u2, v2, "1", "0");
        // Now u enables bit 1 as well, so the answer is 1 & ~1 = 0; an old entry would still say
        // 1.
        EXPECT_EQ(bwd_new_enabled_signals(again, global_edge_trans, global_state_marking), 0u);
        break;
    }
    for (small_graph* g : graphs)
        delete g;
}

TEST(BwdClearNetwork, LatchesGoBeforeTheirNodes) {
    const std::string text = ".model m\n.inputs a\n.outputs z\n.latch n q 0\n"
                             ".names a q n\n11 1\n.names q z\n1 1\n.end\n";
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    read_register_filename("m.blif");
    network_t* network = nullptr;
    ASSERT_EQ(read_blif(file, &network), 1);
    fclose(file);
    read_register_filename(nullptr);
    // Makes sure the network has a latch at all; without one the order of release would not be
    // tested.
    ASSERT_EQ(lsLength(network->latch), 1);
    // Empties the network but leaves the object itself usable: it is queried below and then freed
    // by the test.
    bwd_clear_network(network);
    EXPECT_EQ(lsLength(network->latch), 0);
    EXPECT_EQ(lsLength(network->nodes), 0);
    EXPECT_EQ(network_num_pi(network), 0);
    EXPECT_EQ(network_num_po(network), 0);
    network_free(network);
}

} // namespace
