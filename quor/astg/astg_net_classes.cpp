// Structural classes of a graph (marked graph, state machine, free choice,
// place simple, pure) and the plain listing of its arcs.
#include <cstdio>

#include "astg/astg_internal.h"

// Tests structural properties by walking the vertex list and looking at arcs, returning 1 when the
// property holds. The marked graph and state machine tests stop at the first offender, while the
// others keep going, because they also select offenders, print warnings or must leave their
// scratch marks cleared.
int astg_is_marked_graph(astg_graph_t* graph) {
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_PLACE && (astg_in_degree(v) > 1 || astg_out_degree(v) > 1))
            return 0;
    return 1;
}

// Mirrors the marked graph test with the limit on transitions instead of places; a degree of 0
// passes.
int astg_is_state_machine(astg_graph_t* graph) {
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_TRANS && (astg_in_degree(v) > 1 || astg_out_degree(v) > 1))
            return 0;
    return 1;
}

int astg_is_free_choice_net(astg_graph_t* graph) {
    int free_choice = 1;
    astg_sel_new(graph, "not free choice", 0);
    for (astg_vertex_t* p = graph->first_vertex; p; p = p->next) {
        if (p->kind != ASTG_PLACE || astg_out_degree(p) <= 1)
            continue;
        for (astg_edge_t* out = p->out_arcs; out; out = out->next_out)
            if (astg_in_degree(out->head) != 1) {
                astg_sel_vertex(out->head, 1);
                astg_sel_vertex(p, 1);
                free_choice = 0;
            }
    }
    return free_choice;
}

int astg_is_place_simple(astg_graph_t* graph) {
    int simple = 1;
    // Marks left by an earlier walk would look like a second path, so they are cleared first.
    for (astg_vertex_t* t = graph->first_vertex; t; t = t->next)
        if (t->kind == ASTG_TRANS)
            t->walk_flags &= ~ASTG_SCRATCH;
    for (astg_vertex_t* t = graph->first_vertex; t; t = t->next) {
        if (t->kind != ASTG_TRANS)
            continue;
        /* mark the transitions after t, once per output place */
        for (astg_edge_t* out = t->out_arcs; out; out = out->next_out)
            for (astg_edge_t* next = out->head->out_arcs; next; next = next->next_out) {
                // Already marked means t reaches this transition by two paths: if t feeds p1 and
                // p2 and both feed u, the second visit finds the mark.
                if (next->head->walk_flags & ASTG_SCRATCH)
                    simple = 0;
                next->head->walk_flags |= ASTG_SCRATCH;
            }
        // Clears along the same arcs before the next t; otherwise a transition reached from two
        // different ones would wrongly count as a double path.
        for (astg_edge_t* out = t->out_arcs; out; out = out->next_out)
            for (astg_edge_t* next = out->head->out_arcs; next; next = next->next_out)
                next->head->walk_flags &= ~ASTG_SCRATCH;
    }
    return simple;
}

int astg_is_pure(astg_graph_t* graph) {
    int pure = 1;
    for (astg_vertex_t* p = graph->first_vertex; p; p = p->next) {
        if (p->kind != ASTG_PLACE)
            continue;
        // Looks for loops of two arcs, from p to a transition and straight back to p.
        for (astg_edge_t* out = p->out_arcs; out; out = out->next_out)
            for (astg_edge_t* back = out->head->out_arcs; back; back = back->next_out)
                if (back->head == p) {
                    printf("warning: place %s, trans %s not pure.\n", astg_v_name(p),
                           astg_v_name(out->head));
                    pure = 0;
                }
    }
    return pure;
}

void astg_print(astg_graph_t* graph, FILE* file) {
    fprintf(file, "Graph '%s':\n", graph->name);
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        fprintf(file, "  %s", astg_v_name(v));
        for (astg_edge_t* out = v->out_arcs; out; out = out->next_out)
            fprintf(file, " %s", astg_v_name(out->head));
        fprintf(file, "\n");
    }
}
