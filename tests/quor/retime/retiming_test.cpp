// Tests of the retiming routines on small graphs: relaxation, the
// constraint graph, and the period search with its legalisation.
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "error/error.h"
#include "retime_test_support.h"

using namespace retime_test;

namespace {

using graph_ptr = std::unique_ptr<re_graph_t, decltype(&re_graph_free)>;

graph_ptr new_graph() { return graph_ptr(re_graph_alloc(), re_graph_free); }

// Twice the vertex count plus one leaves spare entries behind the vertices' lags. The 99 makes a
// lag that a routine failed to write stand out.
std::vector<int> lag_room(re_graph_t* graph) {
    return std::vector<int>(2 * array_length(graph->nodes) + 1, 99);
}

// a -> g1 -> g2 -> ... -> o, one vertex per delay, `weights` on the edges
// from a onwards.
graph_ptr chain(const std::vector<double>& delays, const std::vector<int>& weights) {
    // The weights need one entry more than the delays, since the last edge leads to the output.
    // Ids follow the chain: input 0, gates from 1, output last.
    graph_ptr graph = new_graph();
    re_node_t* previous = add_vertex(graph.get(), RE_PRIMARY_INPUT);
    for (size_t i = 0; i <= delays.size(); i++) {
        re_node_t* next = i < delays.size() ? add_vertex(graph.get(), RE_INTERNAL, delays[i])
                                            : add_vertex(graph.get(), RE_PRIMARY_OUTPUT);
        add_edge(graph.get(), previous, next, weights[i]);
        previous = next;
    }
    return graph;
}

// Two gates of delay 3 in a ring with both registers on g1 -> g2.
graph_ptr ring_of_two() {
    // The path g2 -> g1 has no register, so the initial period is 3 + 3 = 6. Lags cannot change
    // the two registers in the ring, but one on each edge brings the period to 3.
    graph_ptr graph = new_graph();
    re_node_t* g1 = add_vertex(graph.get(), RE_INTERNAL, 3.0);
    re_node_t* g2 = add_vertex(graph.get(), RE_INTERNAL, 3.0);
    add_edge(graph.get(), g1, g2, 2);
    add_edge(graph.get(), g2, g1, 0);
    return graph;
}

// The count limits the text to real vertices, because vectors from lag_room are longer than the
// graph.
std::string lags_of(const std::vector<int>& lags, int count) {
    std::string text;
    for (int i = 0; i < count; i++)
        text += (i ? " " : "") + std::to_string(lags[i]);
    return text;
}

} // namespace

TEST(RetimeRelaxation, Cases) {
    /* already meeting the period: the first pass succeeds, nothing moves */
    graph_ptr met = chain({1.0, 2.0}, {0, 0, 0});
    std::vector<int> lags = lag_room(met.get());
    EXPECT_EQ(retime_vemmo_routine(met.get(), 5.0, lags.data()), 1);
    EXPECT_EQ(lags_of(lags, 4), "0 0 0 0");
    EXPECT_EQ(weights_of(met.get()), "0 0 0");

    /* the late gate of the ring takes one register over */
    graph_ptr ring = ring_of_two();
    lags = lag_room(ring.get());
    // g1 arrives at 6 and is late, so its lag becomes 1: the edge leaving it drops from 2 to 1 and
    // the edge entering it rises from 0 to 1.
    EXPECT_EQ(retime_vemmo_routine(ring.get(), 3.0, lags.data()), 1);
    EXPECT_EQ(lags_of(lags, 2), "1 0");
    EXPECT_EQ(weights_of(ring.get()), "1 1");
    EXPECT_DOUBLE_EQ(re_cycle_delay(ring.get(), 0.0), 3.0);

    /* an output later than the period on a path from an input */
    graph_ptr too_long = chain({5.0}, {0, 0});
    lags = lag_room(too_long.get());
    EXPECT_EQ(retime_vemmo_routine(too_long.get(), 3.0, lags.data()), 0);

    /* registers moved backward into a pipeline */
    graph_ptr pipeline = chain({1.0, 1.0, 1.0, 1.0}, {0, 0, 0, 0, 2});
    lags = lag_room(pipeline.get());
    // Arrivals along the gates are 1, 2, 3 and 4, so the third and fourth are late at period 2.
    // Lag 1 on both puts a register before the third and takes one from the output edge, while the
    // edge between them stays at 0.
    EXPECT_EQ(retime_vemmo_routine(pipeline.get(), 2.0, lags.data()), 1);
    EXPECT_EQ(lags_of(lags, 6), "0 0 0 1 1 0");
    EXPECT_EQ(weights_of(pipeline.get()), "0 0 1 0 1");
    EXPECT_EQ(retime_check_graph(pipeline.get()), 1);

    /* nothing to retime */
    graph_ptr empty = new_graph();
    EXPECT_EQ(retime_vemmo_routine(empty.get(), 1.0, lags.data()), 0);
}

