// The signal transition graph model: names, generated names, display names,
// copies, constraints, deletion, the change count, daemons, the walk back
// to a non-input trigger, the selection and the iterators.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../environment_once.h"
#include "astg/astg.h"
#include "astg_test_support.h"
#include "command/command_internal.h"
#include "network/network.h"
#include "util/util.h"

namespace {

const bool started = quor_test::start_environment_once();

using astg_test::graph_of;
using astg_test::handshake;
using astg_test::out_names;
using astg_test::stdout_of;
using astg_test::trans;
using astg_test::vertex;
using astg_test::vertex_names;

TEST(AstgNames, TransitionsAreNamedBySignalTypeAndCopy) {
    astg_graph_t* g = astg_new("g");
    astg_find_signal(g, "a", ASTG_OUTPUT_SIG, 1);
    astg_find_signal(g, "b", ASTG_INPUT_SIG, 1);
    astg_find_signal(g, "d", ASTG_DUMMY_SIG, 1);
    const struct {
        const char* signal;
        int type, copy;
        const char* name;
        const char* alpha;
    } cases[] = {
        {"a", ASTG_POS_X, 2, "a+/2", "a_plusx2"},  {"b", ASTG_NEG_X, 2, "b-/2", "b_minusx2"},
        {"a", ASTG_TOGGLE_X, 0, "a~", "a_toggle"}, {"b", ASTG_ALL_X, 1, "b*/1", "bxx1"},
        {"d", ASTG_DUMMY_X, 3, "d/3", "dx3"},
    };
    for (const auto& c : cases) {
        astg_vertex_t* t = astg_find_trans(g, c.signal, c.type, c.copy, 1);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_STREQ(astg_trans_name(t), c.name);
        EXPECT_STREQ(astg_trans_alpha_name(t), c.alpha);
        EXPECT_EQ(astg_find_trans(g, c.signal, c.type, c.copy, 0), t);
    }
    astg_delete(g);
}

TEST(AstgNames, TransitionsThatDoNotFitTheirSignalAreNotMade) {
    astg_graph_t* g = astg_new("g");
    astg_find_signal(g, "d", ASTG_DUMMY_SIG, 1);
    astg_find_signal(g, "o", ASTG_OUTPUT_SIG, 1);
    int vertices = g->n_vertex, changes = g->change_count;
    // A dummy signal refuses a falling transition, an output refuses a dummy one, and an unknown
    // signal is not made on the way, even though the create flag is 1.
    EXPECT_EQ(astg_find_trans(g, "d", ASTG_NEG_X, 0, 1), nullptr);
    EXPECT_EQ(astg_find_trans(g, "o", ASTG_DUMMY_X, 0, 1), nullptr);
    EXPECT_EQ(astg_find_trans(g, "missing", ASTG_POS_X, 0, 1), nullptr);
    EXPECT_EQ(g->n_vertex, vertices);
    EXPECT_EQ(g->change_count, changes);
    astg_delete(g);
}

TEST(AstgNames, SignalsAreFoundByNameAndType) {
    astg_graph_t* g = astg_new("g");
    astg_signal_t* x = astg_find_signal(g, "x", ASTG_INPUT_SIG, 1);
    // Asking for x again with another type gives null, not a second x, despite the create flag.
    // Type 0 on the next line matches whatever type the signal has.
    EXPECT_EQ(astg_find_signal(g, "x", ASTG_OUTPUT_SIG, 1), nullptr);
    EXPECT_EQ(astg_find_signal(g, "x", 0, 0), x);
    EXPECT_EQ(astg_find_signal(g, "y", ASTG_OUTPUT_SIG, 0), nullptr);
    EXPECT_EQ(g->n_signal, 1);
    EXPECT_EQ(g->n_noninput, 0);
    EXPECT_NE(network_find_node(g->guards, "x"), nullptr);
    astg_delete(g);
}

TEST(AstgNames, GeneratedNamesSkipTakenOnes) {
    astg_graph_t* g = astg_new("g");
    astg_vertex_t* first = astg_new_place(g, nullptr, 0);
    astg_make_place_name(g, first);
    EXPECT_STREQ(astg_v_name(first), "pin0");

    astg_graph_t* h = astg_new("h");
    astg_new_place(h, "pin0", 0);
    astg_vertex_t* second = astg_new_place(h, nullptr, 0);
    astg_make_place_name(h, second);
    EXPECT_STREQ(astg_v_name(second), "pin1");
    // These three take pin2 to pin4. With pin0 and pin1 that makes five places, and the place of
    // the constraint below comes out as p_5, with a prefix of its own.
    for (int i = 0; i < 3; i++)
        astg_make_place_name(h, astg_new_place(h, nullptr, 0));
    astg_find_signal(h, "a", ASTG_OUTPUT_SIG, 1);
    astg_find_signal(h, "b", ASTG_OUTPUT_SIG, 1);
    astg_vertex_t* p = astg_add_constraint(trans(h, "a+"), trans(h, "b+"), 1);
    EXPECT_STREQ(astg_v_name(p), "p_5");

    // is1 is taken beforehand, so the first generated signal is is0 and the second skips to is2.
    // Dummy and internal signals draw from the same series.
    astg_find_signal(h, "is1", ASTG_INPUT_SIG, 1);
    EXPECT_STREQ(astg_signal_name(astg_new_sig(h, ASTG_DUMMY_SIG)), "is0");
    astg_signal_t* next = astg_new_sig(h, ASTG_INTERNAL_SIG);
    EXPECT_STREQ(astg_signal_name(next), "is2");
    EXPECT_EQ(astg_signal_type(next), ASTG_INTERNAL_SIG);
    astg_delete(g);
    astg_delete(h);
}

TEST(AstgNames, ImpliedPlacesDisplayBetweenTheirTransitions) {
    astg_graph_t* g =
        graph_of("g", {{"a", ASTG_OUTPUT_SIG}, {"b", ASTG_OUTPUT_SIG}}, {{"a+", "b-"}});
    astg_vertex_t* place = trans(g, "a+")->out_arcs->head;
    // The place now owns the name pin0, yet with one arc in, one arc out and is_explicit at 0 it
    // still displays as the pair of its transitions. The second arc out, added below, ends that.
    astg_make_place_name(g, place);
    EXPECT_STREQ(astg_place_name(place), "<a+,b->");
    astg_new_edge(place, trans(g, "a-"));
    EXPECT_STREQ(astg_place_name(place), "pin0");
    place->is_explicit = 1;
    EXPECT_STREQ(astg_v_name(place), "pin0");
    EXPECT_STREQ(astg_edge_name(place->in_arcs), "(a+,pin0)");
    astg_delete(g);
}

TEST(AstgNames, LongNamesComeBackWhole) {
    std::string signal(300, 's');
    astg_graph_t* g =
        graph_of("g", {{signal, ASTG_OUTPUT_SIG}, {"b", ASTG_OUTPUT_SIG}}, {{signal + "+", "b-"}});
    astg_vertex_t* t = trans(g, signal + "+");
    astg_vertex_t* place = t->out_arcs->head;
    EXPECT_EQ(astg_place_name(place), "<" + signal + "+,b->");
    EXPECT_EQ(astg_trans_alpha_name(t), signal + "_plus");
    EXPECT_EQ(astg_edge_name(t->out_arcs), "(" + signal + "+,*unnamed*)");
    astg_delete(g);
}

TEST(AstgDuplicate, TheCopyKeepsTheGraphAndReversesItsArcLists) {
    astg_graph_t* g = graph_of("g", {{"a", ASTG_OUTPUT_SIG}, {"b", ASTG_INPUT_SIG}},
                               {{"p1", "a+"}, {"p1", "b+"}, {"a+", "p2"}, {"b+", "p2"}});
    astg_vertex_t* p1 = astg_find_place(g, "p1", 0);
    // The fields below are set so that the checks can tell them apart: tokens, position, guard and
    // signal flag must reach the copy, while is_explicit, user_value and delay must start afresh
    // there.
    p1->tokens = 2;
    p1->is_explicit = 1;
    p1->user_value = 7;
    astg_set_v_locn(p1, 1.5, 2);
    trans(g, "a+")->delay = 3;
    // out_arcs is the head of the list, which is the newest arc, p1 to b+. The guard therefore
    // sits on that arc, and the copy is searched for the same one.
    p1->out_arcs->guard_text = util_strsav("b");
    p1->out_arcs->guard_number = 4;
    astg_find_named_signal(g, "b")->user_flag = 9;
    lsNewEnd(g->comments, util_strsav(" one"), nullptr);

    astg_graph_t* copy = astg_duplicate(g, nullptr);
    EXPECT_STREQ(copy->name, "g");
    EXPECT_STREQ(copy->file_name, "<none>");
    EXPECT_EQ(copy->source_graph, g);
    EXPECT_EQ(vertex_names(copy), "p1 p2 a+ b+");
    astg_vertex_t* c1 = astg_find_place(copy, "p1", 0);
    EXPECT_EQ(c1->tokens, 2);
    EXPECT_EQ(c1->is_explicit, 0);
    EXPECT_EQ(c1->index, -1);
    EXPECT_EQ(c1->user_value, 0);
    EXPECT_EQ(c1->x, 1.5f);
    EXPECT_EQ(c1->copy_of, p1);
    EXPECT_EQ(p1->dup_copy, c1);
    // A new arc goes to the front of its list, so arcs made as a+, b+ are held as b+, a+. Copying
    // in that order turns the list round, so code that relies on arc order sees a different one in
    // a copy.
    EXPECT_EQ(out_names(p1), "b+ a+");
    EXPECT_EQ(out_names(c1), "a+ b+");
    EXPECT_EQ(astg_find_trans(copy, "a", ASTG_POS_X, 0, 0)->delay, 0.0f);
    astg_edge_t* guarded = astg_find_edge(c1, astg_find_trans(copy, "b", ASTG_POS_X, 0, 0), 0);
    EXPECT_STREQ(guarded->guard_text, "b");
    EXPECT_EQ(guarded->guard_number, 4);
    EXPECT_EQ(astg_find_named_signal(copy, "b")->user_flag, 9);
    EXPECT_EQ(astg_signal_type(astg_find_named_signal(copy, "b")), ASTG_INPUT_SIG);
    EXPECT_EQ(copy->n_arc, g->n_arc);
    EXPECT_STREQ((char*)copy->comments->first->data, " one");
    EXPECT_EQ(astg_duplicate(nullptr, "x"), nullptr);
    astg_delete(copy);
    astg_delete(g);
}

// What the daemons of the test saw, in order.
std::vector<std::string> daemon_calls;
astg_graph_t* watched_source = nullptr;

// Makes one line per call, such as "dup 8 source": the event, the vertices the graph has at that
// moment, and a mark when the other graph is the watched one. The extra test on other keeps a null
// argument from matching while watched_source is still null.
void note(const char* what, astg_graph_t* graph, astg_graph_t* other) {
    daemon_calls.push_back(std::string(what) +
                           (graph ? " " + std::to_string(graph->n_vertex) : "") +
                           (other == watched_source && other ? " source" : ""));
}
void new_daemon_old(astg_graph_t* g, astg_graph_t* o) { note("new-old", g, o); }
void new_daemon_young(astg_graph_t* g, astg_graph_t* o) { note("new-young", g, o); }
void dup_daemon(astg_graph_t* g, astg_graph_t* o) { note("dup", g, o); }
void delete_daemon(astg_graph_t* g, astg_graph_t* o) {
    note(g->first_vertex ? "delete-full" : "delete-empty", g, o);
}

// The daemon list belongs to the process, so the test runs in a child of
// its own and reports what it saw on standard output.
TEST(AstgDaemons, RunNewestFirstAndStopWhenDiscarded) {
    quor_test::ChildRun run = quor_test::run_in_child([] {
        // Built before any daemon is registered, so making g leaves no entry in the list.
        astg_graph_t* g = handshake();
        watched_source = g;
        astg_register_daemon(ASTG_DAEMON_NEW, new_daemon_old);
        astg_register_daemon(ASTG_DAEMON_NEW, new_daemon_young);
        astg_register_daemon(ASTG_DAEMON_DUP, dup_daemon);
        astg_register_daemon(ASTG_DAEMON_DELETE, delete_daemon);
        // Duplicating runs the NEW daemons on a still empty graph, the younger first, and the DUP
        // daemon once the copy has its 8 vertices. Deleting runs the DELETE daemon while all 8 are
        // still there.
        astg_delete(astg_duplicate(g, "c"));
        for (const std::string& call : daemon_calls)
            printf("%s\n", call.c_str());

        /* the debug line, at level 1 only */
        astg_debug_flag = 1;
        astg_do_daemons(g, nullptr, ASTG_DAEMON_INVALID);
        astg_debug_flag = 0;
        astg_do_daemons(g, nullptr, ASTG_DAEMON_INVALID);

        astg_discard_daemons();
        daemon_calls.clear();
        astg_delete(astg_duplicate(g, nullptr));
        printf("after discarding: %d\n", (int)daemon_calls.size());
        // The debug line contains the address of g in the child, which the parent cannot know, so
        // the child prints it last for the parent to read.
        printf("%lX\n", (unsigned long)g);
        return 0;
    });
    // Searching from size - 2 steps over the closing newline and finds the one before the last
    // line. For "x\nAB\n", of size 5, the search starts at 3 and finds 1, and the substring takes
    // 2 characters from position 2, "AB".
    size_t last_line = run.out.rfind('\n', run.out.size() - 2);
    std::string g = run.out.substr(last_line + 1, run.out.size() - last_line - 2);
    EXPECT_EQ(run.out, "new-young 0\nnew-old 0\ndup 8 source\ndelete-full 8\n"
                       "do daemons " +
                           g + " 0 2\nafter discarding: 0\n" + g + "\n");
    EXPECT_EQ(run.status, 0);
}

TEST(AstgConstraints, TheCheckFlagKeepsAnExistingOrdering) {
    astg_graph_t* g = handshake();
    astg_vertex_t* r_plus = trans(g, "r+");
    astg_vertex_t* a_minus = trans(g, "a-");
    g->has_marking = 1;
    int places = g->n_vertex;
    ASSERT_NE(astg_add_constraint(r_plus, a_minus, 1), nullptr);
    EXPECT_EQ(g->has_marking, 0);
    EXPECT_EQ(g->n_vertex, places + 1);
    // r+ already leads to a- through the place just made, so with the check flag set nothing is
    // added and null comes back. With the flag at 0 below, a second, parallel place is made.
    EXPECT_EQ(astg_add_constraint(r_plus, a_minus, 1), nullptr);
    EXPECT_EQ(g->n_vertex, places + 1);
    astg_add_constraint(r_plus, a_minus, 0);
    EXPECT_EQ(g->n_vertex, places + 2);
    EXPECT_EQ(astg_is_rel(r_plus, a_minus), 1);
    EXPECT_EQ(astg_is_rel(nullptr, a_minus), 0);
    astg_delete(g);
}

TEST(AstgDeletion, ArcsLeaveTheNeighboursListsAndTheSignalsList) {
    astg_graph_t* g = graph_of("g", {{"a", ASTG_OUTPUT_SIG}},
                               {{"p1", "a+"}, {"p2", "a+"}, {"a+", "p3"}, {"p3", "a-"}});
    astg_vertex_t* a_plus = trans(g, "a+");
    // Taken while a+ still has its three arcs, from p1 and p2 and to p3. Deleting it counts one
    // change for each arc and one for the vertex, four in all.
    int arcs = g->n_arc, changes = g->change_count;
    astg_delete_trans(a_plus);
    EXPECT_EQ(g->n_arc, arcs - 3);
    EXPECT_EQ(g->change_count, changes + 4);
    EXPECT_EQ(astg_find_place(g, "p1", 0)->out_arcs, nullptr);
    EXPECT_EQ(astg_find_place(g, "p3", 0)->in_arcs, nullptr);
    astg_generator gen;
    astg_vertex_t* t;
    std::string left;
    astg_foreach_sig_trans(astg_find_named_signal(g, "a"), 0, gen, t) left += astg_v_name(t);
    EXPECT_EQ(left, "a-");
    EXPECT_EQ(astg_find_trans(g, "a", ASTG_POS_X, 0, 0), nullptr);
    astg_delete(g);
}

TEST(AstgChangeCount, RisesOnlyForStructuralChanges) {
    astg_graph_t* g = handshake();
    astg_vertex_t* place = trans(g, "r+")->out_arcs->head;
    // The rows run in order on one graph and depend on each other: q and a+/3 are made by early
    // rows, then joined, parted and, for q, deleted. Moving a row would change what the later ones
    // find.
    const struct {
        const char* what;
        std::function<void()> change;
        // A constraint rises by 3: one place, the arc into it and the arc out of it. Names,
        // signals, positions and selections leave the structure alone and count 0.
        int rise;
    } cases[] = {
        {"new place", [&] { astg_new_place(g, "q", 0); }, 1},
        {"new transition", [&] { astg_new_trans(g, "t", 0); }, 1},
        {"found transition", [&] { trans(g, "a+/3"); }, 1},
        {"new arc", [&] { astg_new_edge(astg_find_place(g, "q", 0), trans(g, "a+/3")); }, 1},
        {"deleted arc", [&] { astg_delete_edge(trans(g, "a+/3")->in_arcs); }, 1},
        {"deleted place", [&] { astg_delete_place(astg_find_place(g, "q", 0)); }, 1},
        {"naming a place", [&] { astg_make_place_name(g, place); }, 0},
        {"new signal", [&] { astg_find_signal(g, "z", ASTG_INPUT_SIG, 1); }, 0},
        {"moving", [&] { astg_set_v_locn(place, 3, 4); }, 0},
        {"selecting", [&] { astg_sel_new(g, "all", 1); }, 0},
        {"constraint", [&] { astg_add_constraint(trans(g, "r+"), trans(g, "r-"), 1); }, 3},
    };
    for (const auto& c : cases) {
        int before = g->change_count;
        c.change();
        EXPECT_EQ(g->change_count - before, c.rise) << c.what;
    }
    astg_delete(g);
}

TEST(AstgTriggers, NonInputTriggerWalksBackOverInputs) {
    /* x and y are inputs: a+ -> x+ -> y+ -> b+ */
    astg_graph_t* g =
        graph_of("g", {{"x", ASTG_INPUT_SIG}, {"y", ASTG_INPUT_SIG}, {"a", ASTG_OUTPUT_SIG}},
                 {{"a+", "x+"}, {"x+", "y+"}, {"y+", "a-"}});
    // y+ and x+ both belong to inputs, so the walk passes them and stops at a+. A transition that
    // is non-input itself is its own answer, as the next line shows.
    EXPECT_EQ(astg_noninput_trigger(trans(g, "y+")), trans(g, "a+"));
    EXPECT_EQ(astg_noninput_trigger(trans(g, "a-")), trans(g, "a-"));
    EXPECT_EQ(astg_noninput_trigger(trans(g, "x-")), nullptr); // no incoming arcs

    /* a ring of inputs only comes back to the start */
    astg_graph_t* ring = graph_of("ring", {{"x", ASTG_INPUT_SIG}, {"y", ASTG_INPUT_SIG}},
                                  {{"x+", "y+"}, {"y+", "x-"}, {"x-", "y-"}, {"y-", "x+"}});
    EXPECT_EQ(astg_noninput_trigger(trans(ring, "x+")), nullptr);

    /* a walk into a ring of inputs that misses the start ends too */
    astg_graph_t* tail = graph_of("tail", {{"x", ASTG_INPUT_SIG}, {"y", ASTG_INPUT_SIG}},
                                  {{"x+", "y+"}, {"y+", "x+"}, {"x+", "y-"}});
    // From y- the walk goes to x+, y+, x+, y+ and so on, and y- never comes up again. Ending only
    // on a return to the start would loop here for ever.
    EXPECT_EQ(astg_noninput_trigger(trans(tail, "y-")), nullptr);
    astg_delete(g);
    astg_delete(ring);
    astg_delete(tail);
}

TEST(AstgTriggers, TogglesDoNotTrigger) {
    astg_graph_t* g = graph_of("g", {{"a", ASTG_OUTPUT_SIG}, {"b", ASTG_OUTPUT_SIG}},
                               {{"a~", "b+"}, {"b+", "a-"}});
    astg_signal_t* a = astg_find_named_signal(g, "a");
    astg_signal_t* b = astg_find_named_signal(g, "b");
    // The first argument is the signal that may trigger, the second the one triggered. a~ does
    // lead to b+, but a toggle does not count, while b+ leading to a- does.
    EXPECT_EQ(astg_is_trigger(a, b), 0);
    EXPECT_EQ(astg_is_trigger(b, a), 1);
    astg_delete(g);
}

TEST(AstgSelection, ShowsTransitionsThenPlaces) {
    astg_graph_t* g = graph_of("g", {{"a", ASTG_OUTPUT_SIG}, {"b", ASTG_OUTPUT_SIG}},
                               {{"a+", "b+"}, {"b+", "p1"}, {"p1", "a+"}});
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(astg_sel_show(g), 0); }), "");
    astg_sel_new(g, "picked", 0);
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(astg_sel_show(g), 0); }), "");
    // Selected in the order b+, a+ but listed as a+ b+, so the listing does not follow the order
    // of selection.
    astg_sel_vertex(trans(g, "b+"), 1);
    astg_sel_vertex(trans(g, "a+"), 1);
    astg_sel_vertex(trans(g, "a+")->out_arcs->head, 1);
    astg_sel_vertex(astg_find_place(g, "p1", 0), 1);
    // p1 has one arc in and one out, so without this flag it would show as <b+,a+>.
    astg_find_place(g, "p1", 0)->is_explicit = 1;
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(astg_sel_show(g), 1); }), "picked:\na+ b+ \n<a+,b+> p1 \n");
    astg_sel_clear(g);
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(astg_sel_show(g), 0); }), "");
    astg_delete(g);
}

