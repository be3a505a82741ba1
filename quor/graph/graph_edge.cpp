// Adding an edge between two vertices and deleting it.
#include "graph/graph_internal.h"

using graph_internal::graph_file;

edge_t* graph_internal::add_edge_record(vertex_t* source, vertex_t* dest, bool slotted) {
    graph_t* graph = source->graph;
    if (graph != dest->graph)
        fail(graph_file, 233, "g_add_edge: Edge connects different graphs");
    edge_t* edge = new_edge_record(slotted ? slot_record(graph)->edge_slot_count : 0);
    edge->source = source;
    edge->dest = dest;
    edge->id = g_unique_id++;
    lsNewEnd(graph->edges, edge, &edge->handle);
    lsNewEnd(source->out_edges, edge, nullptr);
    lsNewEnd(dest->in_edges, edge, nullptr);
    return edge;
}

edge_t* g_add_edge(vertex_t* source, vertex_t* dest) {
    if (!source || !dest)
        fail(graph_file, 229, "g_add_edge: Null vertex");
    return graph_internal::add_edge_record(source, dest, false);
}

void graph_internal::remove_from_edge_list(lsList_t* list, edge_t* edge) {
    for (lsHandle_t* item = list->first; item; item = item->next) {
        if (item->data != edge)
            continue;
        lsGeneric data;
        if (lsRemoveItem(item, &data) != LS_OK)
            fail(graph_file, 261, "g_del_from_list: Can't remove edge");
        return;
    }
}

void g_delete_edge(edge_t* edge, g_free_fn free_edge) {
    if (!edge)
        fail(graph_file, 277, "g_delete_edge: Null edge");
    graph_internal::remove_from_edge_list(g_get_out_edges(edge->source), edge);
    graph_internal::remove_from_edge_list(g_get_in_edges(edge->dest), edge);
    if (free_edge)
        free_edge(edge->user_data);
    lsGeneric data;
    lsRemoveItem(edge->handle, &data);
    graph_internal::free_edge_record(edge);
}
