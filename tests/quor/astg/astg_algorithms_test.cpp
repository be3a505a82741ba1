// Graph algorithms, net classes and the state-machine and marked-graph
// components of signal transition graphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../environment_once.h"
#include "astg/astg.h"
#include "astg/astg_internal.h"
#include "astg_test_support.h"

namespace {

// These tests run graph walks, net class checks and component searches on small hand-made nets,
// random nets and very long rings. The walks report through callbacks, which turn components or
// cycles into text that can be compared as a whole. They also leave results in each vertex's
// number and walk_flags, so what one walk leaves is what the next one finds, and several tests set
// or restore the flags in between. The initialiser below starts the environment while the
// program's globals are set up, ahead of the test bodies.
const bool started = quor_test::start_environment_once();

using astg_test::graph_of;
using astg_test::handshake;
using astg_test::stdout_of;
using astg_test::trans;

// The names of a component, in its order.
int collect_names(array_t* component, int number, void* data) {
    // The data pointer must be the caller's std::string. Each call appends to it, so one string
    // gathers the components in the order reported, as in "0: p1;1: t1;".
    std::string& names = *(std::string*)data;
    names += std::to_string(number) + ":";
    for (int i = 0; i < array_length(component); i++)
        names += std::string(" ") + astg_v_name(array_item(astg_vertex_t*, component, i));
    names += ";";
    return 0;
}

TEST(AstgAlgorithms, ConnectedAndStrongComponents) {
    // Two rings with no arc between them: each is one connected and one strong component. Without
    // a callback the components are just counted.
    astg_graph_t* two = graph_of("two", {{"a", ASTG_OUTPUT_SIG}, {"b", ASTG_OUTPUT_SIG}},
                                 {{"a+", "a-"}, {"a-", "a+"}, {"b+", "b-"}, {"b-", "b+"}});
    EXPECT_EQ(astg_connected_comp(two, nullptr, nullptr, 0), 2);
    EXPECT_EQ(astg_strong_comp(two, nullptr, nullptr, 0), 2);

    astg_graph_t* chain = graph_of("chain", {{"t1", ASTG_DUMMY_SIG}}, {{"p1", "t1"}, {"t1", "p2"}});
    std::string connected, strong;
    // Connectedness ignores arc direction, so the chain is one piece. No arc leads back, so each
    // of its three vertices is a strong component of its own.
    EXPECT_EQ(astg_connected_comp(chain, collect_names, &connected, 0), 1);
    EXPECT_EQ(astg_strong_comp(chain, collect_names, &strong, 0), 3);
    EXPECT_EQ(connected, "0: p1 t1 p2;");
    EXPECT_EQ(strong, "0: p1;1: t1;2: p2;");
    // The strong walk leaves the component's index in number; p2 was reported as component 2.
    EXPECT_EQ(astg_find_place(chain, "p2", 0)->number, 2);

    /* a subset leaves the other vertices out */
    for (astg_vertex_t* v = chain->first_vertex; v; v = v->next)
        v->walk_flags &= ~ASTG_SUBSET;
    // With the flag cleared on each vertex first, the subset is exactly t1 and p2, and p1 drops
    // out of the results below.
    trans(chain, "t1")->walk_flags |= ASTG_SUBSET;
    astg_find_place(chain, "p2", 0)->walk_flags |= ASTG_SUBSET;
    // The arc runs from t1 to p2, yet p2 comes first: the order puts successors ahead of their
    // predecessors. The caller frees the array.
    array_t* order = astg_top_sort(chain, 1);
    ASSERT_EQ(array_length(order), 2);
    EXPECT_EQ(array_item(astg_vertex_t*, order, 0), astg_find_place(chain, "p2", 0));
    EXPECT_EQ(array_item(astg_vertex_t*, order, 1), trans(chain, "t1"));
    array_free(order);
    strong.clear();
    EXPECT_EQ(astg_strong_comp(chain, collect_names, &strong, 1), 2);
    EXPECT_EQ(strong, "0: t1;1: p2;");
    // Before the connected walk over the subset, ASTG_UNVISITED is set on the subset's vertices
    // and cleared on the others. The flags left by the strong walk are not relied on.
    for (astg_vertex_t* v = chain->first_vertex; v; v = v->next)
        v->walk_flags =
            (v->walk_flags & ~ASTG_UNVISITED) | (v->walk_flags & ASTG_SUBSET ? ASTG_UNVISITED : 0);
    connected.clear();
    EXPECT_EQ(astg_connected_comp(chain, collect_names, &connected, 1), 1);
    EXPECT_EQ(connected, "0: t1 p2;");
    astg_delete(two);
    astg_delete(chain);
}

// A callback that does nothing still selects the collecting walk, because passing null selects the
// counting one.
int ignore_component(array_t*, int, void*) { return 0; }

// A vertex's number and marks, in graph order.
std::vector<std::pair<int, int>> numbers_and_marks(astg_graph_t* g) {
    // Holds the whole walk_flags value and not just single bits, so a difference in any mark shows
    // up in the comparison.
    std::vector<std::pair<int, int>> state;
    for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
        state.push_back({v->number, v->walk_flags});
    return state;
}

// Random nets (places and dummy transitions, arcs drawn at random, some
// vertices outside the subset, with stale numbers and marks): the strong
// components counted without a callback leave the numbers and marks that
// the walks collecting them leave, and so does the connected and strong
// count of astg_current.
TEST(AstgAlgorithms, CountingLeavesWhatCollectingLeaves) {
    // The fixed seed draws the same nets on each run, so a failing round can be reproduced from
    // its number.
    unsigned seed = 12345;
    auto next = [&](unsigned bound) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so eight are shifted out
        // before the remainder is taken. The bound must not be 0.
        return (seed >> 8) % bound;
    };
    for (int round = 0; round < 300; round++) {
        astg_graph_t* g = astg_new("random");
        astg_find_signal(g, "t", ASTG_DUMMY_SIG, 1);
        // Gives 1 to 12 places, as many transitions, and 0 to 3n - 1 arcs, so nets without arcs
        // and nets with isolated vertices occur too.
        int n = 1 + next(12), arcs = next(3 * n);
        std::vector<astg_vertex_t*> places, transitions;
        for (int i = 0; i < n; i++) {
            places.push_back(astg_new_place(g, nullptr, 0));
            transitions.push_back(astg_find_trans(g, "t", ASTG_DUMMY_X, i + 1, 1));
        }
        for (int i = 0; i < arcs; i++) {
            astg_vertex_t* p = places[next(n)];
            astg_vertex_t* t = transitions[next(n)];
            // Each arc joins a place and a transition, and the draw decides its direction. The
            // same pair may be drawn in both directions, which makes a self-loop.
            if (next(2))
                astg_new_edge(p, t);
            else
                astg_new_edge(t, p);
        }
        std::vector<unsigned char> flags;
        for (astg_vertex_t* v = g->first_vertex; v; v = v->next) {
            // Any of the 256 flag values may occur, so subset membership is random and stale marks
            // from no real walk are present.
            v->walk_flags = (unsigned char)next(256);
            v->number = (int)next(1000);
            flags.push_back(v->walk_flags);
        }
        // Puts back the marks alone. The numbers carry over from the walk before, so the state
        // expected is saved before this is called again.
        auto restore = [&] {
            size_t i = 0;
            for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
                v->walk_flags = flags[i++];
        };
        for (int subset : {0, 1}) {
            restore();
            // The collecting walk runs first and sets the standard: its count, and the numbers and
            // marks it leaves, are what the counting walk is held to.
            int collected = astg_strong_comp(g, ignore_component, nullptr, subset);
            auto expected = numbers_and_marks(g);
            restore();
            EXPECT_EQ(astg_strong_comp(g, nullptr, nullptr, subset), collected);
            EXPECT_EQ(numbers_and_marks(g), expected) << "round " << round << " subset " << subset;
        }
        restore();
        // The strong walk starts from what the connected walk left, with no restore between them.
        // The combined function below has to end in the state this sequence ends in.
        int connected = astg_connected_comp(g, nullptr, nullptr, 0);
        int strong = astg_strong_comp(g, ignore_component, nullptr, 0);
        auto expected = numbers_and_marks(g);
        restore();
        // Starts at a value no count can have, so a result that is not written would show.
        int counted = -1;
        EXPECT_EQ(astg_strong_and_connected(g, &counted), strong);
        EXPECT_EQ(counted, connected) << "round " << round;
        EXPECT_EQ(numbers_and_marks(g), expected) << "round " << round;
        astg_delete(g);
    }
}