// The block and the listing share standard output, line by line.
TEST(AstgSelection, TheGraphicsBlockNamesPlacesByTheirOwnNames) {
    quor_test::ChildRun run = quor_test::run_in_child([] {
        astg_graph_t* g = handshake();
        astg_sel_new(g, "picked", 0);
        astg_sel_vertex(trans(g, "a+"), 1);
        astg_vertex_t* place = trans(g, "a+")->out_arcs->head;
        astg_make_place_name(g, place);
        astg_sel_vertex(place, 1);
        com_graphics_init(1);
        printf("--\n");
        astg_sel_show(g);
        return 0;
    });
    // Two writers interleave here: "a+ " comes from the listing and the "\ta+" after it from the
    // block, and likewise for the place. A change in when either one writes breaks the comparison.
    EXPECT_EQ(run.out.substr(run.out.find("--\n") + 3),
              "#START-GRAPHICS-COMMAND\nastg\thighlight\ths\n.clear\tpicked\n.nodes"
              "picked:\na+ \ta+\n<a+,r-> \tpin0\n\n#END-GRAPHICS-COMMAND\n");
}

TEST(AstgIterators, WalkVerticesArcsSignalsAndPaths) {
    astg_graph_t* g = graph_of("g", {{"a", ASTG_OUTPUT_SIG}, {"b", ASTG_OUTPUT_SIG}},
                               {{"p1", "a+"}, {"a+", "b+"}, {"b+", "p1"}});
    astg_generator gen;
    astg_vertex_t* v;
    std::string kinds[3];
    // Setting gen.first to 1 restarts the generator. The third argument filters: 0 gives every
    // vertex, 1 only transitions, 2 only places.
    for (int skip = 0; skip < 3; skip++)
        for (gen.first = 1; astg_vertex_iter(g, &gen, skip, &v);)
            kinds[skip] += std::string(astg_v_name(v)) + " ";
    EXPECT_EQ(kinds[0], "p1 a+ b+ *unnamed* ");
    EXPECT_EQ(kinds[1], "a+ b+ ");
    EXPECT_EQ(kinds[2], "p1 *unnamed* ");

    astg_edge_t* e;
    std::string arcs;
    astg_foreach_edge(g, gen, e) arcs += std::string(astg_edge_name(e)) + " ";
    // Arcs come vertex by vertex in the order of the vertex list above, each vertex giving its
    // outgoing arcs, so the unnamed place's arc to b+ comes last.
    EXPECT_EQ(arcs, "(p1,a+) (a+,*unnamed*) (b+,p1) (*unnamed*,b+) ");

    /* newest first, by type */
    trans(g, "a-");
    trans(g, "a+/1");
    astg_signal_t* a = astg_find_named_signal(g, "a");
    std::string of_a, rising;
    astg_foreach_sig_trans(a, 0, gen, v) of_a += std::string(astg_v_name(v)) + " ";
    astg_foreach_sig_trans(a, ASTG_POS_X, gen, v) rising += std::string(astg_v_name(v)) + " ";
    EXPECT_EQ(of_a, "a+/1 a- a+ ");
    EXPECT_EQ(rising, "a+/1 a+ ");

    astg_signal_t* s;
    std::string signals;
    astg_foreach_signal(g, gen, s) signals += astg_signal_name(s);
    EXPECT_EQ(signals, "ab");

    /* the path: p1 -> a+ -> place -> b+ -> p1, set by hand */
    astg_vertex_t* p1 = astg_find_place(g, "p1", 0);
    astg_vertex_t* a_plus = trans(g, "a+");
    astg_vertex_t* mid = a_plus->out_arcs->head;
    astg_vertex_t* b_plus = trans(g, "b+");
    // Each path_arc is the arc to follow from its vertex. The walk starts at path_start and ends
    // when it is back there, so a+ is listed once although the arcs form a ring.
    p1->path_arc = p1->out_arcs;
    a_plus->path_arc = a_plus->out_arcs;
    mid->path_arc = mid->out_arcs;
    b_plus->path_arc = b_plus->out_arcs;
    g->path_start = a_plus;
    std::string path;
    astg_foreach_path_vertex(g, gen, v) path += std::string(astg_v_name(v)) + " ";
    EXPECT_EQ(path, "a+ *unnamed* b+ p1 ");
    astg_delete(g);
}

