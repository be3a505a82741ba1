// Adding an edge between two vertices and deleting it.
#include "graph/graph_internal.h"

using graph_internal::edge_item;
using graph_internal::graph_file;

edge_t* graph_internal::add_edge_record(vertex_t* source, vertex_t* dest, bool slotted) {
    graph_t* graph = source->graph;
    if (graph != dest->graph)
        fail(graph_file, 233, "g_add_edge: Edge connects different graphs");
    // The slot count comes from the graph's user data, so a slotted graph needs its slot record in
    // place before its first edge is added.
    edge_t* edge = new_edge_record(slotted ? slot_record(graph)->edge_slot_count : 0);
    edge->source = source;
    edge->dest = dest;
    edge->id = g_unique_id++;
    // Kept so that g_delete_edge can unlink the edge from the graph's list without a search.
    edge->handle = edge_item(edge, graph_edge_item);
    lsAppendItem(graph->edges, edge->handle, edge);
    lsAppendItem(source->out_edges, edge_item(edge, out_edge_item), edge);
    lsAppendItem(dest->in_edges, edge_item(edge, in_edge_item), edge);
    return edge;
}

edge_t* g_add_edge(vertex_t* source, vertex_t* dest) {
    if (!source || !dest)
        fail(graph_file, 229, "g_add_edge: Null vertex");
    return graph_internal::add_edge_record(source, dest, false);
}

// Tries the edge's own item first, which needs no walk. Otherwise only the first item holding the
// edge goes; a second one stays, and a list without the edge is left as it is.
void graph_internal::remove_from_edge_list(lsList_t* list, edge_t* edge, edge_item_t which) {
    lsHandle_t* own = edge_item(edge, which);
    if (is_linked_in(own, list)) {
        remove_item(own, true);
        return;
    }
    for (lsHandle_t* item = list->first; item; item = item->next) {
        if (item->data != edge)
            continue;
        // The flag keeps an item inside the edge's block from being handed to the list package,
        // which did not allocate it.
        if (remove_item(item, item == own) != LS_OK)
            fail(graph_file, 261, "g_del_from_list: Can't remove edge");
        return;
    }
}

void g_delete_edge(edge_t* edge, g_free_fn free_edge) {
    if (!edge)
        fail(graph_file, 277, "g_delete_edge: Null edge");
    graph_internal::remove_from_edge_list(g_get_out_edges(edge->source), edge,
                                          graph_internal::out_edge_item);
    graph_internal::remove_from_edge_list(g_get_in_edges(edge->dest), edge,
                                          graph_internal::in_edge_item);
    if (free_edge)
        free_edge(edge->user_data);
    graph_internal::remove_item(edge->handle,
                                edge->handle == edge_item(edge, graph_internal::graph_edge_item));
    // Must come last: the edge's three items lie in the block released here, so a list still
    // linking one would point into freed memory.
    graph_internal::free_edge_record(edge);
}
