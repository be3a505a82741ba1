// Arcs between places and transitions: creation, finding, deletion, their
// guard nodes and selection.
#include <cstring>

#include "astg/astg_internal.h"
#include "network/network.h"
#include "util/util.h"

// Threads each arc on two doubly linked lists at once, its tail's outgoing one and its head's
// incoming one, with records drawn from a shared pool. Creating and deleting an arc relink both
// lists and keep the graph's n_arc and change_count in step.
util_pool_t astg_edge_pool = util_pool_of(sizeof(astg_edge_t));

astg_edge_t* astg_new_edge(astg_vertex_t* tail, astg_vertex_t* head) {
    // An arc joins a place and a transition of one graph; any other pair of ends goes to fail.
    if (tail->kind == head->kind || tail->graph != head->graph)
        fail(astg_core_unit, __LINE__, "");
    astg_edge_t* edge = (astg_edge_t*)util_pool_alloc(&astg_edge_pool);
    // Zeroing leaves prev_out and prev_in null, which is how astg_delete_edge recognises the first
    // arc of a list.
    memset(edge, 0, sizeof(*edge));
    edge->tail = tail;
    edge->head = head;

    /* first on the tail's outgoing and the head's incoming list */
    edge->next_out = tail->out_arcs;
    if (tail->out_arcs)
        tail->out_arcs->prev_out = edge;
    tail->out_arcs = edge;
    edge->next_in = head->in_arcs;
    if (head->in_arcs)
        head->in_arcs->prev_in = edge;
    head->in_arcs = edge;

    tail->graph->n_arc++;
    tail->graph->change_count++;
    return edge;
}

astg_edge_t* astg_find_edge(astg_vertex_t* tail, astg_vertex_t* head, int create) {
    // New arcs go to the front, so among parallel arcs the newest is found.
    for (astg_edge_t* edge = tail->out_arcs; edge; edge = edge->next_out)
        if (edge->head == head)
            return edge;
    return create ? astg_new_edge(tail, head) : nullptr;
}

void astg_delete_edge(astg_edge_t* edge) {
    astg_vertex_t* tail = edge->tail;
    astg_vertex_t* head = edge->head;
    // Without a predecessor the arc is first, so the vertex's list head moves instead.
    if (edge->prev_out)
        edge->prev_out->next_out = edge->next_out;
    else
        tail->out_arcs = edge->next_out;
    if (edge->next_out)
        edge->next_out->prev_out = edge->prev_out;
    if (edge->prev_in)
        edge->prev_in->next_in = edge->next_in;
    else
        head->in_arcs = edge->next_in;
    if (edge->next_in)
        edge->next_in->prev_in = edge->prev_in;
    tail->graph->n_arc--;
    tail->graph->change_count++;
    FREE(edge->guard_text);
    if (edge->spline)
        array_free(edge->spline);
    util_pool_free(&astg_edge_pool, edge);
}

astg_vertex_t* astg_head(astg_edge_t* edge) { return edge->head; }

astg_vertex_t* astg_tail(astg_edge_t* edge) { return edge->tail; }

node_t* astg_guard_node(astg_graph_t* graph, astg_edge_t* edge) {
    return network_find_node(graph->guards, astg_guard_name(edge).c_str());
}

void astg_sel_edge(astg_edge_t* edge, int value) {
    // Only bit 0 carries the selection; the other flag bits keep their values.
    if (value)
        edge->arc_flags |= 1;
    else
        edge->arc_flags &= ~1;
}
