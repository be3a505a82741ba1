// Creation, release and copy of slotted graphs and of their slot arrays.
#include <cstring>

#include "graph/graph_internal.h"

using graph_internal::slot_record;
using graph_internal::slot_record_t;

gGeneric* graph_internal::new_slots(int count) {
    gGeneric* slots = ALLOC(gGeneric, count);
    for (int i = 0; i < count; i++)
        slots[i] = nullptr;
    return slots;
}

gGeneric* graph_internal::copy_slots(const gGeneric* slots, int count) {
    if (!slots)
        return nullptr;
    gGeneric* copy = ALLOC(gGeneric, count);
    for (int i = 0; i < count; i++)
        copy[i] = slots[i];
    return copy;
}

graph_t* g_alloc_static(int graph_slots, int vertex_slots, int edge_slots) {
    graph_t* graph = g_alloc();
    slot_record_t* record = ALLOC(slot_record_t, 1);
    record->graph_slot_count = graph_slots;
    record->vertex_slot_count = vertex_slots;
    record->edge_slot_count = edge_slots;
    record->graph_slots = graph_internal::new_slots(graph_slots);
    graph->user_data = record;
    return graph;
}

void g_free_static(graph_t* graph, g_slot_free_fn free_graph, g_slot_free_fn free_vertex,
                   g_slot_free_fn free_edge) {
    if (!graph)
        return;

    /* the slot record (absent in the copy of a null graph) */
    if (slot_record_t* record = slot_record(graph)) {
        if (free_graph)
            free_graph(record->graph_slots);
        FREE(record->graph_slots);
        FREE(record);
        graph->user_data = nullptr;
    }

    /* vertices with their slots and edge lists, then edges with their slots */
    graph_internal::free_vertices_and_edges(
        graph,
        [free_vertex](gGeneric data) {
            gGeneric* slots = static_cast<gGeneric*>(data);
            if (free_vertex)
                free_vertex(slots);
            FREE(slots);
        },
        [free_edge](gGeneric data) {
            gGeneric* slots = static_cast<gGeneric*>(data);
            if (free_edge)
                free_edge(slots);
            FREE(slots);
        });

    /* the empty graph */
    g_free(graph, nullptr, nullptr, nullptr);
}

graph_t* g_dup_static(graph_t* graph, g_slot_copy_fn copy_graph, g_slot_copy_fn copy_vertex,
                      g_slot_copy_fn copy_edge) {
    graph_t* copy = g_alloc();
    if (!graph)
        return copy;
    const slot_record_t* record = slot_record(graph);

    /* vertices and edges in list order, each with its own slot array */
    const int vertex_count = record->vertex_slot_count;
    const int edge_count = record->edge_slot_count;
    graph_internal::copy_vertices_and_edges(
        graph, copy,
        [copy_vertex, vertex_count](gGeneric data) -> gGeneric {
            gGeneric* slots = static_cast<gGeneric*>(data);
            return copy_vertex ? copy_vertex(slots)
                               : graph_internal::copy_slots(slots, vertex_count);
        },
        [copy_edge, edge_count](gGeneric data) -> gGeneric {
            gGeneric* slots = static_cast<gGeneric*>(data);
            return copy_edge ? copy_edge(slots) : graph_internal::copy_slots(slots, edge_count);
        });

    /* a new slot record with the same counts */
    slot_record_t* new_record = ALLOC(slot_record_t, 1);
    *new_record = *record;
    new_record->graph_slots =
        copy_graph ? copy_graph(record->graph_slots)
                   : graph_internal::copy_slots(record->graph_slots, record->graph_slot_count);
    copy->user_data = new_record;
    return copy;
}
