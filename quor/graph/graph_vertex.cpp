// Adding a vertex to a graph and deleting it with all its edges.
#include "graph/graph_internal.h"

using graph_internal::graph_file;

namespace {

// Deletes every edge of one of a vertex's edge lists (whose items are the
// edges' `own` items) from the list, from the graph and from the list its
// other end keeps of it (found through `other_end` and `other_list`, the
// edges' `other` items), releasing its user data; `line` names the fatal
// error of a failed removal.
void delete_listed_edges(lsList_t* edges, graph_internal::edge_item_t own,
                         vertex_t* (*other_end)(edge_t*), lsList_t* (*other_list)(vertex_t*),
                         graph_internal::edge_item_t other, g_free_fn free_edge, int line) {
    using graph_internal::edge_item;
    while (lsHandle_t* item = edges->first) {
        edge_t* edge = static_cast<edge_t*>(item->data);
        graph_internal::remove_from_edge_list(other_list(other_end(edge)), edge, other);
        graph_internal::remove_item(item, item == edge_item(edge, own));
        if (free_edge)
            free_edge(edge->user_data);
        if (graph_internal::remove_item(edge->handle,
                                        edge->handle == edge_item(edge, graph_internal::graph_edge_item)) !=
            LS_OK)
            fail(graph_file, line, "g_delete_vertex: Can't remove edge from graph");
        graph_internal::free_edge_record(edge);
    }
}

} // namespace

vertex_t* graph_internal::add_vertex_record(graph_t* graph, bool slotted) {
    vertex_t* vertex = new_vertex_record(slotted ? slot_record(graph)->vertex_slot_count : 0);
    vertex->graph = graph;
    vertex->id = g_unique_id++;
    vertex->handle = vertex_item(vertex);
    lsAppendItem(graph->vertices, vertex->handle, vertex);
    return vertex;
}

vertex_t* g_add_vertex(graph_t* graph) {
    if (!graph)
        fail(graph_file, 338, "g_add_vertex: Null graph");
    return graph_internal::add_vertex_record(graph, false);
}

void g_delete_vertex(vertex_t* vertex, g_free_fn free_vertex, g_free_fn free_edge) {
    if (!vertex)
        fail(graph_file, 364, "g_delete_vertex: Null vertex");
    if (free_vertex)
        free_vertex(vertex->user_data);

    /* edges entering (a self-loop leaves the out-edge list here), then
       the edges leaving that remain */
    using graph_internal::in_edge_item;
    using graph_internal::out_edge_item;
    delete_listed_edges(vertex->in_edges, in_edge_item, g_e_source, g_get_out_edges, out_edge_item,
                        free_edge, 375);
    delete_listed_edges(vertex->out_edges, out_edge_item, g_e_dest, g_get_in_edges, in_edge_item,
                        free_edge, 385);

    /* the vertex itself */
    graph_internal::remove_item(vertex->handle,
                                vertex->handle == graph_internal::vertex_item(vertex));
    graph_internal::free_vertex_record(vertex);
}