// The cycle net of dummies t1, t2 with places p1, p2 and a self-loop of t2
// with p3, vertices in the order t1, p1, t2, p2, p3.
astg_graph_t* cycle_net() {
    astg_graph_t* g = astg_new("cyc");
    astg_find_signal(g, "t1", ASTG_DUMMY_SIG, 1);
    astg_find_signal(g, "t2", ASTG_DUMMY_SIG, 1);
    // The vertices are created one by one in the promised order before any arc is added, and the
    // arcs then refer to them.
    astg_vertex_t* t1 = trans(g, "t1");
    astg_vertex_t* p1 = astg_new_place(g, "p1", 0);
    astg_vertex_t* t2 = trans(g, "t2");
    astg_vertex_t* p2 = astg_new_place(g, "p2", 0);
    astg_vertex_t* p3 = astg_new_place(g, "p3", 0);
    astg_new_edge(t1, p1);
    astg_new_edge(p1, t2);
    astg_new_edge(p3, t2);
    astg_new_edge(p2, t1);
    astg_new_edge(t2, p3);
    astg_new_edge(t2, p2);
    return g;
}

int record_cycle(astg_graph_t* g, void* data) {
    std::string& cycles = *(std::string*)data;
    // The path is stored in the graph while the callback runs, so it has to be read here, before
    // the search moves on. Each vertex on it must carry ASTG_ON_CYCLE at this moment.
    astg_generator gen;
    astg_vertex_t* v;
    astg_foreach_path_vertex(g, gen, v) {
        EXPECT_TRUE(v->walk_flags & ASTG_ON_CYCLE);
        cycles += std::string(astg_v_name(v)) + " ";
    }
    cycles += ";";
    return 1;
}

