// Iterators over a graph's vertices, arcs, signals, a signal's transitions,
// an arc's drawing points and the cycle being reported. Each holds the next
// item, so the current one may be deleted during the walk.
#include "astg/astg_internal.h"

// Each function hands out one item per call through its output parameters and returns 1, or
// returns 0 when nothing is left. The caller owns the generator and must set gen->first before a
// walk; the first call then finds the start and clears it. Several walks use the same generator
// fields, so nested walks need a generator each. The state walk also holds a table generator,
// which is released when that walk reaches its end.
int astg_vertex_iter(astg_graph_t* graph, astg_generator* gen, int skip_kind,
                     astg_vertex_t** vertex) {
    if (gen->first) {
        gen->first = 0;
        gen->next_vertex = graph->first_vertex;
    }
    // Skipping is done on entry, so a list that ends in skipped vertices correctly ends the walk
    // with 0.
    while (gen->next_vertex && gen->next_vertex->kind == skip_kind)
        gen->next_vertex = gen->next_vertex->next;
    if (!gen->next_vertex)
        return 0;
    *vertex = gen->next_vertex;
    gen->next_vertex = gen->next_vertex->next;
    return 1;
}

int astg_out_edge_iter(astg_vertex_t* vertex, astg_generator* gen, astg_edge_t** edge) {
    if (gen->first) {
        gen->first = 0;
        gen->next_arc = vertex->out_arcs;
    }
    if (!gen->next_arc)
        return 0;
    *edge = gen->next_arc;
    // The step is taken before returning, so the arc just given may be deleted. The saved next arc
    // must survive until the next call, which reads it.
    gen->next_arc = gen->next_arc->next_out;
    return 1;
}

int astg_in_edge_iter(astg_vertex_t* vertex, astg_generator* gen, astg_edge_t** edge) {
    if (gen->first) {
        gen->first = 0;
        gen->next_arc = vertex->in_arcs;
    }
    if (!gen->next_arc)
        return 0;
    *edge = gen->next_arc;
    gen->next_arc = gen->next_arc->next_in;
    return 1;
}

// Goes arc by arc, so a vertex reached by two parallel arcs is given twice.
int astg_out_vertex_iter(astg_vertex_t* vertex, astg_generator* gen, astg_vertex_t** head) {
    astg_edge_t* edge;
    if (!astg_out_edge_iter(vertex, gen, &edge))
        return 0;
    *head = edge->head;
    return 1;
}

int astg_in_vertex_iter(astg_vertex_t* vertex, astg_generator* gen, astg_vertex_t** tail) {
    astg_edge_t* edge;
    if (!astg_in_edge_iter(vertex, gen, &edge))
        return 0;
    *tail = edge->tail;
    return 1;
}

// Visits the outgoing arcs of each vertex in list order, which gives an arc once, under its tail.
int astg_edge_iter(astg_graph_t* graph, astg_generator* gen, astg_edge_t** edge) {
    if (gen->first) {
        gen->first = 0;
        gen->next_vertex = graph->first_vertex;
        // Without this reset, an arc left from an earlier use of the generator would be handed out
        // first.
        gen->next_arc = nullptr;
    }
    /* the next vertex with outgoing arcs left */
    while (!gen->next_arc) {
        if (!gen->next_vertex)
            return 0;
        gen->next_arc = gen->next_vertex->out_arcs;
        // next_vertex runs one ahead of the vertex whose arcs are being given. If A has two arcs,
        // B none and C one, the call after A's second arc passes over B and returns C's arc.
        gen->next_vertex = gen->next_vertex->next;
    }
    *edge = gen->next_arc;
    gen->next_arc = gen->next_arc->next_out;
    return 1;
}

int astg_sig_iter(astg_graph_t* graph, astg_generator* gen, astg_signal_t** signal) {
    if (gen->first) {
        gen->first = 0;
        gen->next_signal = graph->first_signal;
    }
    if (!gen->next_signal)
        return 0;
    *signal = gen->next_signal;
    gen->next_signal = gen->next_signal->next;
    return 1;
}

