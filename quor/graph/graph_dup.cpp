// Copy of a graph with its user data.
#include "graph/graph_internal.h"

graph_t* g_dup(graph_t* graph, g_copy_fn copy_graph, g_copy_fn copy_vertex, g_copy_fn copy_edge) {
    graph_t* copy = g_alloc();
    // A null graph gives a new empty graph, not null.
    if (!graph)
        return copy;
    // Without a copy function both graphs hold the same user data pointer, so releasing it through
    // both would free it twice. The same goes for vertices and edges below.
    copy->user_data = copy_graph ? copy_graph(graph->user_data) : graph->user_data;
    graph_internal::copy_vertices_and_edges(
        graph, copy, false,
        [copy_vertex](vertex_t* vertex, vertex_t* new_vertex) {
            new_vertex->user_data = copy_vertex ? copy_vertex(vertex->user_data) : vertex->user_data;
        },
        [copy_edge](edge_t* edge, edge_t* new_edge) {
            new_edge->user_data = copy_edge ? copy_edge(edge->user_data) : edge->user_data;
        });
    return copy;
}
