// Relations between transitions: following through one place, triggers,
// the non-input trigger of a transition and added ordering constraints.
#include <cstdio>
#include <string>

#include "astg/astg_internal.h"

int astg_has_constraint(astg_vertex_t* t1, astg_vertex_t* t2) {
    for (astg_edge_t* out = t1->out_arcs; out; out = out->next_out)
        for (astg_edge_t* next = out->head->out_arcs; next; next = next->next_out)
            if (next->head == t2)
                return 1;
    return 0;
}

int astg_is_rel(astg_vertex_t* t1, astg_vertex_t* t2) {
    return t1 && t2 ? astg_has_constraint(t1, t2) : 0;
}

int astg_is_trigger(astg_signal_t* s1, astg_signal_t* s2) {
    for (astg_vertex_t* t = s1->first_trans; t; t = t->next_of_signal) {
        if (t->trans_type != ASTG_POS_X && t->trans_type != ASTG_NEG_X)
            continue;
        for (astg_edge_t* out = t->out_arcs; out; out = out->next_out)
            for (astg_edge_t* next = out->head->out_arcs; next; next = next->next_out)
                if (next->head->signal == s2)
                    return 1;
    }
    return 0;
}

astg_vertex_t* astg_noninput_trigger(astg_vertex_t* trans) {
    /* a walk that has not returned after visiting every vertex circles
       elsewhere among input transitions and never will */
    int steps_left = trans->graph->n_vertex;
    astg_vertex_t* current = trans;
    while (current->signal && astg_is_input(current->signal)) {
        if (!current->in_arcs)
            return nullptr;
        astg_vertex_t* place = current->in_arcs->tail;
        if (!place->in_arcs)
            return nullptr;
        current = place->in_arcs->tail;
        if (current == trans || --steps_left < 0)
            return nullptr;
    }
    return current;
}

astg_vertex_t* astg_add_constraint(astg_vertex_t* t1, astg_vertex_t* t2, int check) {
    if (check && astg_is_rel(t1, t2))
        return nullptr;
    if (astg_debug_flag > 1)
        printf("    adding constraint %s -> %s\n", astg_trans_name(t1), astg_trans_name(t2));

    /* the ordering place, and the arcs through it */
    astg_graph_t* graph = t1->graph;
    std::string name = "p_" + std::to_string(graph->place_counter++);
    astg_vertex_t* place = astg_find_place(graph, name.c_str(), 1);
    astg_find_edge(t1, place, 1);
    astg_find_edge(place, t2, 1);
    graph->has_marking = 0;
    return place;
}
