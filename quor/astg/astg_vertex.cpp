// Places and transitions: creation, finding, naming, deletion and the
// per-vertex accessors.
#include <cstring>
#include <string>

#include "astg/astg_internal.h"
#include "util/util.h"

// Builds and removes the vertices of a graph, with their memory drawn from this pool.
// astg_append_vertex and astg_delete_vertex do the part common to both kinds: the graph's vertex
// list, its count and change_count, whose rise makes the next astg_reset_state_graph drop the old
// states. The functions around them add the index entries and, for a transition, its place on the
// signal's list. A transition with a signal must therefore go through astg_delete_trans.
util_pool_t astg_vertex_pool = util_pool_of(sizeof(astg_vertex_t));

// Enters the vertex in the graph's list but in no index; the callers do that once the fields
// needed for lookup are set.
astg_vertex_t* astg_append_vertex(astg_graph_t* graph, int kind, const char* name, int value) {
    astg_vertex_t* vertex = (astg_vertex_t*)util_pool_alloc(&astg_vertex_pool);
    // Clears the arc lists, marks and signal links, which later code tests for null or zero.
    memset(vertex, 0, sizeof(*vertex));
    vertex->name = name ? util_strsav(name) : nullptr;
    vertex->graph = graph;
    vertex->kind = kind;
    vertex->user_value = value;
    // Stands for "no counter yet"; astg_disabled_count skips the token test for a place with this
    // index.
    vertex->index = -1;
    vertex->walk_flags = ASTG_SUBSET;

    /* append to the vertex list */
    vertex->prev = graph->last_vertex;
    if (graph->last_vertex)
        graph->last_vertex->next = vertex;
    else
        graph->first_vertex = vertex;
    graph->last_vertex = vertex;
    graph->n_vertex++;
    graph->change_count++;
    return vertex;
}

// Does not check whether the name is taken; astg_find_place looks first.
astg_vertex_t* astg_new_place(astg_graph_t* graph, const char* name, int value) {
    astg_vertex_t* place = astg_append_vertex(graph, ASTG_PLACE, name, value);
    astg_index_add_place(graph, place);
    return place;
}

astg_vertex_t* astg_find_place(astg_graph_t* graph, const char* name, int create) {
    if (!name)
        return nullptr;
    astg_vertex_t* place = astg_index_first_place(graph, name);
    if (!place && create)
        place = astg_new_place(graph, name, 0);
    return place;
}

// Gives a nameless place the first free name among "pin0", "pin1" and so on; a place that has a
// name keeps it. astg_add_constraint draws on the same counter.
void astg_make_place_name(astg_graph_t* graph, astg_vertex_t* place) {
    if (place->name)
        return;
    std::string name;
    do
        name = "pin" + std::to_string(graph->place_counter++);
    while (astg_index_first_place(graph, name.c_str()));
    place->name = util_strsav(name.c_str());
    astg_index_add_place(graph, place);
}

// Makes a transition without a signal. It joins no signal's list and is not entered in the
// transition index, so astg_find_trans does not add it there.
astg_vertex_t* astg_new_trans(astg_graph_t* graph, const char* name, int value) {
    astg_vertex_t* trans = astg_append_vertex(graph, ASTG_TRANS, name, value);
    trans->alpha_name = util_strsav(astg_make_alpha_name(name ? name : "").c_str());
    return trans;
}

// The signal must exist already, as it is not created here. Null means that it is unknown, that
// the transition is absent and create is 0, or that a dummy type was paired with a signal of
// another kind or the reverse.
astg_vertex_t* astg_find_trans(astg_graph_t* graph, const char* sig_name, int type, int copy,
                               int create) {
    /* an existing transition of the signal */
    astg_signal_t* signal = astg_find_named_signal(graph, sig_name);
    if (signal) {
        astg_vertex_t* trans = astg_index_first_trans(graph, signal, type, copy);
        if (trans)
            return trans;
    }
    if (!create || !signal)
        return nullptr;

    /* dummy transitions belong to dummy signals only */
    if ((type == ASTG_DUMMY_X) != (signal->type == ASTG_DUMMY_SIG))
        return nullptr;

    /* a new transition, first on the signal's list */
    std::string name = astg_make_trans_name(sig_name, type, copy);
    astg_vertex_t* trans = astg_append_vertex(graph, ASTG_TRANS, name.c_str(), 0);
    trans->alpha_name = util_strsav(astg_make_alpha_name(name.c_str()).c_str());
    trans->signal = signal;
    trans->trans_type = type;
    trans->copy = copy;
    // The new head keeps the null prev_of_signal from the cleared memory, by which
    // astg_delete_trans recognizes the first transition of a signal.
    trans->next_of_signal = signal->first_trans;
    if (signal->first_trans)
        signal->first_trans->prev_of_signal = trans;
    signal->first_trans = trans;
    // Comes after signal, type and copy are set, since those are what a transition is looked up
    // by.
    astg_index_add_trans(graph, trans);
    return trans;
}