TEST(AstgIterators, SplinesOfArcsIntoImpliedPlacesJoinTheTransitions) {
    astg_graph_t* g = graph_of("g", {{"a", ASTG_OUTPUT_SIG}, {"b", ASTG_OUTPUT_SIG}},
                               {{"a+", "b+"}, {"b+", "p1"}, {"p1", "a+"}});
    astg_set_v_locn(trans(g, "a+"), 1, 2);
    astg_set_v_locn(trans(g, "b+"), 3, 4);
    auto points = [](astg_edge_t* e) {
        astg_generator gen;
        float x, y;
        std::string text;
        for (gen.first = 1; astg_spline_iter(e, &gen, &x, &y);)
            text += "(" + std::to_string((int)x) + "," + std::to_string((int)y) + ")";
        return text;
    };
    astg_edge_t* into_implied = trans(g, "a+")->out_arcs;
    // No spline is stored, so the points are the positions of a+ and b+, a straight line past the
    // implied place. The arc out of that place gives none, so the pair yields its line once.
    EXPECT_EQ(points(into_implied), "(1,2)(3,4)");
    EXPECT_EQ(points(into_implied->head->out_arcs), ""); // into a transition
    astg_vertex_t* p1 = astg_find_place(g, "p1", 0);
    p1->out_arcs->spline = array_make(float, 0);
    for (float f : {5.f, 6.f, 7.f, 8.f})
        array_store_last(float, p1->out_arcs->spline, f);
    EXPECT_EQ(points(p1->out_arcs), "(5,6)(7,8)");
    astg_delete(g);
}

