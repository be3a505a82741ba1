// Tests of the retiming graph: lags and weight queries, copies, the legality
// check, the depth-first orders with their stop on a register-free cycle,
// and the period of a graph.
#include <csignal>
#include <memory>
#include <string>

#include "../exact_text.h"
#include "error/error.h"
#include "retime_test_support.h"
#include "util/util.h"

using namespace retime_test;

namespace {

using graph_ptr = std::unique_ptr<re_graph_t, decltype(&re_graph_free)>;

// The deleter travels with the pointer, so a graph is released even when a failed ASSERT leaves
// the test early.
graph_ptr new_graph() { return graph_ptr(re_graph_alloc(), re_graph_free); }

// A latch array of `count` distinct made-up entries (never dereferenced).
latch_t** fake_latches(int count) {
    // The array is real heap memory, while its entries are only addresses such as 0x1000, 0x1010
    // and 0x1020. The tests may therefore ask whether an edge still has an array, but must not
    // follow an entry.
    latch_t** latches = ALLOC(latch_t*, count);
    for (int i = 0; i < count; i++)
        latches[i] = (latch_t*)(long)(0x1000 + 16 * i);
    return latches;
}

// Joins the vertex ids in array order with single spaces, so an expected order can be written as
// one string. An empty array gives an empty string.
std::string ids_of(array_t* vertices) {
    std::string text;
    for (int i = 0; i < array_length(vertices); i++)
        text += (i ? " " : "") + std::to_string(array_item(re_node_t*, vertices, i)->id);
    return text;
}

// a -> g1 -> g2 -> o with the given weights and delays 1 and 2.
struct chain_graph {
    // Ids follow the order of creation: a, g1, g2 and o are 0 to 3, and e1, e2 and e3 are the
    // first three edges. The expected id and weight strings rely on this, and a vertex added by a
    // test gets id 4. The raw pointers are valid only as long as the graph member lives.
    graph_ptr graph = new_graph();
    re_node_t *a, *g1, *g2, *o;
    re_edge_t *e1, *e2, *e3;
    chain_graph(int w1, int w2, int w3) {
        a = add_vertex(graph.get(), RE_PRIMARY_INPUT);
        g1 = add_vertex(graph.get(), RE_INTERNAL, 1.0);
        g2 = add_vertex(graph.get(), RE_INTERNAL, 2.0);
        o = add_vertex(graph.get(), RE_PRIMARY_OUTPUT);
        e1 = add_edge(graph.get(), a, g1, w1);
        e2 = add_edge(graph.get(), g1, g2, w2);
        e3 = add_edge(graph.get(), g2, o, w3);
    }
};

} // namespace

// With weights 0, 2 and 1 the plain sum is 3, and the 7 on the edge to the RE_IGNORE vertex stays
// out of it. A vertex with no counting edge on the side asked about gives 10000 as its minimum and
// 0 as its maximum.
TEST(RetimeGraph, WeightQueriesCountOnlyCountingEdges) {
    chain_graph chain(0, 2, 1);
    re_node_t* shared = add_vertex(chain.graph.get(), RE_IGNORE);
    add_edge(chain.graph.get(), chain.o, shared, 7);

    /* the output's only fanout edge does not count */
    EXPECT_EQ(re_min_fanout_weight(chain.o), 10000);
    EXPECT_EQ(re_max_fanout_weight(chain.o), 0);
    EXPECT_EQ(re_min_fanin_weight(chain.a), 10000);
    EXPECT_EQ(re_min_fanin_weight(chain.g2), 2);
    EXPECT_EQ(re_max_fanout_weight(chain.g2), 1);
    EXPECT_EQ(re_sum_of_edge_weight(chain.graph.get()), 3);
    EXPECT_EQ(re_effective_sum_edge_weight(chain.graph.get()), 3);

    /* a second fanout edge of g1 with one register shares g1's registers */
    add_edge(chain.graph.get(), chain.g1, chain.o, 1);
    // The plain sum adds each counting edge, 0 + 2 + 1 + 1 = 4. The effective sum takes the
    // largest fanout weight of each vertex: 0 for a, max(2, 1) = 2 for g1 and 1 for g2, so it
    // stays at 3.
    EXPECT_EQ(re_sum_of_edge_weight(chain.graph.get()), 4);
    EXPECT_EQ(re_effective_sum_edge_weight(chain.graph.get()), 3);
}