TEST(AstgAlgorithms, SimpleCyclesFromAStartOrAll) {
    astg_graph_t* g = cycle_net();
    std::string from_t1, all;
    // A start vertex limits the search to cycles through it: the loop of t2 and p3 does not touch
    // t1 and is left out. Passing null finds both.
    EXPECT_EQ(astg_simple_cycles(g, trans(g, "t1"), record_cycle, &from_t1, 0), 1);
    EXPECT_EQ(from_t1, "t1 p1 t2 p2 ;");
    EXPECT_EQ(astg_simple_cycles(g, nullptr, record_cycle, &all, 0), 2);
    EXPECT_EQ(all, "t1 p1 t2 p2 ;t2 p3 ;");
    for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
        EXPECT_EQ(v->walk_flags & (ASTG_ON_PATH | ASTG_UNVISITED | ASTG_ON_CYCLE), 0);
    // The path outlives the search and still holds the last cycle found, although the marks are
    // cleared.
    EXPECT_EQ(stdout_of([&] { astg_print_path(g, stdout); }), "Path: t2 p3\n");
    EXPECT_EQ(astg_has_cycles(g), 1);
    astg_delete(g);
}

TEST(AstgAlgorithms, AcyclicGraphsAreVisitedWhole) {
    // p1 reaches t2 both directly and through t1 and p2. Meeting t2 a second time must not be
    // taken for a cycle.
    astg_graph_t* g = graph_of("g", {{"t1", ASTG_DUMMY_SIG}, {"t2", ASTG_DUMMY_SIG}},
                               {{"p1", "t1"}, {"t1", "p2"}, {"p2", "t2"}, {"p1", "t2"}});
    EXPECT_EQ(astg_has_cycles(g), 0);
    for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
        EXPECT_EQ(v->walk_flags & (ASTG_ON_PATH | ASTG_UNVISITED), 0) << astg_v_name(v);
    // The walk follows arcs forward from p2 and reaches t2 alone. The marks were clear before, so
    // the ones seen on p1 and t1 were set by this call and left standing because it did not reach
    // them.
    astg_choose_path(g, astg_find_place(g, "p2", 0), 0);
    EXPECT_TRUE(astg_find_place(g, "p1", 0)->walk_flags & ASTG_UNVISITED);
    EXPECT_FALSE(trans(g, "t2")->walk_flags & ASTG_UNVISITED);
    EXPECT_TRUE(trans(g, "t1")->walk_flags & ASTG_UNVISITED);
    astg_delete(g);
}

