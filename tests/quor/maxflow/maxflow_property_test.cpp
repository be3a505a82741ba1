// Random graphs of up to 12 nodes, cycles and parallel edges included: the
// flow respects the capacities and is conserved, its value equals the
// capacity of the cut found and that of a minimum cut found by trying every
// source side, and the minimality check passes.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "maxflow/maxflow.h"
#include "maxflow_test_support.h"

namespace {

// A random graph: the source, the sink and up to ten more nodes, edges
// between random distinct nodes with capacities 1 to 9.
mf_graph_t* random_graph(std::mt19937& random) {
    int inner = (int)(random() % 11);
    std::vector<std::string> names = {"s", "t"};
    for (int i = 0; i < inner; i++)
        names.push_back("n" + std::to_string(i));
    std::vector<maxflow_test::edge_spec_t> edges;
    int count = (int)(random() % (3 * names.size()));
    while ((int)edges.size() < count) {
        std::size_t from = random() % names.size(), to = random() % names.size();
        if (from != to)
            edges.push_back({names[from], names[to], 1 + (int)(random() % 9)});
    }
    mf_graph_t* graph = maxflow_test::graph_of(edges);
    for (const std::string& name : names)
        if (!mf_get_node(graph, name.c_str()))
            mf_read_node(graph, name.c_str(), MF_ORDINARY);
    return graph;
}

// The smallest capacity of the edges leaving a node set that holds the
// source and not the sink, over every such set. Node k of the graph is bit k
// of a set.
long long brute_force_min_cut(mf_graph_t* graph) {
    std::map<mf_node_t*, int> index;
    for (int k = 0; k < graph->n_nodes; k++)
        index[graph->nodes[k]] = k;
    struct arc_t {
        int from, to, capacity;
    };
    std::vector<arc_t> arcs;
    for (int k = 0; k < graph->n_nodes; k++)
        for (int i = 0; i < graph->nodes[k]->out_degree; i++) {
            mf_edge_t* edge = graph->nodes[k]->out_edges[i];
            arcs.push_back({k, index[edge->to], edge->capacity});
        }
    unsigned long source = 1ul << index[graph->source], sink = 1ul << index[graph->sink];
    long long best = LLONG_MAX;
    for (unsigned long side = 0; side < (1ul << graph->n_nodes); side++) {
        if (!(side & source) || (side & sink))
            continue;
        long long capacity = 0;
        for (const arc_t& arc : arcs)
            if (((side >> arc.from) & 1) && !((side >> arc.to) & 1))
                capacity += arc.capacity;
        best = capacity < best ? capacity : best;
    }
    return best;
}

TEST(MaxflowProperty, RandomGraphs) {
    std::mt19937 random(2024);
    int brute_forced = 0, repaired = 0;
    for (int round = 0; round < 300; round++) {
        SCOPED_TRACE(round);
        mf_graph_t* graph = random_graph(random);
        maxflow(graph, 1);

        /* capacities, conservation and the cut's capacity */
        long long cut_capacity = 0;
        std::map<mf_node_t*, long long> balance;
        for (int k = 0; k < graph->n_nodes; k++) {
            mf_node_t* node = graph->nodes[k];
            for (int i = 0; i < node->out_degree; i++) {
                mf_edge_t* edge = node->out_edges[i];
                ASSERT_GE(edge->flow, 0);
                ASSERT_LE(edge->flow, edge->capacity);
                balance[edge->from] -= edge->flow;
                balance[edge->to] += edge->flow;
                if (edge->flags & 1)
                    cut_capacity += edge->capacity;
            }
        }
        for (int k = 0; k < graph->n_nodes; k++) {
            if (graph->nodes[k] != graph->source && graph->nodes[k] != graph->sink) {
                EXPECT_EQ(balance[graph->nodes[k]], 0) << graph->nodes[k]->name;
            }
        }
        long long value = maxflow_test::flow_value(graph);
        EXPECT_EQ(value, cut_capacity);
        EXPECT_EQ(balance[graph->sink], value);

        /* a minimum cut of the graph as repaired */
        for (int k = 0; k < graph->n_nodes; k++)
            if (graph->nodes[k]->flags & MF_FICT) {
                repaired++;
                break;
            }
        if (graph->n_nodes <= 18) {
            EXPECT_EQ(value, brute_force_min_cut(graph));
            brute_forced++;
        }
        mf_free_graph(graph);
    }
    EXPECT_GT(brute_forced, 270);
    EXPECT_GT(repaired, 50);
}

} // namespace