void astg_delete_place(astg_vertex_t* place) { astg_delete_vertex(place); }

void astg_delete_trans(astg_vertex_t* trans) {
    astg_signal_t* signal = trans->signal;
    if (signal) {
        // The index and the signal's list must let go of the transition before astg_delete_vertex
        // returns its memory to the pool.
        astg_index_remove_trans(trans->graph, trans);
        if (trans->prev_of_signal)
            trans->prev_of_signal->next_of_signal = trans->next_of_signal;
        else
            signal->first_trans = trans->next_of_signal;
        if (trans->next_of_signal)
            trans->next_of_signal->prev_of_signal = trans->prev_of_signal;
    }
    FREE(trans->alpha_name);
    astg_delete_vertex(trans);
}

void astg_delete_vertex(astg_vertex_t* vertex) {
    astg_graph_t* graph = vertex->graph;
    // The head is read anew each time, as astg_delete_edge takes the arc off the list.
    while (vertex->out_arcs)
        astg_delete_edge(vertex->out_arcs);
    while (vertex->in_arcs)
        astg_delete_edge(vertex->in_arcs);
    // Places are looked up by name, so the entry goes before the name is freed.
    if (vertex->kind == ASTG_PLACE)
        astg_index_remove_place(graph, vertex);
    FREE(vertex->name);

    /* unlink from the vertex list */
    if (vertex->prev)
        vertex->prev->next = vertex->next;
    else
        graph->first_vertex = vertex->next;
    if (vertex->next)
        vertex->next->prev = vertex->prev;
    else
        graph->last_vertex = vertex->prev;
    graph->n_vertex--;
    graph->change_count++;
    FREE(vertex->alpha_name);
    util_pool_free(&astg_vertex_pool, vertex);
}

int astg_v_type(astg_vertex_t* vertex) { return vertex->kind; }

int astg_trans_type(astg_vertex_t* trans) { return trans->trans_type; }

astg_signal_t* astg_trans_sig(astg_vertex_t* trans) { return trans->signal; }

char* astg_trans_alpha_name(astg_vertex_t* trans) { return trans->alpha_name; }

int astg_out_degree(astg_vertex_t* vertex) {
    int degree = 0;
    for (astg_edge_t* edge = vertex->out_arcs; edge; edge = edge->next_out)
        degree++;
    return degree;
}

int astg_in_degree(astg_vertex_t* vertex) {
    int degree = 0;
    for (astg_edge_t* edge = vertex->in_arcs; edge; edge = edge->next_in)
        degree++;
    return degree;
}

int astg_degree(astg_vertex_t* vertex) { return astg_in_degree(vertex) + astg_out_degree(vertex); }

// True for a place that is not explicit and has exactly one arc in and one arc out; a place with
// no input, or with two outputs, fails.
int astg_boring_place(astg_vertex_t* vertex) {
    return vertex->kind == ASTG_PLACE && !vertex->is_explicit && vertex->in_arcs &&
           !vertex->in_arcs->next_in && vertex->out_arcs && !vertex->out_arcs->next_out;
}

void astg_set_v_locn(astg_vertex_t* vertex, float x, float y) {
    vertex->x = x;
    vertex->y = y;
}

void astg_get_v_locn(astg_vertex_t* vertex, float* x, float* y) {
    *x = vertex->x;
    *y = vertex->y;
}

namespace {

// Changes one flag and leaves the others in mark_flags alone, so useful, highlighted and selected
// are independent of each other.
void set_mark(astg_vertex_t* vertex, int bit, int value) {
    if (value)
        vertex->mark_flags |= bit;
    else
        vertex->mark_flags &= ~bit;
}

} // namespace

// astg_reset_state_graph clears this flag on every vertex and astg_check_new_state sets it, so it
// gathers over a whole exploration.
void astg_set_useful(astg_vertex_t* vertex, int value) { set_mark(vertex, ASTG_USEFUL, value); }

int astg_get_useful(astg_vertex_t* vertex) { return (vertex->mark_flags & ASTG_USEFUL) != 0; }

void astg_set_hilite(astg_vertex_t* vertex, int value) { set_mark(vertex, ASTG_HILITE, value); }

int astg_get_hilite(astg_vertex_t* vertex) { return (vertex->mark_flags & ASTG_HILITE) != 0; }

void astg_sel_vertex(astg_vertex_t* vertex, int value) { set_mark(vertex, ASTG_SELECTED, value); }

int astg_get_selected(astg_vertex_t* vertex) { return (vertex->mark_flags & ASTG_SELECTED) != 0; }
