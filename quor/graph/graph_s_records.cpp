// Adding and deleting the vertices and edges of slotted graphs with their
// slot arrays.
#include "graph/graph_internal.h"

using graph_internal::graph_static_file;
using graph_internal::slot_record;

namespace {

// Hands the edge's slot array to the free function and releases it; an
// edge met a second time (a self-loop) hands over null.
void release_edge_slots(edge_t* edge, g_slot_free_fn free_edge) {
    if (free_edge)
        free_edge(static_cast<gGeneric*>(edge->user_data));
    graph_internal::drop_slots(edge);
}

} // namespace

vertex_t* g_add_vertex_static(graph_t* graph) {
    if (!graph)
        fail(graph_static_file, 294, "g_add_vertex_static: Null graph");
    return graph_internal::add_vertex_record(graph, true);
}

void g_delete_vertex_static(vertex_t* vertex, g_slot_free_fn free_vertex,
                            g_slot_free_fn free_edge) {
    if (!vertex)
        fail(graph_static_file, 313, "g_delete_vertex_static: Null vertex");

    /* slots of the edges entering, then of those leaving */
    for (lsHandle_t* item = g_get_in_edges(vertex)->first; item; item = item->next)
        release_edge_slots(static_cast<edge_t*>(item->data), free_edge);
    for (lsHandle_t* item = g_get_out_edges(vertex)->first; item; item = item->next)
        release_edge_slots(static_cast<edge_t*>(item->data), free_edge);

    /* the vertex's slots, then the vertex with its edges */
    if (free_vertex)
        free_vertex(static_cast<gGeneric*>(vertex->user_data));
    graph_internal::drop_slots(vertex);
    g_delete_vertex(vertex, nullptr, nullptr);
}

edge_t* g_add_edge_static(vertex_t* source, vertex_t* dest) {
    if (!source || !dest)
        fail(graph_static_file, 207, "g_add_edge_static: Null vertex");
    return graph_internal::add_edge_record(source, dest, true);
}

void g_delete_edge_static(edge_t* edge, g_slot_free_fn free_edge) {
    if (!edge)
        fail(graph_static_file, 222, "g_delete_edge_static: Null edge");
    release_edge_slots(edge, free_edge);
    g_delete_edge(edge, nullptr);
}
