// Deep copy of a graph: signals, places, transitions and arcs with their
// guards, in the source's order (so the copy's arc lists run reversed).
#include "astg/astg_internal.h"
#include "network/network.h"
#include "util/util.h"

namespace {

// Signals in source order, with the same names, types and user flags.
void copy_signals(astg_graph_t* source, astg_graph_t* copy) {
    for (astg_signal_t* signal = source->first_signal; signal; signal = signal->next) {
        signal->copy = astg_find_signal(copy, signal->name, signal->type, 1);
        signal->copy->user_flag = signal->user_flag;
    }
}

// Places, then transitions, in source order; each source vertex records its
// copy.
void copy_vertices(astg_graph_t* source, astg_graph_t* copy) {
    int places = 0;
    for (astg_vertex_t* v = source->first_vertex; v; v = v->next)
        places += v->kind == ASTG_PLACE;
    astg_index_reserve(copy, places, source->n_vertex - places);
    for (astg_vertex_t* v = source->first_vertex; v; v = v->next) {
        if (v->kind != ASTG_PLACE)
            continue;
        astg_vertex_t* place = astg_new_place(copy, v->name, 0);
        place->x = v->x;
        place->y = v->y;
        place->tokens = v->tokens;
        place->copy_of = v;
        v->dup_copy = place;
    }
    for (astg_vertex_t* v = source->first_vertex; v; v = v->next) {
        if (v->kind != ASTG_TRANS)
            continue;
        astg_vertex_t* trans =
            v->signal ? astg_find_trans(copy, v->signal->name, v->trans_type, v->copy, 1)
                      : astg_new_trans(copy, v->name, 0);
        v->dup_copy = trans;
        if (!trans)
            continue;
        trans->x = v->x;
        trans->y = v->y;
        trans->copy_of = v;
    }
}

// An arc between the copies of every source arc's ends, with its guard and
// drawing points.
void copy_arcs(astg_graph_t* source, astg_graph_t* copy) {
    for (astg_vertex_t* v = source->first_vertex; v; v = v->next)
        for (astg_edge_t* edge = v->out_arcs; edge; edge = edge->next_out) {
            if (!edge->tail->dup_copy || !edge->head->dup_copy)
                continue;
            astg_edge_t* arc = astg_new_edge(edge->tail->dup_copy, edge->head->dup_copy);
            if (edge->guard_text)
                arc->guard_text = util_strsav(edge->guard_text);
            arc->guard_number = edge->guard_number;
            if (edge->guard_node)
                arc->guard_node = network_find_node(copy->guards, node_long_name(edge->guard_node));
            if (edge->spline)
                arc->spline = array_dup(edge->spline);
        }
}

} // namespace

astg_graph_t* astg_duplicate(astg_graph_t* graph, const char* name) {
    if (!graph)
        return nullptr;
    astg_graph_t* copy = astg_new(name ? name : graph->name);

    /* the graph's own data */
    copy->source_graph = graph;
    network_free(copy->guards);
    copy->guards = network_dup(graph->guards);
    copy->place_counter = graph->place_counter;
    copy->dummy_counter = graph->dummy_counter;
    copy->has_marking = graph->has_marking;
    for (lsHandle_t* item = graph->comments->first; item; item = item->next)
        lsNewEnd(copy->comments, astg_copy_comments(item->data), nullptr);
    copy->file_name = util_strsav("<none>");

    copy_signals(graph, copy);
    copy_vertices(graph, copy);
    copy_arcs(graph, copy);
    astg_do_daemons(copy, graph, ASTG_DAEMON_DUP);
    return copy;
}
