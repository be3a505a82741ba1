// Consistency check of a graph: edge ends, back references and membership.
#include <cstdio>

#include "graph/graph_internal.h"

using graph_internal::graph_file;

namespace {

// True when an item of the list holds the edge: the edge's own item for
// that list when it is linked there, else found by walking the list.
bool lists_edge(lsList_t* list, edge_t* edge, graph_internal::edge_item_t which) {
    // is_linked_in reads only the item's list, its two neighbours and the list ends, so the usual
    // case costs the same however long the edge list is.
    if (graph_internal::is_linked_in(graph_internal::edge_item(edge, which), list))
        return true;
    // The edge may be held by an item other than the one in its block, so a failed quick test does
    // not yet mean the edge is missing.
    for (lsHandle_t* item = list->first; item; item = item->next)
        if (item->data == edge)
            return true;
    return false;
}

// The order matters: both ends are known to exist before their graphs and edge lists are read.
void check_edge(edge_t* edge) {
    vertex_t* source = g_e_source(edge);
    if (!source)
        fail(graph_file, 69, "g_check: Edge has no source");
    vertex_t* dest = g_e_dest(edge);
    if (!dest)
        fail(graph_file, 72, "g_check: Edge has no destination");
    // The ends are compared only with each other here; check_vertex compares each listed vertex
    // with the graph being checked.
    if (g_vertex_graph(source) != g_vertex_graph(dest))
        fail(graph_file, 75, "g_check: Edge connects different graphs");
    if (!lists_edge(g_get_out_edges(source), edge, graph_internal::out_edge_item))
        fail(graph_file, 86, "g_check: Vertex does not point back to edge");
    if (!lists_edge(g_get_in_edges(dest), edge, graph_internal::in_edge_item))
        fail(graph_file, 97, "g_check: Vertex does not point back to edge");
}

void check_vertex(graph_t* graph, vertex_t* vertex) {
    if (g_vertex_graph(vertex) != graph)
        fail(graph_file, 102, "g_check: Vertex not a member of graph");
    lsList_t* in_edges = g_get_in_edges(vertex);
    lsList_t* out_edges = g_get_out_edges(vertex);
    // A vertex without edges is legal and draws only a warning; the two loops below would have
    // nothing to visit.
    if (lsLength(in_edges) == 0 && lsLength(out_edges) == 0) {
        fputs("Warning: g_check: Unconnected vertex\n", stderr);
        return;
    }
    // The converse of check_edge, which starts from the edge and looks for it in the lists. An
    // edge listed here but naming another vertex as its destination can pass that test and is
    // caught only by this one.
    for (lsHandle_t* item = in_edges->first; item; item = item->next)
        if (g_e_dest(static_cast<edge_t*>(item->data)) != vertex)
            fail(graph_file, 110, "g_check: Edge does not point back to vertex");
    for (lsHandle_t* item = out_edges->first; item; item = item->next)
        if (g_e_source(static_cast<edge_t*>(item->data)) != vertex)
            fail(graph_file, 115, "g_check: Edge does not point back to vertex");
}

} // namespace

void g_check(graph_t* graph) {
    if (!graph)
        return;
    for (lsHandle_t* item = graph->edges->first; item; item = item->next)
        check_edge(static_cast<edge_t*>(item->data));
    for (lsHandle_t* item = graph->vertices->first; item; item = item->next)
        check_vertex(graph, static_cast<vertex_t*>(item->data));
}