// Type 0 gives all transitions of the signal; another value gives only those whose trans_type
// equals it.
int astg_sig_x_iter(astg_signal_t* signal, int type, astg_generator* gen, astg_vertex_t** trans) {
    if (gen->first) {
        gen->first = 0;
        gen->next_vertex = signal->first_trans;
    }
    while (gen->next_vertex && type != 0 && gen->next_vertex->trans_type != type)
        gen->next_vertex = gen->next_vertex->next_of_signal;
    if (!gen->next_vertex)
        return 0;
    *trans = gen->next_vertex;
    gen->next_vertex = gen->next_vertex->next_of_signal;
    return 1;
}

int astg_spline_iter(astg_edge_t* edge, astg_generator* gen, float* x, float* y) {
    array_t* spline = edge->spline;
    if (spline && array_length(spline) > 0) {
        /* the drawing points, pair by pair */
        if (gen->first) {
            gen->first = 0;
            gen->spline_index = 0;
        }
        // Both halves of a pair must exist. With five numbers, the pairs at 0 and 2 are given, and
        // index 4 stops because 4 + 1 reaches the length.
        if (gen->spline_index + 1 >= array_length(spline))
            return 0;
        *x = array_item(float, spline, gen->spline_index);
        *y = array_item(float, spline, gen->spline_index + 1);
        gen->spline_index += 2;
        return 1;
    }

    /* an arc into a place between two transitions is drawn from transition
       to transition */
    astg_vertex_t* place = edge->head;
    // The place must have exactly one incoming and one outgoing arc. Other arcs without stored
    // points, including those leaving a place, give no points at all.
    if (place->kind != ASTG_PLACE || !place->in_arcs || place->in_arcs->next_in ||
        !place->out_arcs || place->out_arcs->next_out)
        return 0;
    if (gen->first) {
        gen->first = 0;
        gen->spline_index = 0;
    }
    // Here the index counts points, not array positions: 0 is the arc's tail, 1 the transition
    // after the place, and 2 ends the walk.
    if (gen->spline_index == 0) {
        *x = edge->tail->x;
        *y = edge->tail->y;
    } else if (gen->spline_index == 1) {
        *x = place->out_arcs->head->x;
        *y = place->out_arcs->head->y;
    } else {
        return 0;
    }
    gen->spline_index++;
    return 1;
}

int astg_path_iter(astg_graph_t* graph, astg_generator* gen, astg_vertex_t** vertex) {
    if (gen->first) {
        gen->first = 0;
        // The first call must skip the end test, because the walk starts on the same vertex that
        // ends it. For a cycle a, b, c, the fourth call finds a again and returns 0.
        gen->next_vertex = graph->path_start;
    } else if (gen->next_vertex == graph->path_start) {
        return 0;
    }
    if (!gen->next_vertex)
        return 0;
    *vertex = gen->next_vertex;
    // Each vertex of the cycle needs its path_arc set, and following these arcs must lead back to
    // path_start, or the walk does not end there.
    gen->next_vertex = gen->next_vertex->path_arc->head;
    return 1;
}

int astg_state_iter(astg_graph_t* graph, astg_generator* gen, astg_state_t** state) {
    if (gen->first) {
        gen->first = 0;
        // A graph without a state table gives an empty walk.
        gen->state_gen = graph->states ? st_init_gen(graph->states) : nullptr;
    }
    if (!gen->state_gen)
        return 0;
    char* key;
    char* record;
    if (!st_gen(gen->state_gen, &key, &record)) {
        st_free_gen(gen->state_gen);
        // Clearing the pointer makes a further call return 0 instead of using the released
        // generator. A caller that leaves the walk early must free state_gen itself.
        gen->state_gen = nullptr;
        return 0;
    }
    *state = (astg_state_t*)record;
    return 1;
}

int astg_marking_iter(astg_state_t* state, astg_generator* gen, astg_marking_t** marking) {
    if (gen->first) {
        gen->first = 0;
        gen->marking_index = 0;
    }
    // The position is an index and the length is read anew on each call, so markings appended
    // during the walk are visited too.
    if (gen->marking_index >= array_length(state->markings))
        return 0;
    *marking = array_item(astg_marking_t*, state->markings, gen->marking_index++);
    return 1;
}
