// Reading, writing and copying the numbered slots of slotted graphs,
// their vertices and their edges.
#include "graph/graph_internal.h"

using graph_internal::graph_static_file;
using graph_internal::slot_record;

namespace {

// Copies `count` slots from one array into another and returns the
// target's array: a copy function replaces it by its copy of the source's
// array, without one the words are written into it, last slot first.
gGeneric* copy_slot_words(gGeneric* from, gGeneric* to, int count, g_slot_copy_fn copy) {
    if (copy) {
        FREE(to);
        return copy(from);
    }
    for (int i = count - 1; i >= 0; i--)
        to[i] = from[i];
    return to;
}

// Replaces the slots of a vertex or an edge by the copy function's copy of
// `from`, or writes the words of `from` into them, last slot first.
template <typename R> void copy_record_slots(gGeneric* from, R* to, int count, g_slot_copy_fn copy) {
    if (!copy) {
        copy_slot_words(from, static_cast<gGeneric*>(to->user_data), count, nullptr);
        return;
    }
    gGeneric* copied = copy(from);
    graph_internal::drop_slots(to);
    graph_internal::adopt_slots(to, copied, count);
}

gGeneric* vertex_slots(vertex_t* vertex) { return static_cast<gGeneric*>(vertex->user_data); }

gGeneric* edge_slots(edge_t* edge) { return static_cast<gGeneric*>(edge->user_data); }

} // namespace

void g_set_g_slot_static(graph_t* graph, int index, gGeneric word) {
    if (!graph)
        fail(graph_static_file, 148, "g_set_g_slot_static: Null graph");
    slot_record(graph)->graph_slots[index] = word;
}

gGeneric g_get_g_slot_static(graph_t* graph, int index) {
    if (!graph)
        fail(graph_static_file, 161, "g_get_g_slot_static: Null graph");
    return slot_record(graph)->graph_slots[index];
}

void g_copy_g_slots_static(graph_t* from, graph_t* to, g_slot_copy_fn copy) {
    if (!from || !to)
        fail(graph_static_file, 176, "g_copy_g_slots_static: Null graph");
    const int count = slot_record(from)->graph_slot_count;
    if (count != slot_record(to)->graph_slot_count)
        fail(graph_static_file, 183,
             "g_copy_g_slots_static: Graphs have different numbers of slots");
    slot_record(to)->graph_slots =
        copy_slot_words(slot_record(from)->graph_slots, slot_record(to)->graph_slots, count, copy);
}

void g_set_e_slot_static(edge_t* edge, int index, gGeneric word) {
    if (!edge)
        fail(graph_static_file, 239, "g_set_e_slot_static: Null edge");
    edge_slots(edge)[index] = word;
}

gGeneric g_get_e_slot_static(edge_t* edge, int index) {
    if (!edge)
        fail(graph_static_file, 251, "g_get_e_slot_static: Null edge");
    return edge_slots(edge)[index];
}

void g_copy_e_slots_static(edge_t* from, edge_t* to, g_slot_copy_fn copy) {
    if (!from || !to)
        fail(graph_static_file, 265, "g_copy_e_slots_static: Null edge");
    const int count = slot_record(g_edge_graph(from))->edge_slot_count;
    if (count != slot_record(g_edge_graph(to))->edge_slot_count)
        fail(graph_static_file, 270,
             "g_copy_e_slots_static: Edges have differing numbers of slots");
    copy_record_slots(edge_slots(from), to, count, copy);
}

void g_set_v_slot_static(vertex_t* vertex, int index, gGeneric word) {
    if (!vertex)
        fail(graph_static_file, 342, "g_set_v_slot_static: Null vertex");
    vertex_slots(vertex)[index] = word;
}

gGeneric g_get_v_slot_static(vertex_t* vertex, int index) {
    if (!vertex)
        fail(graph_static_file, 354, "g_get_v_slot_static: Null vertex");
    return vertex_slots(vertex)[index];
}

void g_copy_v_slots_static(vertex_t* from, vertex_t* to, g_slot_copy_fn copy) {
    if (!from || !to)
        fail(graph_static_file, 368, "g_copy_v_slots_static: Null vertex");
    const int count = slot_record(g_vertex_graph(from))->vertex_slot_count;
    if (count != slot_record(g_vertex_graph(to))->vertex_slot_count)
        fail(graph_static_file, 373,
             "g_copy_v_slots_static: Vertices have differing numbers of slots");
    copy_record_slots(vertex_slots(from), to, count, copy);
}