// A forward move needs a register on the fanin edges and a backward move one on the fanout edges.
// The only register lies between g1 and g2, so g1 can move just backward and g2 just forward. The
// input a cannot move, whatever its edges carry.
TEST(RetimeGraph, RetimableVertices) {
    chain_graph chain(0, 1, 0);
    EXPECT_EQ(re_node_retimable(chain.a), 0);
    EXPECT_EQ(re_node_forward_retimable(chain.g1), 0);
    EXPECT_EQ(re_node_backward_retimable(chain.g1), 1);
    EXPECT_EQ(re_node_retimable(chain.g1), 1);
    EXPECT_EQ(re_node_forward_retimable(chain.g2), 1);
    EXPECT_EQ(re_node_backward_retimable(chain.g2), 0);
}

// The weights start at 1 1 1 and are followed through each call, so the steps build on one another
// and cannot be reordered.
TEST(RetimeGraph, LagsMoveRegistersAndReleaseLatchArrays) {
    chain_graph chain(1, 1, 1);
    for (re_edge_t* edge : {chain.e1, chain.e2, chain.e3})
        edge->latches = fake_latches(1);

    /* a lag of 0 leaves everything alone */
    retime_single_node(chain.g2, 0);
    EXPECT_EQ(weights_of(chain.graph.get()), "1 1 1");
    EXPECT_NE(chain.e2->latches, nullptr);
    EXPECT_NE(chain.e3->latches, nullptr);

    /* a lag moves registers from the fanout edges to the fanin edges */
    retime_single_node(chain.g2, 1);
    // The lag of 1 adds a register to e2 (1 to 2) and takes one from e3 (1 to 0). Both edges
    // touched lose their latch arrays, even e2, which still has registers, because its old array
    // no longer matches its weight. e1 does not touch g2 and keeps its array.
    EXPECT_EQ(weights_of(chain.graph.get()), "1 2 0");
    EXPECT_EQ(chain.e2->latches, nullptr);
    EXPECT_EQ(chain.e3->latches, nullptr);
    EXPECT_NE(chain.e1->latches, nullptr);

    /* re_retime_node keeps latch arrays and moves only internal vertices */
    EXPECT_EQ(re_retime_node(chain.o, 1), 1);
    EXPECT_EQ(re_retime_node(chain.a, -1), 1);
    EXPECT_EQ(weights_of(chain.graph.get()), "1 2 0");
    // A return of 0 means the vertex was moved, and the 1 above means it was refused. The lag of
    // -1 takes the register from e1 (1 to 0) and adds it to e2 (2 to 3). e1 keeps its array
    // although its weight is now 0.
    EXPECT_EQ(re_retime_node(chain.g1, -1), 0);
    EXPECT_EQ(weights_of(chain.graph.get()), "0 3 0");
    EXPECT_NE(chain.e1->latches, nullptr);
}

