// Depth-first order of a graph's vertices, each after the sources of all
// its in-edges, with cycle detection. The search keeps its path in an
// explicit stack, so its depth is bounded by memory, not by the call stack.
#include "graph/graph_internal.h"

namespace {

// Visit marks: on the current path, or finished.
const intptr_t on_path = 1;
const intptr_t finished = 0;

// A vertex on the path of a visit and the next of its in-edges to follow.
struct frame_t {
    vertex_t* vertex;
    lsHandle_t* next_in_edge;
};

const char* key_of(vertex_t* vertex) { return reinterpret_cast<const char*>(vertex); }

// Marks a vertex; the answer is false when it already had a mark, with
// that mark in `mark`.
bool mark_first_time(st_table_t* marks, vertex_t* vertex, intptr_t new_mark, intptr_t& mark) {
    char* record = nullptr;
    if (st_lookup(marks, key_of(vertex), &record)) {
        mark = reinterpret_cast<intptr_t>(record);
        return false;
    }
    st_insert(marks, key_of(vertex), reinterpret_cast<char*>(new_mark));
    return true;
}

// Appends `start` to `order` after every vertex it can be reached from that
// is not finished yet, climbing in-edges in list order. False on a cycle.
bool visit(vertex_t* start, st_table_t* marks, array_t* order, array_t* path) {
    intptr_t mark;
    if (!mark_first_time(marks, start, on_path, mark))
        return mark != on_path;
    int depth = 0;
    array_store(frame_t, path, depth++, (frame_t{start, g_get_in_edges(start)->first}));

    while (depth > 0) {
        frame_t top = array_item(frame_t, path, depth - 1);

        /* all sources of the in-edges done: the vertex is finished */
        if (!top.next_in_edge) {
            st_insert(marks, key_of(top.vertex), reinterpret_cast<char*>(finished));
            array_store_last(vertex_t*, order, top.vertex);
            depth--;
            continue;
        }

        /* the source of the next in-edge */
        vertex_t* source = g_e_source(static_cast<edge_t*>(top.next_in_edge->data));
        top.next_in_edge = top.next_in_edge->next;
        array_store(frame_t, path, depth - 1, top);
        if (!mark_first_time(marks, source, on_path, mark)) {
            if (mark == on_path)
                return false;
            continue;
        }
        array_store(frame_t, path, depth++, (frame_t{source, g_get_in_edges(source)->first}));
    }
    return true;
}

// Follows first out-edges from `start` to a vertex without out-edges,
// putting every vertex met into `walked`; null when the walk meets a
// vertex already there (a cycle).
vertex_t* walk_to_end(vertex_t* start, st_table_t* walked) {
    st_insert(walked, key_of(start), nullptr);
    vertex_t* vertex = start;
    while (lsLength(g_get_out_edges(vertex)) > 0) {
        vertex_t* next = g_e_dest(static_cast<edge_t*>(vertex->out_edges->first->data));
        if (st_lookup(walked, key_of(next), nullptr))
            return nullptr;
        st_insert(walked, key_of(next), nullptr);
        vertex = next;
    }
    return vertex;
}

// The depth-first order of every vertex, or null when the graph has a cycle.
array_t* depth_first_order(graph_t* graph) {
    array_t* order = array_make(vertex_t*, 0);
    array_t* path = array_make(frame_t, 0);
    st_table_t* walked = st_init_table(st_ptrcmp, st_ptrhash);
    st_table_t* marks = st_init_table(st_ptrcmp, st_ptrhash);

    bool acyclic = true;
    for (lsHandle_t* item = g_get_vertices(graph)->first; acyclic && item; item = item->next) {
        vertex_t* start = static_cast<vertex_t*>(item->data);
        if (st_lookup(marks, key_of(start), nullptr))
            continue;
        vertex_t* end = walk_to_end(start, walked);
        acyclic = end && visit(end, marks, order, path);
    }

    st_free_table(walked);
    st_free_table(marks);
    array_free(path);
    if (acyclic)
        return order;
    array_free(order);
    return nullptr;
}

} // namespace

array_t* g_dfs(graph_t* graph) {
    array_t* order = depth_first_order(graph);
    if (!order)
        fail(graph_internal::graph_dfs_file, 96, "g_dfs: Graph has cycle");
    return order;
}

int g_is_acyclic(graph_t* graph) {
    array_t* order = depth_first_order(graph);
    if (!order)
        return 0;
    array_free(order);
    return 1;
}
