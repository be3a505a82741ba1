// Creation, release and copy of slotted graphs and of their slot arrays.
#include <cstring>

#include "graph/graph_internal.h"

using graph_internal::slot_record;
using graph_internal::slot_record_t;

namespace {

// Gives a new record the slots of the original's `slots`: the copy
// function's array, or the words themselves (null stays null).
template <typename R>
void copy_slots_into(gGeneric* slots, R* record, int count, g_slot_copy_fn copy) {
    if (copy) {
        graph_internal::adopt_slots(record, copy(slots), count);
    } else if (!slots) {
        graph_internal::drop_slots(record);
    } else {
        gGeneric* own = static_cast<gGeneric*>(record->user_data);
        for (int i = 0; i < count; i++)
            own[i] = slots[i];
    }
}

} // namespace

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
        [free_vertex](vertex_t* vertex) {
            if (free_vertex)
                free_vertex(static_cast<gGeneric*>(vertex->user_data));
            graph_internal::drop_slots(vertex);
        },
        [free_edge](edge_t* edge) {
            if (free_edge)
                free_edge(static_cast<gGeneric*>(edge->user_data));
            graph_internal::drop_slots(edge);
        });

    /* the empty graph */
    g_free(graph, nullptr, nullptr, nullptr);
}

namespace {

// A copy of a slotted graph in the same orders: the slot record with the
// same counts, the vertices and edges given their slots by the two
// functions (given each original with its new record), the graph slots made
// last.
template <typename CopyVertex, typename CopyEdge>
graph_t* dup_static(graph_t* graph, g_slot_copy_fn copy_graph, CopyVertex copy_vertex,
                    CopyEdge copy_edge) {
    graph_t* copy = g_alloc();
    if (!graph)
        return copy;
    const slot_record_t* record = slot_record(graph);

    /* a new slot record with the same counts, its graph slots made last */
    slot_record_t* new_record = ALLOC(slot_record_t, 1);
    *new_record = *record;
    new_record->graph_slots = nullptr;
    copy->user_data = new_record;

    /* vertices and edges in list order, each with its own slots */
    graph_internal::copy_vertices_and_edges(graph, copy, true, copy_vertex, copy_edge);

    /* the graph slots */
    new_record->graph_slots =
        copy_graph ? copy_graph(record->graph_slots)
                   : graph_internal::copy_slots(record->graph_slots, record->graph_slot_count);
    return copy;
}

} // namespace

graph_t* g_dup_static(graph_t* graph, g_slot_copy_fn copy_graph, g_slot_copy_fn copy_vertex,
                      g_slot_copy_fn copy_edge) {
    const int vertex_count = graph ? slot_record(graph)->vertex_slot_count : 0;
    const int edge_count = graph ? slot_record(graph)->edge_slot_count : 0;
    return dup_static(
        graph, copy_graph,
        [copy_vertex, vertex_count](vertex_t* vertex, vertex_t* new_vertex) {
            copy_slots_into(static_cast<gGeneric*>(vertex->user_data), new_vertex, vertex_count,
                            copy_vertex);
        },
        [copy_edge, edge_count](edge_t* edge, edge_t* new_edge) {
            copy_slots_into(static_cast<gGeneric*>(edge->user_data), new_edge, edge_count,
                            copy_edge);
        });
}

graph_t* g_dup_static_each(graph_t* graph, g_slot_copy_fn copy_graph,
                           g_vertex_copied_fn vertex_copied, g_edge_copied_fn edge_copied,
                           void* context) {
    const int vertex_count = graph ? slot_record(graph)->vertex_slot_count : 0;
    const int edge_count = graph ? slot_record(graph)->edge_slot_count : 0;
    return dup_static(
        graph, copy_graph,
        [vertex_copied, vertex_count, context](vertex_t* vertex, vertex_t* new_vertex) {
            copy_slots_into(static_cast<gGeneric*>(vertex->user_data), new_vertex, vertex_count,
                            nullptr);
            if (vertex_copied)
                vertex_copied(vertex, new_vertex, context);
        },
        [edge_copied, edge_count, context](edge_t* edge, edge_t* new_edge) {
            copy_slots_into(static_cast<gGeneric*>(edge->user_data), new_edge, edge_count,
                            nullptr);
            if (edge_copied)
                edge_copied(edge, new_edge, context);
        });
}