// The ignored vertex is created before the vertex late, so late has id 5 here and must become 4 in
// the copy. This shows that ids are renumbered without gaps rather than carried over.
TEST(RetimeGraph, CopyDropsRegisterSharingVertices) {
    chain_graph chain(1, 2, 0);
    re_node_t* shared = add_vertex(chain.graph.get(), RE_IGNORE);
    re_node_t* late = add_vertex(chain.graph.get(), RE_INTERNAL, 3.0);
    add_edge(chain.graph.get(), chain.g2, shared, 1);
    // The last argument is the fanin index, set to 1 so that the copy can be seen to keep a value
    // other than 0.
    re_edge_t* to_late = add_edge(chain.graph.get(), chain.g1, late, 2, 1);
    add_edge(chain.graph.get(), late, chain.o, 0);
    to_late->initial_values = ALLOC(int, 2);
    to_late->initial_values[0] = 1;
    to_late->initial_values[1] = 0;
    to_late->num_initial_values = 2;
    chain.graph->clock_name = util_strsav("clk");
    chain.graph->latch_type = 3;

    graph_ptr copy(re_graph_dup(chain.graph.get()), re_graph_free);
    // Six vertices and six edges go in; the ignored vertex and the edge leading to it are left
    // out. These are ASSERTs because the loop below indexes both arrays up to 4.
    ASSERT_EQ(array_length(copy->nodes), 5);
    ASSERT_EQ(array_length(copy->edges), 5);
    for (int i = 0; i < 5; i++) {
        re_node_t* vertex = array_item(re_node_t*, copy->nodes, i);
        EXPECT_EQ(vertex->id, i);
        EXPECT_NE(vertex->type, RE_IGNORE);
        re_edge_t* edge = array_item(re_edge_t*, copy->edges, i);
        EXPECT_EQ(edge->id, i);
        // Looking up an edge's end by its id in the copy must give that very pointer. An end still
        // pointing into the source graph would fail here.
        EXPECT_EQ(array_item(re_node_t*, copy->nodes, edge->from->id), edge->from);
        EXPECT_EQ(array_item(re_node_t*, copy->nodes, edge->to->id), edge->to);
    }
    // The source edges weigh 1 2 0 1 2 0 in order of creation. Without the fourth, from g2 to the
    // ignored vertex, 1 2 0 2 0 remains.
    EXPECT_EQ(weights_of(copy.get()), "1 2 0 2 0");
    re_node_t* late_copy = re_get_node(copy.get(), 4);
    EXPECT_EQ(late_copy->delay, 3.0);
    EXPECT_EQ(array_length(late_copy->fanins), 1);
    re_edge_t* copied = re_get_fanin(late_copy, 0);
    EXPECT_EQ(copied->fanin_index, 1);
    ASSERT_EQ(copied->num_initial_values, 2);
    EXPECT_EQ(copied->initial_values[0], 1);
    // The values must lie in an array of the copy's own, since each of the two graphs is released
    // separately.
    EXPECT_NE(copied->initial_values, to_late->initial_values);
    // g2 had two fanouts in the source. The one to the ignored vertex must also be gone from its
    // fanout list, not only from the edge array.
    EXPECT_EQ(array_length(re_get_node(copy.get(), 2)->fanouts), 1);
    EXPECT_STREQ(copy->clock_name, "clk");
    EXPECT_EQ(copy->latch_type, 3);
    // An index one past the end gives a null pointer: the copy has vertices 0 to 4, and late has
    // the single fanout 0.
    EXPECT_EQ(re_get_node(copy.get(), 5), nullptr);
    EXPECT_EQ(re_get_fanout(late_copy, 1), nullptr);
}

TEST(RetimeGraph, LegalityCheck) {
    // Each case damages a fresh legal chain through spoil. An empty message stands for a legal
    // graph, for which the check returns 1; with a message it returns 0. The lambdas capture
    // nothing, which lets them convert to plain function pointers.
    struct check_case {
        const char* title;
        void (*spoil)(chain_graph&);
        const char* message;
    };
    const check_case cases[] = {
        {"legal", [](chain_graph&) {}, ""},
        {"input with a fanin",
         [](chain_graph& c) { add_edge(c.graph.get(), c.g1, c.a, 0); },
         "E: PI with non-zero fanins detected\n"},
        {"output with a fanout",
         [](chain_graph& c) { add_edge(c.graph.get(), c.o, c.g1, 1); },
         "E: PO with non-zero fanouts detected\n"},
        {"output with an ignored fanout",
         [](chain_graph& c) { add_edge(c.graph.get(), c.o, add_vertex(c.graph.get(), RE_IGNORE), 1); },
         ""},
        {"negative weight", [](chain_graph& c) { c.e2->weight = -1; },
         "E: edge with negative weights encountered\n"},
    };
    for (const check_case& test : cases) {
        chain_graph chain(0, 1, 0);
        test.spoil(chain);
        // The error text must start empty for each case. The case with the ignored fanout expects
        // no text, yet it follows one that reports an error.
        error_init();
        EXPECT_EQ(retime_check_graph(chain.graph.get()), test.message[0] ? 0 : 1) << test.title;
        EXPECT_EQ(std::string(error_string()), test.message) << test.title;
    }
}