namespace {

// Relaxation as plainly stated: arrivals of the whole graph every pass and
// every move made on the graph's edges at once.
int plain_relaxation(re_graph_t* graph, double c, std::vector<int>& lags) {
    // This is the reference for retime_vemmo_routine. Edges change at once through
    // retime_single_node and arrivals are recomputed from scratch on every pass, so there is no
    // saved state that could go stale. The return value, lags and weights must match the
    // routine's.
    int count = array_length(graph->nodes);
    auto vertex = [&](int i) { return array_item(re_node_t*, graph->nodes, i); };
    lags.assign(count, 0);
    // The edge weights and the lag have to change together, or the lags would no longer describe
    // the graph.
    auto move = [&](int i) {
        retime_single_node(vertex(i), 1);
        lags[i]++;
    };
    // There are at most as many passes as vertices; if something is still late after that, the
    // period counts as not met.
    for (int pass = 0; pass < count; pass++) {
        std::vector<int> valid(count, 0);
        std::vector<double> arrival(count, 0.0);
        // Vertices without fanins start the evaluation. They arrive at their given time if there
        // is one, otherwise at 0, and are marked valid before the other vertices are evaluated.
        for (int i = 0; i < count; i++)
            if (array_length(vertex(i)->fanins) == 0) {
                valid[i] = 1;
                arrival[i] = vertex(i)->constraint > RETIME_GIVEN_LIMIT ? vertex(i)->constraint : 0;
            }
        for (int i = count - 1; i >= 0; i--)
            re_evaluate_delay(vertex(i), valid.data(), arrival.data());
        std::vector<int> late;
        std::vector<char> is_late(count, 0);
        bool late_output = false;
        for (int i = count - 1; i >= 0; i--) {
            bool output = vertex(i)->type == RE_PRIMARY_OUTPUT;
            // A given time on an output is added to what the period allows: with c = 3 and a given
            // time of 1, an arrival of 4 is still in time.
            double required =
                output && vertex(i)->constraint > RETIME_GIVEN_LIMIT ? vertex(i)->constraint : 0;
            if (arrival[i] - required > c) {
                late.push_back(i);
                is_late[i] = 1;
                late_output |= output;
            }
        }
        if (late.empty()) {
            // Success brings the largest lag among the vertices without fanins back to 0, or
            // leaves the lags alone if that is not positive. Both ends of an edge shift equally,
            // so its weight is the same afterwards.
            int shift = 0;
            for (int i = 0; i < count; i++)
                if (array_length(vertex(i)->fanins) == 0)
                    shift = std::max(shift, lags[i]);
            for (int i = count - 1; i >= 0; i--) {
                lags[i] -= shift;
                retime_single_node(vertex(i), -shift);
            }
            return 1;
        }
        // Late vertices were collected from the highest index down, so walking the list backwards
        // moves them in rising order.
        for (auto it = late.rbegin(); it != late.rend(); ++it)
            move(*it);
        if (!late_output)
            continue;
        // One late output makes the outputs move together: the late ones moved above, the others
        // move here, so no output gains a lag over another in this step.
        for (int i = 0; i < array_length(graph->primary_outputs); i++) {
            int output = array_item(re_node_t*, graph->primary_outputs, i)->id;
            if (!is_late[output])
                move(output);
        }
        // The inputs now have to follow the outputs. Moving an input takes a register from its
        // outgoing edges, so whatever it reaches over edges of weight 0 must move too, or those
        // edges would drop to -1. The cone is gathered after the late moves, on the weights they
        // left.
        std::vector<int> cone;
        std::vector<char> seen(count, 0);
        for (int i = 0; i < array_length(graph->primary_inputs); i++) {
            cone.push_back(array_item(re_node_t*, graph->primary_inputs, i)->id);
            seen[cone.back()] = 1;
        }
        for (size_t next = 0; next < cone.size(); next++)
            for (int j = 0; j < array_length(vertex(cone[next])->fanouts); j++) {
                re_edge_t* edge = array_item(re_edge_t*, vertex(cone[next])->fanouts, j);
                if (edge->weight == 0 && !seen[edge->to->id]) {
                    seen[edge->to->id] = 1;
                    cone.push_back(edge->to->id);
                }
            }
        for (auto it = cone.rbegin(); it != cone.rend(); ++it) {
            // A late output inside the cone has a register-free path from an input even after the
            // late vertices moved, so the period cannot be met. The moves already made stay in the
            // graph, and since the test compares weights after failures too, the order of moves
            // matters.
            if (vertex(*it)->type == RE_PRIMARY_OUTPUT && is_late[*it])
                return 0;
            move(*it);
        }
    }
    return 0;
}

// Random graphs of a few inputs and outputs, some of them with given times,
// forward edges of 0 to 2 registers and loops back with at least one.
graph_ptr random_relaxation_graph(std::mt19937& random) {
    // Sizes range over 1 to 2 inputs, 2 to 11 gates and 1 to 2 outputs. About a third of the
    // terminals get a given time of 0, 0.5, 1 or 1.5.
    auto pick = [&](int below) { return (int)(random() % (unsigned)below); };
    graph_ptr graph = new_graph();
    int inputs = 1 + pick(2), internal = 2 + pick(10), outputs = 1 + pick(2);
    std::vector<re_node_t*> vertices;
    for (int i = 0; i < inputs; i++)
        vertices.push_back(add_vertex(graph.get(), RE_PRIMARY_INPUT, 0.0,
                                      pick(3) == 0 ? 0.5 * pick(4) : RETIME_NOT_SET));
    for (int i = 0; i < internal; i++) {
        re_node_t* gate = add_vertex(graph.get(), RE_INTERNAL, 0.5 + pick(4));
        int fanins = 1 + pick(2);
        // The gate joins the list only after its edges are made, so a forward edge cannot start at
        // the gate itself. Two edges from the same source are allowed and differ in their fanin
        // index.
        for (int k = 0; k < fanins; k++)
            add_edge(graph.get(), vertices[pick((int)vertices.size())], gate, pick(3), k);
        // The offset skips the inputs, so a loop back ends at an earlier gate. Fanin index 2 is
        // free because the forward edges use at most 0 and 1.
        if (i > 0 && pick(3) == 0)
            add_edge(graph.get(), gate, vertices[inputs + pick(i)], 1 + pick(2), 2);
        vertices.push_back(gate);
    }
    for (int i = 0; i < outputs; i++) {
        re_node_t* output = add_vertex(graph.get(), RE_PRIMARY_OUTPUT, 0.0,
                                       pick(3) == 0 ? 0.5 * pick(4) : RETIME_NOT_SET);
        // Outputs hang on one of the last two gates, which exist because there are at least two.
        add_edge(graph.get(), vertices[inputs + internal - 1 - pick(2)], output, pick(3));
    }
    return graph;
}

} // namespace

