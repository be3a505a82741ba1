// The token flow: every marking reachable from the initial one explored
// into the state table, with the verdicts on state coding, unfired
// transitions and places that never constrain anything.
#include <cstdio>
#include <vector>

#include "astg/astg_internal.h"

void flow_state(astg_flow_t* flow, astg_scode code) {
    /* a frame per new marking: its enabled transitions, fired from the last
       to the first and reverse-fired when their exploration ends */
    struct frame {
        array_t* enabled;
        int next;
        astg_vertex_t* firing;
    };
    if (astg_flow_incremental(flow, code))
        return;
    std::vector<frame> stack;
    array_t* first = astg_check_new_state(flow, code);
    if (!first)
        return;
    stack.push_back({first, array_length(first) - 1, nullptr});
    while (!stack.empty()) {
        frame& top = stack.back();
        if (top.next < 0 || flow->stop) {
            array_free(top.enabled);
            stack.pop_back();
            if (!stack.empty())
                astg_unfire(flow->marking, stack.back().firing);
            continue;
        }
        astg_vertex_t* trans = array_item(astg_vertex_t*, top.enabled, top.next--);
        top.firing = trans;
        array_t* enabled = astg_check_new_state(flow, astg_fire(flow->marking, trans));
        if (enabled && !flow->stop) {
            stack.push_back({enabled, array_length(enabled) - 1, nullptr});
            continue;
        }
        if (enabled)
            array_free(enabled);
        astg_unfire(flow->marking, trans);
    }
}

namespace {

// Status 4 when two markings of one code enable different non-input
// signals; each such state reported when verbose.
void check_state_assignment(astg_graph_t* graph, int verbose) {
    astg_scode noninput = 0;
    for (astg_vertex_t* t = graph->first_vertex; t; t = t->next)
        if (t->kind == ASTG_TRANS && t->signal && astg_is_noninput(t->signal))
            noninput |= t->signal->state_bit;

    astg_generator gen;
    astg_state_t* state;
    astg_foreach_state(graph, gen, state) {
        astg_scode all = noninput, any = 0;
        astg_generator markings;
        astg_marking_t* marking;
        astg_foreach_marking(state, markings, marking) {
            if (marking->dummy_enabled)
                continue;
            all &= marking->enabled;
            any |= marking->enabled;
        }
        if (all == (any & noninput))
            continue;
        graph->flow_status = 4;
        if (!verbose)
            continue;
        printf("\nerror: state assignment problem for state");
        astg_print_state(graph, astg_state_code(state));
        int k = 0;
        astg_foreach_marking(state, markings, marking) astg_print_marking(++k, graph, marking);
    }
}

// Selects the vertices whose useful bit stayed clear; 1 when there is one.
int select_useless(astg_graph_t* graph, const char* message, int kind) {
    astg_sel_new(graph, message, 0);
    int found = 0;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == kind && !astg_get_useful(v)) {
            astg_sel_vertex(v, 1);
            found = 1;
        }
    return found;
}

} // namespace

int astg_token_flow(astg_graph_t* graph, int verbose) {
    int redo = astg_reset_state_graph(graph);
    if (graph->too_many_state_bits) {
        printf("error: %s has %d state signals; at most 32 are supported\n", graph->name,
               graph->n_state_bits);
        graph->flow_status = 9;
        return 9;
    }
    astg_sel_clear(graph);

    /* explore from the initial marking */
    if (redo) {
        astg_flow_t flow{0, 0, graph, astg_initial_marking(graph)};
        flow_state(&flow, 0);
        astg_delete_marking(flow.marking);
    }

    /* the verdicts */
    if (graph->flow_status == 0)
        check_state_assignment(graph, verbose);
    if (graph->flow_status == 0 && select_useless(graph, "unfired transitions", ASTG_TRANS))
        graph->flow_status = 2;
    if (graph->flow_status == 0)
        select_useless(graph, "redundant places", ASTG_PLACE);
    if (verbose)
        astg_sel_show(graph);
    if (astg_debug_flag > 1)
        printf("flow: redo=%d, status=%d\n", redo, graph->flow_status);
    return graph->flow_status;
}
