// Persistency, lock graphs, contraction, redundant places and cycle
// selection of signal transition graphs.
#include <gtest/gtest.h>

#include <string>

#include "../environment_once.h"
#include "astg/astg.h"
#include "astg_test_support.h"

namespace {

// These tests run the analyses that report on a transition graph or change it: persistency, lock
// graph, contraction, redundant places and cycle selection. Each test builds its own small graph,
// runs an analysis and then checks the return value, the printed text and the structure left
// behind. Constraints are added as places, so the number of places before and after shows how many
// were made. Contraction hands back a separate graph, which the test deletes along with the
// source. The debug level is a global that decides how much text the analyses print.
const bool started = quor_test::start_environment_once();

using astg_test::graph_from_text;
using astg_test::graph_of;
using astg_test::handshake;
using astg_test::stdout_of;
using astg_test::trans;

// Runs `body` at a debug level, restoring level 0 afterwards.
std::string at_debug(int level, const std::function<void()>& body) {
    // The level has to go back to 0 because other tests compare captured output exactly, and debug
    // lines would appear in it. The body is run inside the capture, so results other than the text
    // leave it through captured variables.
    astg_debug_flag = level;
    std::string out = stdout_of(body);
    astg_debug_flag = 0;
    return out;
}

// Walks the whole vertex list and adds 1 for each place, including the unnamed ones made for arcs
// between transitions.
int count_places(astg_graph_t* g) {
    int n = 0;
    for (astg_vertex_t* v = g->first_vertex; v; v = v->next)
        n += v->kind == ASTG_PLACE;
    return n;
}

// a+ enables b+ and c+; c+ c- returns to a+ without passing a-.
astg_graph_t* nonpersistent() {
    // Two loops share a+: one through b+, a- and b-, the other through c+ and c-. Nothing orders
    // c+ against a-, so a+ may be undone before c+ has fired.
    return graph_of("np", {{"a", ASTG_INPUT_SIG}, {"b", ASTG_OUTPUT_SIG}, {"c", ASTG_OUTPUT_SIG}},
                    {{"a+", "b+"}, {"a+", "c+"}, {"b+", "a-"}, {"a-", "b-"}, {"b-", "a+"},
                     {"c+", "c-"}, {"c-", "a+"}});
}

// Two handshakes r/a and s/b that share nothing.
astg_graph_t* two_handshakes() {
    // Each handshake is a ring of four transitions with no arc to the other, which gives a lock
    // graph of two components.
    return graph_of("mg2",
                    {{"r", ASTG_INPUT_SIG}, {"s", ASTG_INPUT_SIG}, {"a", ASTG_OUTPUT_SIG},
                     {"b", ASTG_OUTPUT_SIG}},
                    {{"r+", "a+"}, {"a+", "r-"}, {"r-", "a-"}, {"a-", "r+"}, {"s+", "b+"},
                     {"b+", "s-"}, {"s-", "b-"}, {"b-", "s+"}});
}

TEST(AstgPersistency, OppositesAndPairsWithoutBranchesNeedNothing) {
    astg_graph_t* hs = handshake();
    EXPECT_EQ(astg_set_opp(hs, 0), 0);
    // The links run both ways: a rising transition points to its falling one and the reverse.
    EXPECT_EQ(trans(hs, "r+")->opposite, trans(hs, "r-"));
    EXPECT_EQ(trans(hs, "a-")->opposite, trans(hs, "a+"));
    std::string out;
    int added = 0;
    out = at_debug(1, [&] { added = make_persistent(hs, 1); });
    EXPECT_EQ(added, 0);
    // Position 0 means the text begins with this line, not just that it contains it.
    EXPECT_EQ(out.find("checking each MGC for nonpersistent transitions\n"), 0u) << out;
    EXPECT_NE(out.find("MG component 1...\nadded 0 persistency constraints\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(stdout_of([&] { astg_sel_show(hs); }), "");
    astg_delete(hs);
}

TEST(AstgPersistency, ConstraintTargetsAreExaminedAgain) {
    astg_graph_t* g = nonpersistent();
    int places = count_places(g);
    // With 0 as the second argument nothing is changed or counted; the offending transition a+ is
    // just left in the selection.
    EXPECT_EQ(make_persistent(g, 0), 0);
    EXPECT_EQ(count_places(g), places);
    EXPECT_EQ(stdout_of([&] { astg_sel_show(g); }), "nonpersistent transitions:\na+ \n");

    /* c+ before b+, then b+ before c-, then c- before b- */
    std::string out = at_debug(1, [&] { EXPECT_EQ(make_persistent(g, 1), 3); });
    // Each constraint creates the next case. The arc from c+ to b+ makes c+ a trigger of b+, so b+
    // must come before c-; that arc makes b+ a trigger of c-, so c- must come before b-. After
    // that b- leads to a+ and so to c+, which is already ordered, and the chain stops at three.
    EXPECT_NE(out.find("  a+ -> c+ non-persistent transition\n  c+ -> b+ non-persistent "
                       "transition\n  b+ -> c- non-persistent transition\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("added 3 persistency constraints\n"), std::string::npos);
    EXPECT_EQ(count_places(g), places + 3);
    EXPECT_TRUE(astg_is_rel(trans(g, "c+"), trans(g, "b+")));
    EXPECT_TRUE(astg_is_rel(trans(g, "b+"), trans(g, "c-")));
    EXPECT_TRUE(astg_is_rel(trans(g, "c-"), trans(g, "b-")));
    // A second run finds nothing left to do, so the repair is stable.
    EXPECT_EQ(make_persistent(g, 1), 0);
    astg_delete(g);
}

TEST(AstgPersistency, MissingOppositesAndTriggersAreReported) {
    /* a+ and a- never share a cycle */
    astg_graph_t* g = graph_of("split", {{"a", ASTG_OUTPUT_SIG}, {"b", ASTG_OUTPUT_SIG}},
                               {{"a+", "b+"}, {"b+", "a+"}, {"b+", "a-"}, {"a-", "b-"}, {"b-", "a-"}});
    // The rings a+ b+ and a- b- are joined by one arc from b+ to a- with no way back. The result
    // is -1, where success gives 0.
    std::string out = stdout_of([&] { EXPECT_EQ(astg_set_opp(g, 0), -1); });
    EXPECT_NE(out.find("No opposite found for a+.\n"), std::string::npos) << out;

    /* inputs only: r+ enables q+ and s+, and s+ shares no cycle with r-,
       whose trigger walk never leaves the inputs */
    astg_graph_t* in = graph_of("in",
                                {{"r", ASTG_INPUT_SIG}, {"q", ASTG_INPUT_SIG},
                                 {"s", ASTG_INPUT_SIG}},
                                {{"r+", "q+"}, {"q+", "r-"}, {"r-", "q-"}, {"q-", "r+"},
                                 {"r+", "s+"}, {"s+", "s-"}, {"s-", "r+"}});
    out = stdout_of([&] { EXPECT_EQ(make_persistent(in, 1), 0); });
    // To keep r+ before s+ persistent, a constraint would have to delay r- through a noninput
    // transition that triggers it. There is none, so the error is printed and the count stays 0.
    EXPECT_EQ(out, "Error: cannot make r+ -> s+ persistent\n"
                   "because no noninput transition enables r-.\n");
    astg_delete(g);
    astg_delete(in);
}

TEST(AstgLockGraph, OneClassAndTheRefusals) {
    astg_graph_t* hs = handshake();
    // Each printed line lists a signal and the signals it is locked with, so a pair shows up in
    // both directions.
    std::string out = at_debug(1, [&] { EXPECT_EQ(astg_state_coding(hs, 1), 1); });
    EXPECT_EQ(out, "lock graph has 1 component\nr: a\na: r\n");

    /* two rising transitions of one signal */
    astg_graph_t* twice = graph_of("twice", {{"r", ASTG_INPUT_SIG}, {"a", ASTG_OUTPUT_SIG}},
                                   {{"r+", "a+"}, {"a+", "r-"}, {"r-", "a+/1"}, {"a+/1", "r+"}});
    out = stdout_of([&] { EXPECT_EQ(astg_state_coding(twice, 0), 1); });
    // The refusal returns 1 as well, the same value as the successful call above, so the message
    // is what tells the two apart.
    EXPECT_EQ(out, "twice has 2 transitions of signal a.\n"
                   "Lock graph only applies for unique transitions.\n");
    astg_delete(hs);
    astg_delete(twice);
}

TEST(AstgLockGraph, LockingJoinsTwoClassesByFourConstraints) {
    astg_graph_t* g = two_handshakes();
    int places = count_places(g);
    std::string out = at_debug(2, [&] { EXPECT_EQ(astg_state_coding(g, 1), 1); });
    // The four places carry the constraints a+ to b+, b+ to a-, a- to b- and b- to a+. Together
    // they close a ring in which the two signals alternate, which is what locks them.
    EXPECT_EQ(count_places(g), places + 4);
    EXPECT_NE(out.find("lock graph has 2 components\nselect two signals\nchecking LC 1\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("exit select two sig 1\nlocking a+ to b+\n"), std::string::npos) << out;
    EXPECT_NE(out.find("lock graph has 1 component\nr: a\ns: b\na: r b\nb: s a\n"),
              std::string::npos)
        << out;
    EXPECT_TRUE(astg_is_rel(trans(g, "a+"), trans(g, "b+")));
    EXPECT_TRUE(astg_is_rel(trans(g, "b+"), trans(g, "a-")));
    EXPECT_TRUE(astg_is_rel(trans(g, "a-"), trans(g, "b-")));
    EXPECT_TRUE(astg_is_rel(trans(g, "b-"), trans(g, "a+")));
    EXPECT_EQ(astg_lock_graph_components(g, nullptr, nullptr), 1);
    astg_delete(g);
}

TEST(AstgLockGraph, ClassesOfInputsOnlyCannotBeLocked) {
    /* every trigger of an input handshake walks back to itself: no pair is
       lockable, and a new internal signal stands for the missing lock */
    astg_graph_t* g = graph_of("in2", {{"r", ASTG_INPUT_SIG}, {"s", ASTG_INPUT_SIG}},
                               {{"r+", "r-"}, {"r-", "r+"}, {"s+", "s-"}, {"s-", "s+"}});
    std::string out = at_debug(1, [&] { EXPECT_EQ(astg_state_coding(g, 1), 0); });
    EXPECT_NE(out.find("exit select two sig 0\nCould not find two signals to lock.\n"
                       "How to lock these?\n"),
              std::string::npos)
        << out;
    // The two inputs have become three signals, the third being the new internal one. In the
    // printed lock graph r and s still have no partners.
    EXPECT_EQ(g->n_signal, 3);
    EXPECT_NE(out.find("r:\ns:\nis"), std::string::npos) << out;
    astg_delete(g);
}

TEST(AstgLockGraph, CanLockTrans) {
    astg_graph_t* hs = handshake();
    // The opposites are filled in before can_lock_trans is called, so each transition already
    // points to its counterpart.
    astg_set_opp(hs, 0);
    EXPECT_EQ(can_lock_trans(trans(hs, "r+"), trans(hs, "a+")), 1);
    /* a- triggers r+: r+ cannot be locked to a- */
    std::string out =
        at_debug(3, [&] { EXPECT_EQ(can_lock_trans(trans(hs, "r+"), trans(hs, "a-")), 0); });
    EXPECT_EQ(out, "can_lock r+ a- = 0\n");
    astg_delete(hs);
}

TEST(AstgLockGraph, ShortestPathsKeepTheDistanceOrder) {
    /* x-y, x-z, y-w, z-w and a lone signal u: of y and z, both at distance
       1, y is taken first, so w's way back runs through y */
    astg_graph_t* g = graph_of("lk",
                               {{"x", ASTG_OUTPUT_SIG}, {"y", ASTG_OUTPUT_SIG},
                                {"z", ASTG_OUTPUT_SIG}, {"w", ASTG_OUTPUT_SIG},
                                {"u", ASTG_OUTPUT_SIG}},
                               {});
    auto sig = [&](const char* name) { return astg_find_named_signal(g, name); };
    // Locking is mutual, so each link is entered in both signals' lists, and a list is made on
    // first use. The order of the calls matters: x gets y ahead of z.
    auto link = [&](const char* a, const char* b) {
        for (astg_signal_t* s : {sig(a), sig(b)})
            if (!s->lock_list)
                s->lock_list = array_make(astg_signal_t*, 0);
        array_store_last(astg_signal_t*, sig(a)->lock_list, sig(b));
        array_store_last(astg_signal_t*, sig(b)->lock_list, sig(a));
    };
    link("x", "y");
    link("x", "z");
    link("y", "w");
    link("z", "w");
    // A stale distance on a signal that x cannot reach. Afterwards lock_unvisited and the null
    // lock_next mark it as unreached, and its distance is not checked.
    sig("u")->lock_distance = 7;
    astg_lock_graph_shortest_path(g, sig("x"));
    EXPECT_EQ(sig("x")->lock_distance, 0);
    EXPECT_EQ(sig("y")->lock_distance, 1);
    EXPECT_EQ(sig("z")->lock_distance, 1);
    EXPECT_EQ(sig("w")->lock_distance, 2);
    // The lock_next pointers lead back towards the start: w to y, y to x, and x to nothing. The
    // path through z is just as long, so the order of visits decides.
    EXPECT_EQ(sig("w")->lock_next, sig("y"));
    EXPECT_EQ(sig("y")->lock_next, sig("x"));
    EXPECT_EQ(sig("x")->lock_next, nullptr);
    EXPECT_TRUE(sig("u")->lock_unvisited);
    EXPECT_EQ(sig("u")->lock_next, nullptr);
    // The four linked signals form one component and the lone u the other.
    EXPECT_EQ(astg_lock_graph_components(g, nullptr, nullptr), 2);
    astg_delete(g);
}

TEST(AstgContraction, TheStructuralTests) {
    /* t+ and v+ share the choice place p; contraction onto the separate
       signal w tries t first */
    auto build = [](bool merge) {
        astg_graph_t* g = graph_of(
            "c", {{"t", ASTG_OUTPUT_SIG}, {"v", ASTG_OUTPUT_SIG}, {"w", ASTG_OUTPUT_SIG}},
            {{"p", "t+"}, {"p", "v+"}, {"t+", "q"}, {"v+", "r"}, {"q", "t-"}, {"r", "v-"},
             {"t-", "p"}, {"v-", "p"}, {"w+", "w-"}, {"w-", "w+"}});
        // The extra arc gives q a second input besides t+, so t+ then has a choice place before it
        // and a merge place after it.
        if (merge)
            astg_new_edge(trans(g, "v-"), astg_find_place(g, "q", 0));
        return g;
    };
    astg_graph_t* g = build(false);
    EXPECT_EQ(check_68b(g, trans(g, "t+")), 1); // one input place: no cycle search
    astg_graph_t* copy = nullptr;
    astg_signal_t* w = astg_find_named_signal(g, "w");
    std::string out = at_debug(2, [&] { copy = astg_contract(g, w, 0); });
    // The choice place p breaks the first condition, but t+ is still eliminated because the second
    // one holds. It takes both violations, as in the merge case below, to make it fail.
    EXPECT_NE(out.find("6.8a1 violated by p\nelim_trans t+\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("fails 6.8a"), std::string::npos) << out;
    EXPECT_EQ(astg_find_named_signal(copy, "t"), nullptr);
    astg_delete(copy);
    astg_delete(g);

    /* with a merge output place as well t+ fails */
    g = build(true);
    // The signal is looked up again because the graph was built anew, and the earlier pointer
    // belonged to the deleted one.
    w = astg_find_named_signal(g, "w");
    out = at_debug(2, [&] { copy = astg_contract(g, w, 0); });
    EXPECT_NE(out.find("6.8a1 violated by p\n6.8a2 violated by q\nt+ fails 6.8a\n"
                       "...cannot contract signal t.\n"),
              std::string::npos)
        << out;
    // When one transition cannot be eliminated, the signal stays in the contracted graph.
    EXPECT_NE(astg_find_named_signal(copy, "t"), nullptr);
    astg_delete(copy);
    astg_delete(g);
}

TEST(AstgContraction, TogglesStayAndPlaceNumbersKeepGrowing) {
    /* r+ a+ c+ r- a- c~: a is the target, c is no context signal */
    astg_graph_t* g = graph_of("tg",
                               {{"r", ASTG_INPUT_SIG}, {"a", ASTG_OUTPUT_SIG},
                                {"c", ASTG_OUTPUT_SIG}},
                               {{"r+", "a+"}, {"a+", "c+"}, {"c+", "r-"}, {"r-", "a-"},
                                {"a-", "c~"}, {"c~", "r+"}});
    // Contracting c eliminates c+ and joins the places around it into one new place whose name
    // begins with pc_. The toggle c~ stays as a vertex.
    astg_graph_t* first = astg_contract(g, astg_find_named_signal(g, "a"), 0);
    EXPECT_EQ(astg_find_trans(first, "c", ASTG_POS_X, 0, 0), nullptr); // not found by name
    int toggles = 0, places = 0;
    std::string pc_first;
    for (astg_vertex_t* v = first->first_vertex; v; v = v->next) {
        toggles += v->kind == ASTG_TRANS && v->trans_type == ASTG_TOGGLE_X;
        // Places may have no name, and a std::string cannot be built from null, so the pointer is
        // tested first. Searching backwards from position 0 tests for the prefix.
        if (v->kind == ASTG_PLACE && v->name && std::string(v->name).rfind("pc_", 0) == 0) {
            places++;
            pc_first = v->name;
        }
    }
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(places, 1);
    // Of r, a and c just r and a are still counted, although the toggle vertex of c remains.
    EXPECT_EQ(first->n_signal, 2);
    EXPECT_EQ(first->n_noninput, 1);

    astg_graph_t* second = astg_contract(g, astg_find_named_signal(g, "a"), 0);
    std::string pc_second;
    for (astg_vertex_t* v = second->first_vertex; v; v = v->next)
        if (v->kind == ASTG_PLACE && v->name && std::string(v->name).rfind("pc_", 0) == 0)
            pc_second = v->name;
    // The number after the three characters of "pc_" is compared as an integer, since as text 10
    // would sort before 9. It grows from one contraction to the next, even with the same source
    // graph.
    EXPECT_GT(std::stoi(pc_second.substr(3)), std::stoi(pc_first.substr(3)));
    astg_delete(first);
    astg_delete(second);
    astg_delete(g);
}

TEST(AstgContraction, MarkedPlacesJoinIntoMarkedPlaces) {
    astg_graph_t* g = graph_of("ring3",
                               {{"a", ASTG_INPUT_SIG}, {"b", ASTG_OUTPUT_SIG},
                                {"c", ASTG_OUTPUT_SIG}},
                               {{"a+", "b+"}, {"b+", "c+"}, {"c+", "a-"}, {"a-", "b-"},
                                {"b-", "c-"}, {"c-", "a+"}});
    // Marks the place between c- and a+, the one token in the ring.
    trans(g, "a+")->in_arcs->tail->tokens = 1;
    astg_graph_t* c = nullptr;
    std::string out = at_debug(2, [&] { c = astg_contract(g, astg_find_named_signal(g, "c"), 0); });
    EXPECT_NE(out.find("b is a trigger signal\nb is a context signal\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("elim_trans a+\n c- > pc_"), std::string::npos) << out;
    EXPECT_EQ(std::string(astg_name(c)), "net_c");
    astg_vertex_t* before_b = trans(c, "b+")->in_arcs->tail;
    // Eliminating a+ joins the marked place before it with the empty one after it, and the token
    // must survive in the joined place. The places around a- were both empty, so the one before b-
    // has no token.
    EXPECT_EQ(before_b->tokens, 1);
    EXPECT_EQ(trans(c, "c-"), before_b->in_arcs->tail);
    EXPECT_EQ(trans(c, "b-")->in_arcs->tail->tokens, 0);
    astg_delete(c);
    astg_delete(g);
}

TEST(AstgRedundancy, SoleConnectionsStayParallelPlacesGoOneByOne) {
    astg_graph_t* hs = handshake();
    // Each place of the handshake is the sole link between its two transitions, so none is
    // redundant.
    EXPECT_EQ(astg_irred(hs, 1), 0);
    astg_delete(hs);

    astg_graph_t* g = graph_of("irr", {{"a", ASTG_INPUT_SIG}, {"b", ASTG_OUTPUT_SIG}},
                               {{"a+", "p1"}, {"a+", "p2"}, {"p1", "b+"}, {"p2", "b+"},
                                {"b+", "a-"}, {"a-", "b-"}, {"b-", "a+"}});
    // With 0 the redundant place is counted but kept, so the next call still finds one to delete.
    EXPECT_EQ(stdout_of([&] { EXPECT_EQ(astg_irred(g, 0), 1); }), "");
    std::string out = at_debug(1, [&] { EXPECT_EQ(astg_irred(g, 1), 1); });
    EXPECT_EQ(out, "  a+ -> b+ is redundant\nDeleted 1 redundant constraints\n");
    // p1 and p2 each make the other redundant. Once p1 is gone, p2 is the sole connection from a+
    // to b+ and must stay, which is why the places have to be tested one at a time.
    EXPECT_EQ(astg_find_place(g, "p1", 0), nullptr);
    EXPECT_NE(astg_find_place(g, "p2", 0), nullptr);
    astg_delete(g);
}

TEST(AstgCycles, SelectionAndTheLongestCycle) {
    astg_graph_t* g = graph_from_text(".model cyc\n.dummy t1 t2\n.graph\nt1 p1\np1 t2\np2 t1\n"
                                      "p3 t2\nt2 p3 p2\n.end\n");
    // The graph is dereferenced below, so a failed parse has to end the test here.
    ASSERT_NE(g, nullptr);
    /* all delays 0: the first cycle enumerated is the longest */
    EXPECT_EQ(stdout_of([&] { astg_select_cycle(g, nullptr, 0, 1, 0); }),
              "longest cycle 0.0:\nt1 t2 \np1 p2 \n");
    // Both cycles pass through t2 and t1 has no delay, so each cycle is now 1.5 long.
    trans(g, "t2")->delay = 1.5;
    EXPECT_FLOAT_EQ(astg_longest_cycle(g), 1.5f);
    astg_delete(g);
}

} // namespace