TEST(RetimeRelaxation, SameAsMovingOnTheGraphEveryPass) {
    std::mt19937 random(5);
    int succeeded = 0, failed = 0;
    for (int trial = 0; trial < 400; trial++) {
        graph_ptr graph = random_relaxation_graph(random);
        // Relaxation changes the graph in place, so the reference needs its own copy, made before
        // the first run.
        graph_ptr copy(re_graph_dup(graph.get()), re_graph_free);
        // The targets run from 0.5 to 6 in steps of 0.5, the same grid as the delays and given
        // times, so arrivals exactly equal to the period occur as well.
        double c = 0.5 * (1 + (int)(random() % 12));
        std::vector<int> lags = lag_room(graph.get()), expected;
        int result = retime_vemmo_routine(graph.get(), c, lags.data());
        ASSERT_EQ(result, plain_relaxation(copy.get(), c, expected)) << "trial " << trial;
        // The spare entries are cut off, since the reference returns exactly one lag per vertex.
        lags.resize(expected.size());
        ASSERT_EQ(lags, expected) << "trial " << trial;
        ASSERT_EQ(weights_of(graph.get()), weights_of(copy.get())) << "trial " << trial;
        (result ? succeeded : failed)++;
    }
    // Success and failure leave the routine by different ways, so both must occur often enough for
    // the comparison to mean something.
    EXPECT_GT(succeeded, 100);
    EXPECT_GT(failed, 100);
}

