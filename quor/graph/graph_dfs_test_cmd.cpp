// The command _graph_dfs_test: depth-first order and sorting of a graph.
#include <cstdio>

#include "graph/graph_internal.h"

using namespace graph_internal;

namespace {

void print_numbers(array_t* vertices) {
    for (int i = 0; i < array_length(vertices); i++)
        printf("%d\n", number_of(array_item(vertex_t*, vertices, i)->user_data));
}

} // namespace

int graph_internal::com_graph_dfs_test(network_t** network, int argc, char** argv) {
    // Pairs of source and destination, as indexes into `vertices`. They must stay free of cycles,
    // since g_dfs fails on one: adding {4, 0} would close 0, 3, 4, 0.
    static const int edges[][2] = {{3, 4}, {0, 3}, {0, 6}, {0, 2}, {1, 3}, {6, 3}, {2, 5},
                                   {2, 3}, {3, 5}, {6, 2}, {7, 8}, {9, 7}, {9, 8}};
    graph_t* graph = g_alloc();
    vertex_t* vertices[10];
    for (int i = 0; i < 10; i++) {
        vertices[i] = g_add_vertex(graph);
        vertices[i]->user_data = word_of(i);
    }
    for (const auto& edge : edges)
        g_add_edge(vertices[edge[0]], vertices[edge[1]]);

    printf("Depth first sort\n");
    // The walk from 0 ends at 4, whose visit climbs in-edges and gives 0 1 6 2 3 4; then come 5
    // and, from 7, 9 7 8. The array is the caller's to free.
    array_t* order = g_dfs(graph);
    print_numbers(order);
    array_free(order);

    printf("\nReverse sort\n");
    order = g_graph_sort(graph, reverso);
    print_numbers(order);
    array_free(order);

    g_free(graph, nullptr, nullptr, nullptr);
    return 0;
}
