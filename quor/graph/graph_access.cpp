// Accessors of graphs, vertices and edges.
#include "graph/graph_internal.h"

using graph_internal::graph_file;

// Hands out the stored fields of graphs, vertices and edges, after a null check that reports the
// accessor's name through fail. Lists are returned as the stored pointers, not as copies.
lsList_t* g_get_edges(graph_t* graph) {
    if (!graph)
        fail(graph_file, 195, "g_get_edges: Null graph");
    return graph->edges;
}

lsList_t* g_get_in_edges(vertex_t* vertex) {
    if (!vertex)
        fail(graph_file, 205, "g_get_in_edges: Null vertex");
    return vertex->in_edges;
}

lsList_t* g_get_out_edges(vertex_t* vertex) {
    if (!vertex)
        fail(graph_file, 215, "g_get_out_edges: Null vertex");
    return vertex->out_edges;
}

graph_t* g_edge_graph(edge_t* edge) {
    if (!edge)
        fail(graph_file, 294, "g_edge_graph: Null edge");
    // An edge record holds no graph pointer, so its graph is reached through the destination
    // vertex; going through g_vertex_graph also puts a null destination under that function's
    // check.
    return g_vertex_graph(edge->dest);
}

vertex_t* g_e_source(edge_t* edge) {
    if (!edge)
        fail(graph_file, 304, "g_e_source: Null edge");
    return edge->source;
}

vertex_t* g_e_dest(edge_t* edge) {
    if (!edge)
        fail(graph_file, 314, "g_e_dest: Null edge");
    return edge->dest;
}

lsList_t* g_get_vertices(graph_t* graph) {
    if (!graph)
        fail(graph_file, 325, "g_get_vertices: Null graph");
    return graph->vertices;
}

graph_t* g_vertex_graph(vertex_t* vertex) {
    if (!vertex)
        fail(graph_file, 400, "g_vertex_graph: Null vertex");
    return vertex->graph;
}