TEST(RetimeConstraintGraph, Cases) {
    /* only the host: every lag 0 */
    graph_ptr terminals = new_graph();
    add_edge(terminals.get(), add_vertex(terminals.get(), RE_PRIMARY_INPUT),
             add_vertex(terminals.get(), RE_PRIMARY_OUTPUT), 1);
    std::vector<int> lags = lag_room(terminals.get());
    EXPECT_EQ(retime_lies_routine(terminals.get(), 1.0, lags.data()), 1);
    EXPECT_EQ(lags_of(lags, 2), "0 0");

    /* a negative edge between internal vertices is made legal */
    graph_ptr negative = chain({1.0, 1.0}, {1, -1, 1});
    // The period of 10 is far above the path delay of 2, so only legality is at stake. The
    // terminals keep lag 0, which leaves the path with its sum 1 - 1 + 1 = 1.
    lags = lag_room(negative.get());
    EXPECT_EQ(retime_lies_routine(negative.get(), 10.0, lags.data()), 1);
    EXPECT_EQ(retime_check_graph(negative.get()), 1);
    EXPECT_EQ(re_sum_of_edge_weight(negative.get()), 1);

    /* registers moved forward: a negative lag */
    graph_ptr forward = chain({3.0, 3.0}, {2, 0, 0});
    lags = lag_room(forward.get());
    EXPECT_EQ(retime_lies_routine(forward.get(), 3.0, lags.data()), 1);
    EXPECT_EQ(retime_check_graph(forward.get()), 1);
    EXPECT_LE(re_cycle_delay(forward.get(), 0.0), 3.0);
    EXPECT_EQ(lags[0], 0);
    EXPECT_EQ(lags[3], 0);
    // Lags -1 and 0, or -2 and -1, both put one register between the gates and keep the other
    // edges legal. Only the difference is fixed, so only that is checked.
    EXPECT_EQ(lags[1] - lags[2], -1);

    /* a period below a vertex's delay cannot be met and the graph stays: on
       a path between the host's terminals the real values see it, between
       registers the integer ones */
    graph_ptr slow_path = chain({1.0, 4.0}, {0, 0, 0});
    lags = lag_room(slow_path.get());
    // The failure texts appear only at a raised debug level. It stays raised for both runs, so
    // that the message shows which part of the solver gave up.
    retime_debug = 41;
    auto texts = quor_streams_of([&] {
        EXPECT_EQ(retime_lies_routine(slow_path.get(), 3.0, lags.data()), 0);
    });
    EXPECT_EQ(texts.first.rfind("\tMILP_FAIL1 :", 0), 0u) << texts.first;
    // A register on each edge isolates the gates, so the gate of delay 4 breaks the period of 3 by
    // itself and not through a path between the terminals.
    graph_ptr slow_stage = chain({1.0, 4.0}, {1, 1, 1});
    texts = quor_streams_of([&] {
        EXPECT_EQ(retime_lies_routine(slow_stage.get(), 3.0, lags.data()), 0);
    });
    retime_debug = 0;
    EXPECT_EQ(texts.first.rfind("\tMILP_FAIL2: ", 0), 0u) << texts.first;
    EXPECT_EQ(weights_of(slow_path.get()), "0 0 0");
    EXPECT_EQ(weights_of(slow_stage.get()), "1 1 1");

    /* the ring at its own period, with the moves listed */
    graph_ptr ring = ring_of_two();
    lags = lag_room(ring.get());
    retime_debug = 1;
    texts = quor_streams_of([&] { EXPECT_EQ(retime_lies_routine(ring.get(), 3.0, lags.data()), 1); });
    retime_debug = 0;
    // Raising g1 or lowering g2 by one gives the same edges, so the weights are compared and not
    // the lags.
    EXPECT_EQ(weights_of(ring.get()), "1 1");
    EXPECT_EQ(texts.first.rfind("\tRetiming following nodes\n\t", 0), 0u) << texts.first;
}

