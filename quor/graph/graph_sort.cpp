// All vertices of a graph in an array, sorted by a caller's order.
#include "graph/graph_internal.h"

array_t* g_graph_sort(graph_t* graph, g_compare_fn compare) {
    array_t* vertices = array_make(vertex_t*, 0);
    for (lsHandle_t* item = g_get_vertices(graph)->first; item; item = item->next)
        array_store_last(vertex_t*, vertices, static_cast<vertex_t*>(item->data));
    array_sort(vertices, compare);
    return vertices;
}