TEST(RetimeGraph, DepthFirstOrders) {
    chain_graph chain(0, 1, 0);
    re_node_t* side = add_vertex(chain.graph.get(), RE_INTERNAL, 1.0);
    add_edge(chain.graph.get(), chain.a, side, 0);
    // g2 already has its edge from g1, so this one takes fanin index 1.
    add_edge(chain.graph.get(), side, chain.g2, 0, 1);

    array_t* from_outputs = re_graph_dfs(chain.graph.get());
    // Each vertex stands after its fanins: g2 (2) follows both g1 (1) and side (4), and the output
    // comes last. Either order of 1 and 4 would satisfy that, so the string also pins the order in
    // which the traversal takes them.
    EXPECT_EQ(ids_of(from_outputs), "0 1 4 2 3");
    array_free(from_outputs);
    array_t* from_inputs = re_graph_dfs_from_input(chain.graph.get());
    // Here each vertex stands after its fanouts, so the output 3 comes first and the input 0 last.
    EXPECT_EQ(ids_of(from_inputs), "3 2 1 4 0");
    array_free(from_inputs);
}

TEST(RetimeGraph, RegisterFreeCycleStopsTheOrders) {
    /* a -> g1 <-> g2 -> o, the ring with or without a register */
    auto ring = [](int ring_weight) {
        graph_ptr graph = new_graph();
        re_node_t* a = add_vertex(graph.get(), RE_PRIMARY_INPUT);
        re_node_t* g1 = add_vertex(graph.get(), RE_INTERNAL, 1.0);
        re_node_t* g2 = add_vertex(graph.get(), RE_INTERNAL, 1.0);
        re_node_t* o = add_vertex(graph.get(), RE_PRIMARY_OUTPUT);
        add_edge(graph.get(), a, g1, 0);
        add_edge(graph.get(), g1, g2, 0);
        // This edge closes the ring g1 to g2 to g1. The other ring edge has weight 0, so
        // ring_weight is the number of registers on the whole cycle.
        add_edge(graph.get(), g2, g1, ring_weight, 1);
        add_edge(graph.get(), g2, o, 0);
        return graph;
    };
    graph_ptr free_ring = ring(0);
    // EXPECT_EXIT runs the call in a child process, so the abort does not end the test and
    // free_ring can be used again for the second order. The two messages name the same function
    // but differ in their line and in "zero" against "0", so each is matched in full.
    EXPECT_EXIT(re_graph_dfs(free_ring.get()), testing::KilledBySignal(SIGABRT),
                quor_test::exact("Fatal error: file retime/re_util, line 262\n"
                                 "re_graph_dfs_recur: graph contains a zero weight cycle\n\n"));
    EXPECT_EXIT(re_graph_dfs_from_input(free_ring.get()), testing::KilledBySignal(SIGABRT),
                quor_test::exact("Fatal error: file retime/re_util, line 284\n"
                                 "re_graph_dfs_recur: graph contains a 0 weight cycle\n\n"));

    // One register on the ring is enough for both orders to finish, with each of the four vertices
    // listed.
    graph_ptr registered = ring(1);
    for (auto order : {re_graph_dfs, re_graph_dfs_from_input}) {
        array_t* vertices = order(registered.get());
        EXPECT_EQ(array_length(vertices), 4);
        array_free(vertices);
    }
}