// Returns 1 without reading the path, which here is 400000 vertices long.
int count_cycle(astg_graph_t*, void*) { return 1; }

// 400000 vertices on one path are far deeper than a recursive walk's stack
// allows.
TEST(AstgAlgorithms, LongRingsNeedNoDeepStack) {
    const int n = 200000;
    astg_graph_t* g = astg_new("ring");
    astg_find_signal(g, "t", ASTG_DUMMY_SIG, 1);
    astg_vertex_t* first = astg_find_trans(g, "t", ASTG_DUMMY_X, 1, 1);
    astg_vertex_t* last = first;
    for (int i = 2; i <= n; i++) {
        astg_vertex_t* next = astg_find_trans(g, "t", ASTG_DUMMY_X, i, 1);
        astg_vertex_t* place = astg_new_place(g, nullptr, 0);
        astg_new_edge(last, place);
        astg_new_edge(place, next);
        last = next;
    }
    // The loop made 199999 places, one between each two neighbours; this last one closes the ring
    // and brings the vertices to 400000.
    astg_vertex_t* place = astg_new_place(g, nullptr, 0);
    astg_new_edge(last, place);
    astg_new_edge(place, first);
    EXPECT_EQ(astg_connected_comp(g, nullptr, nullptr, 0), 1);
    EXPECT_EQ(astg_strong_comp(g, nullptr, nullptr, 0), 1);
    EXPECT_EQ(astg_simple_cycles(g, nullptr, count_cycle, nullptr, 0), 1);
    EXPECT_EQ(astg_has_cycles(g), 1);
    astg_delete(g);
}

TEST(AstgNetClasses, FreeChoicePlaceSimplePure) {
    /* p1 chooses a+ or b+; b+ also needs p2 */
    astg_graph_t* g = graph_of(
        "g", {{"a", ASTG_OUTPUT_SIG}, {"b", ASTG_OUTPUT_SIG}},
        {{"p1", "a+"}, {"p1", "b+"}, {"p2", "b+"}, {"a+", "p1"}, {"b+", "p1"}, {"b+", "p2"}});
    // A choice is free when the chosen transitions need no other place. Here b+ also waits for p2,
    // so the choice at p1 is not free, and the check leaves both vertices in the selection that is
    // printed next.
    EXPECT_EQ(astg_is_free_choice_net(g), 0);
    EXPECT_EQ(stdout_of([&] { astg_sel_show(g); }), "not free choice:\nb+ \np1 \n");
    EXPECT_EQ(astg_is_marked_graph(g), 0);
    EXPECT_EQ(astg_is_state_machine(g), 0);
    EXPECT_EQ(astg_is_place_simple(g), 0);
    // Starts at 1 so that the 0 expected below must come from the call. A net is not pure when a
    // place is both input and output of one transition, and that holds for three pairs here.
    int pure = 1;
    EXPECT_EQ(stdout_of([&] { pure = astg_is_pure(g); }),
              "warning: place p1, trans b+ not pure.\nwarning: place p1, trans a+ not pure.\n"
              "warning: place p2, trans b+ not pure.\n");
    EXPECT_EQ(pure, 0);
    // Each line gives a vertex and its successors, the latest arc first: p1 got its arc to a+
    // before the one to b+.
    EXPECT_EQ(stdout_of([&] { astg_print(g, stdout); }),
              "Graph 'g':\n  p1 b+ a+\n  a+ p1\n  b+ p2 p1\n  p2 b+\n");
    astg_delete(g);

    astg_graph_t* hs = handshake();
    // The handshake passes both the marked-graph and the state-machine check, so neither its
    // places nor its transitions branch or merge.
    EXPECT_EQ(astg_is_free_choice_net(hs), 1);
    EXPECT_EQ(astg_is_marked_graph(hs), 1);
    EXPECT_EQ(astg_is_state_machine(hs), 1);
    EXPECT_EQ(astg_is_place_simple(hs), 1);
    EXPECT_EQ(astg_is_pure(hs), 1);
    astg_delete(hs);
}

