// Creation and release of whole graphs, and the id counter of their records.
#include "graph/graph_internal.h"

int g_unique_id = 0;

graph_t* g_alloc() {
    graph_t* graph = ALLOC(graph_t, 1);
    graph->user_data = nullptr;
    graph->vertices = lsCreate();
    graph->edges = lsCreate();
    return graph;
}

void g_free(graph_t* graph, g_free_fn free_graph, g_free_fn free_vertex, g_free_fn free_edge) {
    if (!graph)
        return;
    if (free_graph)
        free_graph(graph->user_data);

    /* vertices with their edge lists, then edges */
    graph_internal::free_vertices_and_edges(
        graph,
        [free_vertex](vertex_t* vertex) {
            if (free_vertex)
                free_vertex(vertex->user_data);
        },
        [free_edge](edge_t* edge) {
            if (free_edge)
                free_edge(edge->user_data);
        });

    lsDestroy(graph->vertices, nullptr);
    lsDestroy(graph->edges, nullptr);
    FREE(graph);
}