TEST(RetimeGraph, DeepPipelineWithoutRecursion) {
    /* 100000 stages with a register in front of every hundredth */
    const int stages = 100000;
    graph_ptr graph = new_graph();
    re_node_t* previous = add_vertex(graph.get(), RE_PRIMARY_INPUT);
    for (int i = 0; i < stages; i++) {
        re_node_t* stage = add_vertex(graph.get(), RE_INTERNAL, 1.0);
        // Registers stand in front of stages 100, 200 and so on up to 99900, which cuts the
        // pipeline into runs of exactly 100 stages. Stage i gets id i + 1 and the output gets id
        // stages + 1.
        add_edge(graph.get(), previous, stage, i > 0 && i % 100 == 0 ? 1 : 0);
        previous = stage;
    }
    add_edge(graph.get(), previous, add_vertex(graph.get(), RE_PRIMARY_OUTPUT), 0);

    array_t* from_outputs = re_graph_dfs(graph.get());
    EXPECT_EQ(array_length(from_outputs), stages + 2);
    EXPECT_EQ(array_item(re_node_t*, from_outputs, 0)->id, 0);
    array_free(from_outputs);
    array_t* from_inputs = re_graph_dfs_from_input(graph.get());
    EXPECT_EQ(array_length(from_inputs), stages + 2);
    EXPECT_EQ(array_item(re_node_t*, from_inputs, 0)->id, stages + 1);
    array_free(from_inputs);
    // Each run of 100 stages with delay 1 arrives at 100, and a run that ends in a register adds
    // the register delay: 100 + 0.5 = 100.5. The last run ends at the output without a register
    // and gives only 100.
    EXPECT_DOUBLE_EQ(re_cycle_delay(graph.get(), 0.5), 100.5);

    /* the arrival at the end of a chain without registers */
    for (int i = 0; i < array_length(graph->edges); i++)
        array_item(re_edge_t*, graph->edges, i)->weight = 0;
    // Both arrays are indexed by vertex id, hence stages + 2 entries. Marking entry 0 as valid
    // gives the input its arrival of 0.0, from which the arrivals of the rest follow.
    std::vector<int> valid(stages + 2, 0);
    std::vector<double> arrival(stages + 2, 0.0);
    valid[0] = 1;
    re_evaluate_delay(re_get_node(graph.get(), stages + 1), valid.data(), arrival.data());
    // With the registers gone the delays of all 100000 stages add up along one path, and the
    // output itself adds nothing.
    EXPECT_DOUBLE_EQ(arrival[stages + 1], stages);
}

TEST(RetimePeriod, TermsOfTheCycleDelay) {
    /* a register delay counts only behind a vertex that feeds registers */
    chain_graph chain(0, 1, 0);
    // The edge from g1 to g2 has the register, so g1 arrives at 2 and feeds it, while g2 starts
    // afresh and arrives at 3. With a register delay of 0.5 the terms are 2.5 and 3, with 1.5 they
    // are 3.5 and 3.
    chain.g2->delay = 3.0;
    chain.g1->delay = 2.0;
    EXPECT_DOUBLE_EQ(re_cycle_delay(chain.graph.get(), 0.5), 3.0);
    EXPECT_DOUBLE_EQ(re_cycle_delay(chain.graph.get(), 1.5), 3.5);

    /* a required time at an output is subtracted from its arrival */
    chain.o->constraint = -1.0;
    // The output's term is 3 - (-1) = 4. Required at 3 instead, it falls to 0 and g2's own arrival
    // of 3 decides.
    EXPECT_DOUBLE_EQ(re_cycle_delay(chain.graph.get(), 0.0), 4.0);
    chain.o->constraint = 3.0;
    EXPECT_DOUBLE_EQ(re_cycle_delay(chain.graph.get(), 0.0), 3.0);

    /* an input's given arrival starts the paths behind it */
    chain.e2->weight = 0;
    chain.a->constraint = 2.0;
    chain.o->constraint = 3.0;
    // Without the register the path runs 2 + 2 + 3 = 7. The output's term is 7 - 3 = 4, so the 7
    // at g2 wins.
    EXPECT_DOUBLE_EQ(re_cycle_delay(chain.graph.get(), 0.0), 7.0);
    chain.o->constraint = -100000.0;
    // Subtracting -100000 would give 100007. The period stays at 7, so this value counts as no
    // required time.
    EXPECT_DOUBLE_EQ(re_cycle_delay(chain.graph.get(), 0.0), 7.0);
}