// The components of a family, each as its vertex names.
std::string family_text(array_t* family) {
    // A null family gives an empty string, because the loop condition tests the pointer before
    // asking for its length.
    std::string text;
    for (int i = 0; family && i < array_length(family); i++)
        collect_names(array_item(array_t*, family, i), i, &text);
    return text;
}

TEST(AstgComponents, StateMachinesAndForkJoins) {
    /* a state machine with a choice is its own SM component */
    astg_graph_t* sm = graph_of("sm", {{"x", ASTG_INPUT_SIG}, {"y", ASTG_OUTPUT_SIG}},
                                {{"p0", "x+"},
                                 {"x+", "p1"},
                                 {"p1", "x-"},
                                 {"x-", "p0"},
                                 {"p0", "y+"},
                                 {"y+", "p2"},
                                 {"p2", "y-"},
                                 {"y-", "p0"}});
    astg_debug_flag = 1;
    std::string out = stdout_of([&] { EXPECT_EQ(get_sm_comp(sm, 1), 0); });
    astg_debug_flag = 0;
    EXPECT_EQ(out, "bound of 1 components\n");
    // Each transition has one input place, so there is nothing to allocate and the whole net is
    // the one component. The marked-graph search splits at the choice place p0 instead and gives
    // two loops that share it.
    EXPECT_EQ(family_text(sm->sm_components), "0: y- p2 y+ x- p1 x+ p0;");
    EXPECT_EQ(get_mg_comp(sm, 1), 0);
    EXPECT_EQ(family_text(sm->mg_components), "0: y- p2 y+ p0;1: x- p1 x+ p0;");

    /* a fork-join whose halves both choose: four SM components, one MG */
    astg_graph_t* fj =
        graph_of("fj", {{"a", ASTG_OUTPUT_SIG}, {"b", ASTG_OUTPUT_SIG}, {"c", ASTG_OUTPUT_SIG}},
                 {{"c+", "a+"},
                  {"c+", "b+"},
                  {"a+", "c-"},
                  {"b+", "c-"},
                  {"c-", "a-"},
                  {"c-", "b-"},
                  {"a-", "c+"},
                  {"b-", "c+"}});
    // Each half offers the a or the b branch independently, so there are 2 x 2 = 4 state machines.
    // No place has two successors, so the net is a single marked graph.
    EXPECT_EQ(get_sm_comp(fj, 1), 0);
    EXPECT_EQ(array_length(fj->sm_components), 4);
    EXPECT_EQ(get_mg_comp(fj, 1), 0);
    EXPECT_EQ(array_length(fj->mg_components), 1);
    astg_delete(sm);
    astg_delete(fj);
}

TEST(AstgComponents, AnUnchangedGraphKeepsItsCacheButIsCheckedAgain) {
    // The chain has no way back from p2 to p1, so its component is not strongly connected and each
    // call returns 10. The second argument decides whether the warning is printed.
    astg_graph_t* chain = graph_of("chain", {{"t1", ASTG_DUMMY_SIG}}, {{"p1", "t1"}, {"t1", "p2"}});
    const std::string warning =
        "warning: state machine component(s) 1 is not strongly connected.\n";
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(get_sm_comp(chain, 1), 10); }), warning);
    // Keeping the array's address lets the later checks tell a reused result from a newly computed
    // one.
    array_t* cached = chain->sm_components;
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(get_sm_comp(chain, 1), 10); }), warning);
    EXPECT_EQ(chain->sm_components, cached);
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(get_sm_comp(chain, 0), 10); }), "");
    // Adding a place changes the graph, so the components are computed afresh. The lone p3 becomes
    // a second component, and a single vertex is strongly connected by itself, so the warning
    // still names one.
    astg_new_place(chain, "p3", 0);
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(get_sm_comp(chain, 1), 10); }), warning);
    EXPECT_NE(chain->sm_components, cached);
    EXPECT_EQ(array_length(chain->sm_components), 2);
    astg_delete(chain);
}

