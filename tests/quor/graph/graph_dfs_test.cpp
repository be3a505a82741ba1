// Depth-first order: each vertex after the sources of its in-edges, in the
// order fixed by the walk along first out-edges and the climb along
// in-edges; cycles make g_dfs fail and g_is_acyclic answer 0.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "../exact_text.h"
#include "graph/graph.h"
#include "graph_test_support.h"

namespace {

using graph_test::edge_table_t;
using graph_test::graph_of;

const char cycle_error[] = "Fatal error: file graph/graph_dfs, line 96\ng_dfs: Graph has cycle\n";

TEST(GraphDfs, OrderAndCycles) {
    struct Case {
        const char* name;
        int vertex_count;
        edge_table_t edges;
        bool acyclic;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"empty graph", 0, {}, true, {}},
        {"no edges: list order", 4, {}, true, {0, 1, 2, 3}},
        {"chain against list order", 3, {{2, 1}, {1, 0}}, true, {2, 1, 0}},
        {"parallel edges", 2, {{1, 0}, {1, 0}}, true, {1, 0}},
        {"diamond climbed by in-edge order", 4, {{0, 3}, {2, 3}, {1, 3}}, true, {0, 2, 1, 3}},
        {"walk follows first out-edges only", 4, {{0, 3}, {1, 2}, {0, 1}}, true, {0, 3, 1, 2}},
        {"the test command's graph",
         10,
         {{3, 4},
          {0, 3},
          {0, 6},
          {0, 2},
          {1, 3},
          {6, 3},
          {2, 5},
          {2, 3},
          {3, 5},
          {6, 2},
          {7, 8},
          {9, 7},
          {9, 8}},
         true,
         {0, 1, 6, 2, 3, 4, 5, 9, 7, 8}},
        {"self-loop met by the walk", 2, {{0, 1}, {1, 1}}, false, {}},
        {"self-loop met by the climb", 2, {{0, 1}, {0, 0}}, false, {}},
        {"cycle met by the walk", 3, {{0, 1}, {1, 2}, {2, 0}}, false, {}},
        {"cycle off the first walk", 4, {{0, 1}, {0, 2}, {2, 3}, {3, 2}}, false, {}},
        {"cycle met by the climb", 3, {{0, 2}, {0, 1}, {1, 0}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph_t* graph = graph_of(c.vertex_count, c.edges);
        EXPECT_EQ(g_is_acyclic(graph), c.acyclic ? 1 : 0);
        if (c.acyclic) {
            array_t* order = g_dfs(graph);
            EXPECT_EQ(graph_test::array_numbers(order), c.order);
            array_free(order);
        } else {
            EXPECT_EXIT(g_dfs(graph), testing::KilledBySignal(SIGABRT),
                        quor_test::exact(cycle_error));
        }
        g_free(graph, nullptr, nullptr, nullptr);
    }
}

// A chain of a million vertices is searched without deep recursion: the
// walk runs to its end and the climb back covers the whole chain.
TEST(GraphDfs, LongChains) {
    const int length = 1000000;
    graph_t* graph = g_alloc();
    std::vector<vertex_t*> chain;
    for (int i = 0; i < length; i++) {
        chain.push_back(g_add_vertex(graph));
        chain.back()->user_data = graph_test::word(i);
    }
    for (int i = 0; i + 1 < length; i++)
        g_add_edge(chain[i], chain[i + 1]);

    array_t* order = g_dfs(graph);
    ASSERT_EQ(array_length(order), length);
    bool in_chain_order = true;
    for (int i = 0; i < length; i++)
        in_chain_order = in_chain_order && array_item(vertex_t*, order, i) == chain[i];
    EXPECT_TRUE(in_chain_order);
    array_free(order);
    EXPECT_EQ(g_is_acyclic(graph), 1);

    /* closing the chain into one long cycle */
    g_add_edge(chain[length - 1], chain[0]);
    EXPECT_EQ(g_is_acyclic(graph), 0);
    g_free(graph, nullptr, nullptr, nullptr);
}

} // namespace