TEST(RetimePeriod, OutputRequiredTimeGivesItsTerm) {
    /* arrival 5 at an output required at 3 is a term of 2, below the
       source's 5; required at -1 the output's term of 6 wins */
    graph_ptr graph = new_graph();
    re_node_t* a = add_vertex(graph.get(), RE_PRIMARY_INPUT);
    re_node_t* g = add_vertex(graph.get(), RE_INTERNAL, 5.0);
    re_node_t* o = add_vertex(graph.get(), RE_PRIMARY_OUTPUT, 0.0, 3.0);
    add_edge(graph.get(), a, g, 0);
    add_edge(graph.get(), g, o, 0);
    // No edge has a register, so the register delay of 9 must not enter the result.
    EXPECT_DOUBLE_EQ(re_cycle_delay(graph.get(), 9.0), 5.0);
    o->constraint = -1.0;
    EXPECT_DOUBLE_EQ(re_cycle_delay(graph.get(), 9.0), 6.0);
}

TEST(RetimePeriod, SameWhetherSourcesOrSinksComeFirst) {
    /* an input arriving at 1.5, a diamond of delays 1, 2 and 4 with a
       register on one side and one back from its end (arriving at 8.5) to
       its start, into an output required at -1 (a term of 9.5): the same
       graph made with every source before its sinks and with every sink
       first */
    struct case_t {
        // The output's term is 9.5 and the longest path into a register gives 8.5 plus the
        // register delay. They tie at a delay of 1; above that the register wins, as in 8.5 + 1.5
        // = 10 and 8.5 + 3 = 11.5.
        double register_delay, period;
    } cases[] = {{0.0, 9.5}, {1.0, 9.5}, {1.5, 10.0}, {3.0, 11.5}};
    for (bool sinks_first : {false, true}) {
        graph_ptr graph = new_graph();
        re_node_t *a, *g1, *g2, *g3, *o;
        // Only the order of the vertices, and so their ids, differs between the two branches. The
        // edges are added in the same order for both.
        if (sinks_first) {
            o = add_vertex(graph.get(), RE_PRIMARY_OUTPUT, 0.0, -1.0);
            g3 = add_vertex(graph.get(), RE_INTERNAL, 4.0);
            g2 = add_vertex(graph.get(), RE_INTERNAL, 2.0);
            g1 = add_vertex(graph.get(), RE_INTERNAL, 1.0);
            a = add_vertex(graph.get(), RE_PRIMARY_INPUT, 0.0, 1.5);
        } else {
            a = add_vertex(graph.get(), RE_PRIMARY_INPUT, 0.0, 1.5);
            g1 = add_vertex(graph.get(), RE_INTERNAL, 1.0);
            g2 = add_vertex(graph.get(), RE_INTERNAL, 2.0);
            g3 = add_vertex(graph.get(), RE_INTERNAL, 4.0);
            o = add_vertex(graph.get(), RE_PRIMARY_OUTPUT, 0.0, -1.0);
        }
        add_edge(graph.get(), a, g1, 0);
        add_edge(graph.get(), g1, g2, 0);
        add_edge(graph.get(), g1, g3, 1);
        add_edge(graph.get(), g2, g3, 0);
        add_edge(graph.get(), g3, o, 0);
        add_edge(graph.get(), g3, g1, 1, 1);
        // One graph serves all four register delays, so a call must leave nothing behind that
        // changes the next result.
        for (const case_t& c : cases)
            EXPECT_DOUBLE_EQ(re_cycle_delay(graph.get(), c.register_delay), c.period)
                << sinks_first << " " << c.register_delay;
    }
}

TEST(RetimePeriod, LowerBoundIsTheSlowestInternalVertex) {
    chain_graph chain(0, 1, 0);
    chain.g1->delay = 4.2;
    chain.a->delay = 9.0;
    // g1's 4.2 beats g2's 2.0. The 9.0 at a is larger but belongs to an input, which does not
    // count.
    EXPECT_DOUBLE_EQ(retime_cycle_lower_bound(chain.graph.get()), 4.2);

    graph_ptr terminals = new_graph();
    // The order in which the two add_vertex arguments are evaluated is not fixed, so the ids of
    // these vertices may be either way round. Nothing below depends on them.
    add_edge(terminals.get(), add_vertex(terminals.get(), RE_PRIMARY_INPUT),
             add_vertex(terminals.get(), RE_PRIMARY_OUTPUT), 1);
    // With no internal vertex the result is -1, not 0.
    EXPECT_DOUBLE_EQ(retime_cycle_lower_bound(terminals.get()), -1.0);
}