TEST(AstgComponents, EqualAllocationsGiveOneComponent) {
    /* the ring of a is left whole by both allocations of the join c- */
    astg_graph_t* g = graph_of("g", {{"a", ASTG_OUTPUT_SIG}, {"c", ASTG_OUTPUT_SIG}},
                               {{"a+", "a-"},
                                {"a-", "a+"},
                                {"c+", "p1"},
                                {"c+", "p2"},
                                {"p1", "c-"},
                                {"p2", "c-"},
                                {"c-", "c+"}});
    EXPECT_EQ(get_sm_comp(g, 0), 0);
    // Allocating p1 or p2 to c- gives two reductions, and each contains the ring of a. Listing
    // that ring once gives three components instead of four. The unnamed places come from arcs
    // written directly between transitions.
    EXPECT_EQ(family_text(g->sm_components),
              "0: *unnamed* *unnamed* a- a+;1: *unnamed* c- p2 c+;2: *unnamed* c- p1 c+;");
    astg_delete(g);
}

TEST(AstgComponents, TheBoundOfManyChoicesIsKeptWhole) {
    /* 40 places, each choosing between two transitions */
    astg_graph_t* g = astg_new("choices");
    astg_find_signal(g, "t", ASTG_DUMMY_SIG, 1);
    for (int i = 0; i < 40; i++) {
        astg_vertex_t* p = astg_new_place(g, nullptr, 0);
        astg_new_edge(p, astg_find_trans(g, "t", ASTG_DUMMY_X, 2 * i + 1, 1));
        astg_new_edge(p, astg_find_trans(g, "t", ASTG_DUMMY_X, 2 * i + 2, 1));
    }
    // Forty independent choices of two give 2^40, which does not fit in 32 bits. With 1 as the
    // second argument the input places of transitions are counted instead, and each transition has
    // just one.
    EXPECT_EQ(astg_allocation_bound(g, 0), 1099511627776LL);
    EXPECT_EQ(astg_allocation_bound(g, 1), 1LL);
    astg_delete(g);
}

TEST(AstgComponents, LongBranchesNeedNoDepthLimit) {
    /* a fork into a branch of 60 transitions and a short one, joined */
    astg_graph_t* g = astg_new("long");
    astg_find_signal(g, "t", ASTG_DUMMY_SIG, 1);
    auto t = [&](int i) { return astg_find_trans(g, "t", ASTG_DUMMY_X, i, 1); };
    // Each link gets a new place with one input and one output, so no place offers a choice, and
    // forks and joins happen at transitions alone.
    auto link = [&](astg_vertex_t* a, astg_vertex_t* b) {
        astg_vertex_t* p = astg_new_place(g, nullptr, 0);
        astg_new_edge(a, p);
        astg_new_edge(p, b);
    };
    for (int i = 1; i < 61; i++)
        link(t(i), t(i + 1));
    link(t(0), t(1));
    link(t(0), t(100));
    link(t(100), t(61));
    link(t(61), t(0));
    // The transition t61 is the join, with one input place from the long branch and one from t100.
    // Choosing between them gives two state machines, while the net as a whole stays one marked
    // graph.
    EXPECT_EQ(get_sm_comp(g, 1), 0);
    EXPECT_EQ(array_length(g->sm_components), 2);
    EXPECT_EQ(get_mg_comp(g, 1), 0);
    EXPECT_EQ(array_length(g->mg_components), 1);
    astg_delete(g);
}

} // namespace
