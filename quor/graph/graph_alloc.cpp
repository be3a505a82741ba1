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

    /* vertices with their edge lists */
    lsGeneric data;
    while (lsDelBegin(graph->vertices, &data) == LS_OK) {
        vertex_t* vertex = static_cast<vertex_t*>(data);
        lsList_t* in_edges = g_get_in_edges(vertex);
        if (free_vertex)
            free_vertex(vertex->user_data);
        lsDestroy(in_edges, nullptr);
        lsDestroy(vertex->out_edges, nullptr);
        FREE(vertex);
    }

    /* edges */
    while (lsDelBegin(graph->edges, &data) == LS_OK) {
        edge_t* edge = static_cast<edge_t*>(data);
        if (!edge)
            fail(graph_internal::graph_file, 304, "g_e_source: Null edge");
        if (free_edge)
            free_edge(edge->user_data);
        FREE(edge);
    }

    lsDestroy(graph->vertices, nullptr);
    lsDestroy(graph->edges, nullptr);
    FREE(graph);
}
