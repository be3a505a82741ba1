// Flow graphs: maximum flows and cuts of small graphs, parallel edges and
// their capacities, loop repair and its fictitious names, node removal
// before and after a run, and degrees beyond 16 bits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../stream_text.h"
#include "maxflow/maxflow_internal.h"
#include "maxflow_test_support.h"

namespace {

using maxflow_test::cut_text;
using maxflow_test::edges_text;
using maxflow_test::flow_value;
using maxflow_test::graph_of;

// The comparison turns the masked flag into 0 or 1, so the sum counts nodes whatever the value of
// MF_FICT.
int fictitious_count(mf_graph_t* graph) {
    int count = 0;
    for (int k = 0; k < graph->n_nodes; k++)
        count += (graph->nodes[k]->flags & MF_FICT) != 0;
    return count;
}

TEST(Maxflow, FlowsAndCuts) {
    struct Case {
        const char* name;
        std::vector<maxflow_test::edge_spec_t> edges;
        long long flow;
        const char* cut;
    };
    // In the backward-edge case, a flow along s->a->b->t blocks e; it has to be redirected over
    // a->c->d->t before s->e->b->t fits, giving 2. In the split-cycle case b->a no longer returns
    // to a but leads on to the sink, so the flow is 2 + 1 = 3, and the cut is still told in the
    // original names. Where several cuts are minimal, as with s->a and s->e, the text expects the
    // one at the source.
    const Case cases[] = {
        {"only path of capacity 0 at the source", {{"s", "a", 0}, {"a", "t", 5}}, 0, "s->a:0"},
        {"only path of capacity 0 at the sink", {{"s", "a", 5}, {"a", "t", 0}}, 0, "a->t:0"},
        {"no path", {{"s", "a", 1}, {"b", "t", 1}}, 0, ""},
        {"parallel edges both used",
         {{"s", "a", 1}, {"s", "a", 2}, {"a", "t", 5}},
         3,
         "s->a:1 s->a:2"},
        {"capacities above the run's unlimited label",
         {{"s", "a", 250000000}, {"a", "t", 300000000}},
         250000000,
         "s->a:250000000"},
        {"second path needs a backward edge",
         {{"s", "a", 1},
          {"s", "e", 1},
          {"a", "b", 1},
          {"a", "c", 1},
          {"e", "b", 1},
          {"b", "t", 1},
          {"c", "d", 1},
          {"d", "t", 1}},
         2,
         "s->a:1 s->e:1"},
        {"cut through a split cycle names its nodes",
         {{"s", "a", 5}, {"a", "b", 10}, {"b", "a", 2}, {"b", "t", 1}},
         3,
         "b->a:2 b->t:1"},
        {"edges into the source and out of the sink close no loop",
         {{"s", "a", 2}, {"a", "s", 1}, {"a", "t", 3}, {"t", "a", 1}, {"t", "s", 4}},
         2,
         "s->a:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mf_graph_t* graph = graph_of(c.edges);
        maxflow(graph, 1);
        EXPECT_EQ(flow_value(graph), c.flow);
        EXPECT_EQ(cut_text(graph), c.cut);
        mf_free_graph(graph);
    }
}

// The answer is 0 when an existing edge was changed and 1 when an edge was added. Of parallel
// edges only the first takes the new capacity.
TEST(Maxflow, RereadEdgeChangesTheFirstOrAdds) {
    mf_graph_t* graph = graph_of({{"s", "a", 1}, {"s", "a", 2}, {"a", "t", 9}});
    mf_node_t* s = mf_get_node(graph, "s");
    EXPECT_EQ(mf_reread_edge(graph, "s", "a", 4), 0);
    // An assertion, because the following lines index the out-edges.
    ASSERT_EQ(s->out_degree, 2);
    EXPECT_EQ(s->out_edges[0]->capacity, 4);
    EXPECT_EQ(s->out_edges[1]->capacity, 2);

    EXPECT_EQ(mf_reread_edge(graph, "s", "t", 1), 1);
    ASSERT_EQ(s->out_degree, 3);
    EXPECT_EQ(s->out_edges[2]->to, graph->sink);
    maxflow(graph, 1);
    // 4 + 2 over a, which a->t with capacity 9 lets through, plus 1 over the new s->t.
    EXPECT_EQ(flow_value(graph), 7);
    EXPECT_EQ(cut_text(graph), "s->a:4 s->a:2 s->t:1");
    mf_free_graph(graph);
}

// A cycle is split once, at its back edge, through fictitious nodes named
// after the two ends; a name already taken moves to the next count.
TEST(Maxflow, LoopRepairNamesFictitiousNodes) {
    struct Case {
        const char* name;
        bool a_fict1_taken;
        const char* fict_a;
    };
    const Case cases[] = {{"free names", false, "a_fict1"}, {"name taken", true, "a_fict2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mf_graph_t* graph = graph_of({{"s", "a", 5}, {"a", "b", 10}, {"b", "a", 2}, {"b", "t", 1}});
        // Has to be made before the run, which is when the fictitious names are chosen. The node
        // is ordinary, so fictitious_count leaves it out.
        if (c.a_fict1_taken)
            mf_read_node(graph, "a_fict1", MF_ORDINARY);
        maxflow(graph, 1);
        EXPECT_EQ(fictitious_count(graph), 2);
        mf_node_t* a_fict = mf_get_node(graph, c.fict_a);
        mf_node_t* b_fict = mf_get_node(graph, "b_fict1");
        ASSERT_NE(a_fict, nullptr);
        ASSERT_NE(b_fict, nullptr);
        EXPECT_TRUE(a_fict->flags & MF_FICT);
        EXPECT_STREQ(a_fict->orig_name, "a");
        EXPECT_STREQ(b_fict->orig_name, "b");
        // n_fict holds the last number used in a name, not the number of fictitious nodes: with
        // a_fict1 taken it is 2 although a has just one.
        EXPECT_EQ(mf_get_node(graph, "a")->n_fict, c.a_fict1_taken ? 2 : 1);
        std::string fa = c.fict_a;
        // The back edge b->a has become two ways: b->a_fict->t takes its flow out to the sink, and
        // s->b_fict1->a brings flow in from the source. A taken a_fict1 has no edges and so does
        // not show in the text.
        EXPECT_EQ(edges_text(graph),
                  "s->a s->b_fict1 a->b b->" + fa + " b->t b_fict1->a " + fa + "->t");
        EXPECT_EQ(flow_value(graph), 3);

        /* a second run finds no cycle left */
        maxflow(graph, 1);
        // The repair stays in the graph, so a further run must not add nodes; flow and cut are
        // then computed anew on the same edges.
        EXPECT_EQ(fictitious_count(graph), 2);
        EXPECT_EQ(cut_text(graph), "b->a:2 b->t:1");
        mf_free_graph(graph);
    }
}

// Removal takes the node's edges out of both ends, whether the in-edge
// arrays of a run exist or not, and a node's roles with it.
TEST(Maxflow, RemoveNodeBeforeAndAfterARun) {
    struct Case {
        const char* name;
        bool run_first;
        const char* removed;
        // What mf_remove_node returns: 1 for a node removed, 0 for a name not found, which leaves
        // the graph as it was.
        int answer;
        const char* edges;
        long long flow;
        const char* cut;
    };
    // The whole graph carries 5: a receives 3 and passes on 1 + 1 to b and 1 to t, while b
    // receives 2 more from s. Without b only a->t remains as a way out of a, so the flow is 1;
    // without a it is the 2 of s->b.
    const std::vector<maxflow_test::edge_spec_t> edges = {
        {"s", "a", 3}, {"a", "b", 1}, {"a", "b", 1}, {"s", "b", 2}, {"b", "t", 9}, {"a", "t", 1}};
    const Case cases[] = {
        {"inner node before a run", false, "b", 1, "s->a a->t", 1, "a->t:1"},
        {"inner node after a run", true, "b", 1, "s->a a->t", 1, "a->t:1"},
        {"node with parallel out-edges", true, "a", 1, "s->b b->t", 2, "s->b:2"},
        {"missing node", true, "z", 0, "s->a s->b a->b a->b a->t b->t", 5, "s->a:3 s->b:2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mf_graph_t* graph = graph_of(edges);
        if (c.run_first)
            maxflow(graph, 1);
        EXPECT_EQ(mf_remove_node(graph, c.removed), c.answer);
        EXPECT_EQ(mf_get_node(graph, c.removed), nullptr);
        EXPECT_EQ(edges_text(graph), c.edges);
        // The node array stays null-terminated after a removal closes the gap.
        EXPECT_EQ(graph->nodes[graph->n_nodes], nullptr);

        /* the in-degrees count the remaining edges */
        for (int k = 0; k < graph->n_nodes; k++) {
            // Recounted from the out-edges, with parallel edges counted one by one, so that an
            // in-degree left stale by the removal shows up.
            int in = 0;
            for (int j = 0; j < graph->n_nodes; j++)
                for (int i = 0; i < graph->nodes[j]->out_degree; i++)
                    in += graph->nodes[j]->out_edges[i]->to == graph->nodes[k];
            EXPECT_EQ(graph->nodes[k]->in_degree, in) << graph->nodes[k]->name;
        }
        // For the cases that ran before, this also checks that old flows and cut marks do not leak
        // into the new result.
        maxflow(graph, 1);
        EXPECT_EQ(flow_value(graph), c.flow);
        EXPECT_EQ(cut_text(graph), c.cut);
        mf_free_graph(graph);
    }

    /* removing a terminal takes its role */
    mf_graph_t* graph = graph_of(edges);
    // Each terminal takes its edges with it, so just the two parallel edges between a and b are
    // left at the end.
    EXPECT_EQ(mf_remove_node(graph, "s"), 1);
    EXPECT_EQ(graph->source, nullptr);
    EXPECT_EQ(mf_remove_node(graph, "t"), 1);
    EXPECT_EQ(graph->sink, nullptr);
    EXPECT_EQ(edges_text(graph), "a->b a->b");
    mf_free_graph(graph);
}

// Edges added after a run join the next run and a removal.
TEST(Maxflow, EdgesAddedAfterARun) {
    // The first run leaves in-edge arrays behind that do not know the edges read afterwards.
    // Removing a must still find b->a and take it out of b, or b would keep an edge to a node that
    // is gone.
    mf_graph_t* graph = graph_of({{"s", "a", 2}, {"a", "t", 1}});
    maxflow(graph, 1);
    mf_read_node(graph, "b", MF_ORDINARY);
    mf_read_edge(graph, "b", "a", 1);
    mf_read_edge(graph, "s", "b", 1);
    EXPECT_EQ(mf_remove_node(graph, "a"), 1);
    EXPECT_EQ(edges_text(graph), "s->b");
    // a->t was the only edge into t.
    EXPECT_EQ(mf_get_node(graph, "t")->in_degree, 0);
    mf_read_edge(graph, "b", "t", 4);
    maxflow(graph, 1);
    // s->b with capacity 1 limits the path, not b->t with 4.
    EXPECT_EQ(cut_text(graph), "s->b:1");
    mf_free_graph(graph);
}

TEST(Maxflow, RolesChange) {
    mf_graph_t* graph = graph_of({{"s", "a", 2}, {"a", "b", 1}, {"b", "t", 3}});
    mf_node_t* a = mf_get_node(graph, "a");
    mf_node_t* b = mf_get_node(graph, "b");
    mf_change_node_type(graph, a, MF_FICTITIOUS); // no effect
    mf_change_node_type(graph, b, MF_ORDINARY);   // holds no role
    EXPECT_EQ(graph->source, mf_get_node(graph, "s"));
    EXPECT_EQ(graph->sink, mf_get_node(graph, "t"));
    // The old source gives up its role before a takes it. The sink is handled differently: b
    // becomes the sink while t still holds that role, and the role moves over.
    mf_change_node_type(graph, graph->source, MF_ORDINARY);
    mf_change_node_type(graph, a, MF_SOURCE);
    mf_change_node_type(graph, b, MF_SINK);
    maxflow(graph, 1);
    // Between the new ends a and b lies only a->b; s->a and b->t no longer matter.
    EXPECT_EQ(cut_text(graph), "a->b:1");
    mf_change_node_type(graph, b, MF_ORDINARY);
    // Making the current holder ordinary clears the graph's pointer, unlike the earlier call on b,
    // when b held no role.
    EXPECT_EQ(graph->sink, nullptr);
    mf_free_graph(graph);
}

// Degrees are not bounded by 16 bits.
TEST(Maxflow, SinkOfManyInEdges) {
    mf_graph_t* graph = graph_of({{"s", "a", 5}, {"a", "t", 7}});
    // Just above 32767, the largest signed 16-bit value. The added nodes have no in-edges, so they
    // raise the in-degree of t without adding flow: the value stays min(5, 7) = 5.
    const int count = 33000;
    for (int i = 0; i < count; i++) {
        std::string name = "x" + std::to_string(i);
        mf_read_node(graph, name.c_str(), MF_ORDINARY);
        mf_read_edge(graph, name.c_str(), "t", 1);
    }
    maxflow(graph, 0);
    EXPECT_EQ(graph->sink->in_degree, count + 1);
    EXPECT_EQ(flow_value(graph), 5);
    EXPECT_EQ(cut_text(graph), "s->a:5");
    EXPECT_EQ(mf_remove_node(graph, "a"), 1);
    EXPECT_EQ(graph->sink->in_degree, count);
    // a->t was read first and so led the in-edges of t; after its removal the others keep their
    // order, with x0 in front.
    EXPECT_EQ(graph->sink->in_edges[0]->from, mf_get_node(graph, "x0"));
    mf_free_graph(graph);
}

// The three displays of a graph after a run, on a given stream.
TEST(Maxflow, Displays) {
    // Text wider than the column is kept whole; the test on the size prevents the unsigned
    // subtraction from wrapping around.
    auto pad = [](const std::string& text, std::size_t width) {
        return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
    };
    auto line14 = [&](const char* a, const char* b, const char* c) {
        return pad(a, 14) + " " + pad(b, 14) + " " + pad(c, 14) + "\n";
    };
    auto line9 = [&](const char* a, const char* b, const char* c) {
        return pad(a, 9) + " " + pad(b, 9) + " " + pad(c, 9) + "\n";
    };
    struct Case {
        const char* name;
        void (*display)(FILE*, mf_graph_t*);
        std::string text;
    };
    // The run puts flow 1 on both edges. The graph display shows the capacities 2 and 1, the flow
    // display shows 1 twice, with an empty line between the edges of s and those of a.
    const Case cases[] = {
        {"graph", mf_display_graph,
         "Source:" + pad("s", 14) + " Sink:" + pad("t", 14) + "\n" +
             line14("From", "To", "Capacity") + line14("s", "a", "2") + line14("a", "t", "1")},
        {"cut", mf_display_cutset,
         "Cutset Edges:\n-------------\nInput node     Output node    Flow\n\n" +
             line14("a", "t", "1")},
        {"flow", mf_display_flow,
         "\n\ndebugging output flow...\n\n" + line9("s", "a", "1") + "\n" + line9("a", "t", "1")},
    };
    mf_graph_t* graph = graph_of({{"s", "a", 2}, {"a", "t", 1}});
    maxflow(graph, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stream_text([&](FILE* stream) { c.display(stream, graph); }), c.text);
    }
    mf_free_graph(graph);
}

TEST(Maxflow, DecimalText) {
    struct Case {
        int n;
        const char* text;
    };
    // The lowest int is written as a difference because 2147483648 does not fit an int. It is the
    // case in which simply negating the number would overflow.
    const Case cases[] = {
        {0, "0"}, {7, "7"}, {120, "120"}, {-45, "-45"}, {-2147483647 - 1, "-2147483648"}};
    for (const Case& c : cases) {
        // Exactly enough for the longest text: the sign, ten digits and the terminating null.
        char text[12];
        maxflow_internal::mf_itoa(c.n, text);
        EXPECT_STREQ(text, c.text);
    }
}

} // namespace