TEST(AstgFinding, FirstPlaceOfANameThenTheNext) {
    astg_graph_t* g = astg_new("g");
    astg_vertex_t* first = astg_new_place(g, "p", 0);
    astg_vertex_t* second = astg_new_place(g, "p", 0);
    EXPECT_EQ(astg_find_place(g, "p", 0), first);
    EXPECT_EQ(astg_find_place(g, nullptr, 1), nullptr);
    // Two places can share a name. Deleting the first must bring the second forward and not lose
    // the name altogether.
    astg_delete_place(first);
    EXPECT_EQ(astg_find_place(g, "p", 0), second);
    astg_delete_place(second);
    EXPECT_EQ(astg_find_place(g, "p", 0), nullptr);
    EXPECT_NE(astg_find_place(g, "p", 1), nullptr);
    astg_delete(g);
}

// The answer of a plain walk over the vertex list, as the finders define it.
astg_vertex_t* walk_trans(astg_graph_t* g, const char* signal, int type, int copy) {
    for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
        if (v->kind == ASTG_TRANS && v->signal && v->trans_type == type && v->copy == copy &&
            strcmp(v->signal->name, signal) == 0)
            return v;
    return nullptr;
}
astg_vertex_t* walk_place(astg_graph_t* g, const char* name) {
    for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
        if (v->kind == ASTG_PLACE && v->name && strcmp(v->name, name) == 0)
            return v;
    return nullptr;
}