TEST(RetimePeriodSearch, BinarySearchHalvesTheGap) {
    /* four gates of 1.2 behind an input, two registers before the output */
    graph_ptr graph = chain({1.2, 1.2, 1.2, 1.2}, {0, 0, 0, 0, 2});
    double achieved = 0.0;
    int kept = 0;
    auto texts = quor_streams_of([&] {
        EXPECT_EQ(retime_graph(nullptr, graph.get(), 1.0, 0.0, 0.1, 1.2, &achieved, 0, 0, 0, &kept),
                  1);
    });
    // The first midpoint is (1.2 + 4.8) / 2 = 3. Its success reaches 2.4, which becomes the upper
    // end, so the next tries are 1.8, 2.1 and 2.25. The midpoint 2.325, printed as 2.33, is only
    // 0.075 below 2.4, less than the tolerance 0.1, so the search stops.
    EXPECT_EQ(texts.first, "initial cycle delay         = 4.80 \n"
                           "initial number of registers = 2\n"
                           "initial logic cost          = 0.00 \n"
                           "initial register cost       = 2.00 \n\n"
                           "Failed at 1.20  : Now attempting 3.00 \n"
                           "Success at 3.00 , Delay is 2.40 \n"
                           "Success: Now attempting 1.80 \n"
                           "Failed at 1.80  : Now attempting 2.10 \n"
                           "Failed at 2.10  : Now attempting 2.25 \n"
                           "Failed at 2.25  : Now attempting 2.33 \n"
                           "Quitting binary search at 2.33 \n\n"
                           "NEW INITIAL STATE FOR ALL LATCHES IS 3 (UNKNOWN)\n");
    EXPECT_DOUBLE_EQ(achieved, 2.4);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(weights_of(graph.get()), "0 0 1 0 1");
    for (int i = 0; i < array_length(graph->edges); i++) {
        re_edge_t* edge = array_item(re_edge_t*, graph->edges, i);
        // The list of initial values has to follow the new weights, one value per register, and
        // each is 3 because no states were computed.
        ASSERT_EQ(edge->num_initial_values, edge->weight > 0 ? edge->weight : 0);
        for (int k = 0; k < edge->num_initial_values; k++)
            EXPECT_EQ(edge->initial_values[k], 3);
    }

    /* with the constraint-graph routine the same period */
    graph_ptr again = chain({1.2, 1.2, 1.2, 1.2}, {0, 0, 0, 0, 2});
    EXPECT_EQ(retime_graph_interface(again.get(), 1.0, 0.0, 0.1, 1.2, &achieved), 1);
    EXPECT_DOUBLE_EQ(achieved, 2.4);
    EXPECT_DOUBLE_EQ(re_cycle_delay(again.get(), 0.0), 2.4);
}

TEST(RetimePeriodSearch, ToleranceAtOrBelowZeroStillEnds) {
    // The gap between the two ends cannot fall below a tolerance of zero or less, so the search
    // must have another way to stop. Halving 1.2 some 39 times leaves about 2e-12, which makes 40
    // attempts a generous limit.
    for (double tolerance : {0.0, -1.0}) {
        graph_ptr graph = chain({1.2, 1.2, 1.2, 1.2}, {0, 0, 0, 0, 2});
        double achieved = 0.0;
        int kept = 0;
        std::string out = quor_streams_of([&] {
                              retime_graph(nullptr, graph.get(), 1.0, 0.0, tolerance, 1.2,
                                           &achieved, 0, 0, 0, &kept);
                          }).first;
        EXPECT_NE(out.find("Quitting binary search at 2.40"), std::string::npos) << out;
        int attempts = 0;
        for (size_t at = out.find("attempting"); at != std::string::npos;
             at = out.find("attempting", at + 1))
            attempts++;
        EXPECT_LT(attempts, 40) << tolerance;
        EXPECT_DOUBLE_EQ(achieved, 2.4);
    }
}

TEST(RetimePeriodSearch, NegativeRegistersAreMadeLegalFirst) {
    /* a negative edge on a path: legal after the constraint graph */
    graph_ptr legal = chain({1.0, 1.0}, {1, -1, 1});
    double achieved = 0.0;
    int kept = 0;
    // The message about making the circuit legal is checked below, and the debug level is raised
    // for this run only, then set back to 0 for the tests that follow.
    retime_debug = 41;
    auto texts = quor_streams_of([&] {
        EXPECT_EQ(retime_graph(nullptr, legal.get(), 1.0, 0.0, 0.1, 10.0, &achieved, 0, 0, 0, &kept),
                  1);
    });
    retime_debug = 0;
    EXPECT_EQ(texts.first.rfind("Making the circuit legal\n", 0), 0u) << texts.first;
    // Once legal, the path delay of 2 is far below the target of 10, so no period search is
    // needed.
    EXPECT_NE(texts.first.find("Current network meets cycle time constraint\n"), std::string::npos);
    EXPECT_EQ(retime_check_graph(legal.get()), 1);

    /* a ring with a negative register count cannot be made legal */
    graph_ptr ring = ring_of_two();
    // The ring now sums to -1 + 0 = -1, and lags cannot change the sum around a cycle, so some
    // edge stays negative whatever moves are made. The result is -1, distinct from the 0 of a
    // period that was not met.
    array_item(re_edge_t*, ring->edges, 0)->weight = -1;
    // The error text is cleared first, so that the exact comparison at the end sees only what this
    // call reported.
    error_init();
    quor_streams_of([&] {
        EXPECT_EQ(retime_graph(nullptr, ring.get(), 1.0, 0.0, 0.1, 1.0, &achieved, 0, 0, 0, &kept),
                  -1);
    });
    EXPECT_EQ(std::string(error_string()), "Cannot get rid of the negative latches\n");
}
