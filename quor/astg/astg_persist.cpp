// Opposite transitions (the next transition of a signal along a cycle) and
// the persistency of a transition towards the transitions it enables, made
// good by ordering constraints.
#include <cstdio>
#include <deque>
#include <vector>

#include "astg/astg_internal.h"

namespace {

// The transitions of the cycle being reported, in path order.
std::vector<astg_vertex_t*> cycle_transitions(astg_graph_t* graph) {
    std::vector<astg_vertex_t*> result;
    astg_generator gen;
    astg_vertex_t* v;
    astg_foreach_path_vertex(graph, gen, v) if (v->kind == ASTG_TRANS && v->signal)
        result.push_back(v);
    return result;
}

// The transitions of the component as a work list: those with more than
// one outgoing arc, each put in front of the others.
std::deque<astg_vertex_t*> branching_transitions(array_t* component) {
    std::deque<astg_vertex_t*> work;
    for (int i = 0; i < array_length(component); i++) {
        astg_vertex_t* v = array_item(astg_vertex_t*, component, i);
        if (v->kind == ASTG_TRANS && astg_out_degree(v) > 1)
            work.push_front(v);
    }
    return work;
}

struct persistency_probe {
    astg_vertex_t* u;
    astg_vertex_t* o;
};

// The constraints that make the component (the subset) persistent; with
// `add` clear the offenders are only selected. -1 when a transition has no
// opposite.
int persist_component(astg_graph_t* graph, array_t* component, int add) {
    if (astg_set_opp(graph, 1) != 0)
        return -1;
    std::deque<astg_vertex_t*> work = branching_transitions(component);
    int count = 0;
    while (!work.empty()) {
        astg_vertex_t* t = work.front();
        work.pop_front();
        for (astg_edge_t* out = t->out_arcs; out; out = out->next_out) {
            astg_vertex_t* place = out->head;
            if (!place->out_arcs)
                continue;
            persistency_probe probe{place->out_arcs->head, t->opposite};
            if (astg_simple_cycles(graph, nullptr, find_per, &probe, 1) != 0)
                continue;

            /* no cycle holds both: u may be disabled before t's opposite */
            if (astg_debug_flag > 0)
                printf("  %s -> %s non-persistent transition\n", astg_trans_name(t),
                       astg_trans_name(probe.u));
            astg_sel_vertex(t, 1);
            if (!add)
                continue;
            astg_vertex_t* trigger = probe.o ? astg_noninput_trigger(probe.o) : nullptr;
            if (trigger) {
                astg_add_constraint(probe.u, trigger, 0);
                count++;
                work.push_front(probe.u);
            } else {
                printf("Error: cannot make %s -> ", astg_trans_name(t));
                printf("%s persistent\n", astg_trans_name(probe.u));
                printf("because no noninput transition enables %s.\n",
                       probe.o ? astg_trans_name(probe.o) : "(none)");
            }
        }
    }
    return count;
}

} // namespace

int astg_set_opp(astg_graph_t* graph, int subset) {
    /* count the signals' transitions (of the subset) */
    for (astg_signal_t* s = graph->first_signal; s; s = s->next)
        s->trans_count = s->seen_count = 0;
    std::vector<astg_vertex_t*> considered;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        if (v->kind != ASTG_TRANS || !v->signal || (subset && !astg_has_mark(v, ASTG_SUBSET)))
            continue;
        v->signal->trans_count++;
        v->opposite = nullptr;
        considered.push_back(v);
    }

    /* link along every simple cycle, then report what got no link */
    astg_simple_cycles(graph, nullptr, find_opp, nullptr, subset);
    int result = 0;
    for (astg_vertex_t* t : considered)
        if (!t->opposite) {
            printf("No opposite found for %s.\n", astg_trans_name(t));
            result = -1;
        }
    return result;
}

int find_opp(astg_graph_t* graph, void*) {
    std::vector<astg_vertex_t*> transitions = cycle_transitions(graph);
    /* which signals have all their transitions on the cycle */
    for (astg_vertex_t* t : transitions) {
        astg_signal_t* s = t->signal;
        s->all_seen = 0;
        if (++s->seen_count == s->trans_count) {
            s->last_seen = t;
            s->all_seen = 1;
        }
    }
    /* each of them links to the next one of its signal */
    for (astg_vertex_t* t : transitions) {
        astg_signal_t* s = t->signal;
        s->seen_count = 0;
        if (s->all_seen) {
            s->last_seen->opposite = t;
            s->last_seen = t;
        }
    }
    return 0;
}

int find_per(astg_graph_t*, void* data) {
    persistency_probe* probe = (persistency_probe*)data;
    return probe->u && probe->o && astg_has_mark(probe->u, ASTG_ON_CYCLE) &&
                   astg_has_mark(probe->o, ASTG_ON_CYCLE)
               ? 1
               : 0;
}

int make_persistent(astg_graph_t* graph, int add) {
    int total = 0, result = 0;
    int pieces = astg_connected_comp(graph, nullptr, nullptr, 0);
    if (pieces != 1) {
        printf("error: %s is not connected (it has %d components).\n", graph->name, pieces);
        result = -1;
    } else {
        if (astg_debug_flag > 0)
            printf("checking each MGC for nonpersistent transitions\n");
        get_mg_comp(graph, 0);
        astg_sel_new(graph, "nonpersistent transitions", 0);
        array_t* family = graph->mg_components;
        for (int i = 0; family && i < array_length(family); i++) {
            /* the component is the subset */
            array_t* component = array_item(array_t*, family, i);
            for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
                astg_set_mark(v, ASTG_SUBSET, false);
            for (int j = 0; j < array_length(component); j++)
                astg_set_mark(array_item(astg_vertex_t*, component, j), ASTG_SUBSET, true);
            if (astg_debug_flag > 0)
                printf("MG component %d...\n", i + 1);
            result = persist_component(graph, component, add);
            if (result < 0)
                break;
            total += result;
        }
    }
    if (astg_debug_flag > 0)
        printf("added %d persistency constraints\n", total);
    return result;
}
