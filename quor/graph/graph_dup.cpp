// Copy of a graph with its user data.
#include "graph/graph_internal.h"

graph_t* g_dup(graph_t* graph, g_copy_fn copy_graph, g_copy_fn copy_vertex, g_copy_fn copy_edge) {
    graph_t* copy = g_alloc();
    if (!graph)
        return copy;
    copy->user_data = copy_graph ? copy_graph(graph->user_data) : graph->user_data;
    graph_internal::copy_vertices_and_edges(
        graph, copy,
        [copy_vertex](gGeneric data) { return copy_vertex ? copy_vertex(data) : data; },
        [copy_edge](gGeneric data) { return copy_edge ? copy_edge(data) : data; });
    return copy;
}