TEST(AstgFinding, IndexesAgreeWithAListWalkOverRandomEdits) {
    std::mt19937 random(7);
    astg_graph_t* g = astg_new("g");
    const char* signals[] = {"a", "b", "c"};
    for (const char* s : signals)
        astg_find_signal(g, s, ASTG_OUTPUT_SIG, 1);
    // These include names that astg_make_place_name can generate, so names given by hand and
    // generated ones collide, and several places can share a name.
    const char* places[] = {"p", "q", "pin0", "pin1", "pin2"};
    for (int step = 0; step < 2000; step++) {
        // 0 to 2 add, while 3 and 4 both delete, so about two steps in five remove a vertex when
        // there is one.
        int what = (int)(random() % 5);
        if (what == 0)
            astg_find_trans(g, signals[random() % 3], 1 + (int)(random() % 3), (int)(random() % 3),
                            1);
        else if (what == 1)
            astg_new_place(g, places[random() % 5], 0);
        else if (what == 2)
            astg_make_place_name(g, astg_new_place(g, nullptr, 0));
        else if (g->n_vertex > 0) {
            // Stays below n_vertex, so the walk stops on a vertex as long as the count agrees with
            // the list: with 4 vertices skip is at most 3, the last one.
            int skip = (int)(random() % g->n_vertex);
            astg_vertex_t* v = g->first_vertex;
            while (skip-- > 0)
                v = v->next;
            if (v->kind == ASTG_TRANS)
                astg_delete_trans(v);
            else
                astg_delete_place(v);
        }
        // The probe is drawn afresh rather than taken from the edit, so absent keys are tried too,
        // and both sides must then give null. The flag 0 keeps the probes from adding vertices.
        const char* signal = signals[random() % 3];
        int type = 1 + (int)(random() % 3), copy = (int)(random() % 3);
        ASSERT_EQ(astg_find_trans(g, signal, type, copy, 0), walk_trans(g, signal, type, copy));
        const char* place = places[random() % 5];
        ASSERT_EQ(astg_find_place(g, place, 0), walk_place(g, place));
    }
    astg_delete(g);
}

TEST(AstgUsage, EveryLineWithTheCommandName) {
    const char* const usage[] = {"usage: %s [-p]", "    -p  %s all", nullptr};
    EXPECT_EQ(stdout_of([&] { astg_usage(usage, "cmd"); }), "usage: cmd [-p]\n    -p  cmd all\n");
}

} // namespace
