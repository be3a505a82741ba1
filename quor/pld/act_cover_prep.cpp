// Preparation of a multiplexer DAG for covering: the per-vertex covering
// fields cleared, the parents beyond the first counted and the shared
// vertices listed.
#include "pld/act_internal.h"

namespace {

// Enters a vertex: flips its mark and clears its covering fields.
void enter_for_covering(act_vertex_t* vertex) {
    vertex->mark = vertex->mark ? 0 : 1;
    vertex->pattern_num = -1;
    vertex->cost = 0;
    vertex->arrival_time = 0.0;
    vertex->mapped = 0;
    vertex->multiple_fo = 0;
    vertex->multiple_fo_for_mapping = 0;
}

// The walk of both preparations; a child reached again gains a parent and,
// with an array, is listed when it gains its first extra one.
void count_parents(act_vertex_t* vertex, array_t* fo_array) {
    enter_for_covering(vertex);
    if (act_is_terminal(vertex))
        return;
    for (act_vertex_t* child : {vertex->low, vertex->high}) {
        if (child->mark == vertex->mark) {
            if (fo_array && child->multiple_fo == 0)
                array_store_last(act_vertex_t*, fo_array, child);
            child->multiple_fo++;
            child->multiple_fo_for_mapping++;
        } else {
            count_parents(child, fo_array);
        }
    }
}

// Lists every shared decision vertex once.
void list_shared(act_vertex_t* vertex, array_t* fo_array) {
    vertex->mark = vertex->mark ? 0 : 1;
    if (act_is_terminal(vertex))
        return;
    if (vertex->multiple_fo)
        my_array_insert_unique(vertex, fo_array);
    if (vertex->low->mark != vertex->mark)
        list_shared(vertex->low, fo_array);
    if (vertex->high->mark != vertex->mark)
        list_shared(vertex->high, fo_array);
}

} // namespace

void act_initialize_act_area(act_vertex_t* root, array_t* fo_array) {
    count_parents(root, fo_array);
}

void act_initialize_act_delay(act_vertex_t* root) { count_parents(root, nullptr); }

void make_multiple_fo_array_delay(act_vertex_t* root, array_t* fo_array) {
    list_shared(root, fo_array);
}

int my_array_insert_unique(act_vertex_t* vertex, array_t* array) {
    for (int i = 0; i < array_length(array); i++)
        if (array_item(act_vertex_t*, array, i) == vertex)
            return 0;
    array_store_last(act_vertex_t*, array, vertex);
    return 1;
}

double my_max(double a, double b) { return a >= b ? a : b; }
