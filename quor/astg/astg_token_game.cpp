// The token game: whether a transition is enabled (tokens on its input
// places and true guards), guards evaluated under a marking, and firing and
// reverse firing with the phase and capacity checks.
#include <cstdio>

#include "astg/astg_internal.h"
#include "node/node.h"

int astg_signal_level(const char* name, astg_graph_t* graph, astg_marking_t* marking) {
    astg_signal_t* signal = astg_find_named_signal(graph, name);
    int level = signal && (marking->code & signal->state_bit) != 0;
    if (astg_debug_flag > 1)
        printf("  sig %s level %d\n", name, level);
    return level;
}

int astg_sim_node(node_t* node, astg_level_fn level, astg_graph_t* graph, astg_marking_t* marking) {
    int value = 0;
    switch (node_function(node)) {
    case FUNC_PI:
        value = level(node_long_name(node), graph, marking);
        break;
    case FUNC_PO:
        value = astg_sim_node(node_get_fanin(node, 0), level, graph, marking);
        break;
    case FUNC_ZERO:
        value = 0;
        break;
    case FUNC_ONE:
        value = 1;
        break;
    default:
        /* the cubes from the last to the first: the first true one decides */
        for (int i = node_num_cube(node) - 1; i >= 0 && !value; i--) {
            set_t cube = node_get_cube(node, i);
            int all_true = 1;
            for (int j = 0; j < node_num_fanin(node) && all_true; j++) {
                int literal = node_get_literal(cube, j);
                if (literal == 2)
                    continue;
                int fanin = astg_sim_node(node_get_fanin(node, j), level, graph, marking);
                all_true = literal == fanin;
            }
            value = all_true;
        }
    }
    if (astg_debug_flag > 1)
        printf("sim %s = %d\n", node_long_name(node), value);
    return value;
}

int astg_disabled_count(astg_vertex_t* trans, astg_marking_t* marking) {
    int arcs = 0, letting = 0;
    for (astg_edge_t* in = trans->in_arcs; in; in = in->next_in) {
        arcs++;
        astg_vertex_t* place = in->tail;
        if (place->index != -1 && astg_ba_nget(marking->counts, place->index) == 0)
            continue;
        if (in->guard_text && in->guard_node &&
            !astg_sim_node(in->guard_node, astg_signal_level, trans->graph, marking))
            continue;
        letting++;
    }
    return arcs - letting;
}

namespace {

// The phase check of a rising or falling transition: a signal already at
// the level it changes to starts at the opposite level; a second such
// error of the signal is an inconsistent state assignment.
void check_phase(astg_marking_t* marking, astg_vertex_t* trans) {
    astg_graph_t* graph = trans->graph;
    astg_scode bit = trans->signal->state_bit;
    int level = ((marking->code ^ graph->phase_mask) & bit) != 0;
    if ((trans->trans_type == ASTG_POS_X) != (level == 1))
        return;
    if (graph->phase_mask & bit) {
        graph->flow_status = 6;
        astg_sel_new(graph, "Inconsistent state assignment", 0);
        if (astg_debug_flag > 0)
            printf("Phase error for %s.\n", astg_trans_name(trans));
        astg_sel_vertex(trans, 1);
    }
    graph->phase_mask |= bit;
}

} // namespace

astg_scode astg_fire(astg_marking_t* marking, astg_vertex_t* trans) {
    if (trans->trans_type == ASTG_POS_X || trans->trans_type == ASTG_NEG_X)
        check_phase(marking, trans);
    for (astg_edge_t* in = trans->in_arcs; in; in = in->next_in)
        astg_unmark(in->tail, marking);
    marking->code ^= trans->signal ? trans->signal->state_bit : 0;
    if (astg_debug_flag > 4)
        printf("fire %s = 0x%lX\n", astg_trans_name(trans), (unsigned long)marking->code);
    for (astg_edge_t* out = trans->out_arcs; out; out = out->next_out)
        astg_mark(out->head, marking);
    return marking->code;
}

astg_scode astg_unfire(astg_marking_t* marking, astg_vertex_t* trans) {
    for (astg_edge_t* out = trans->out_arcs; out; out = out->next_out)
        astg_unmark(out->head, marking);
    marking->code ^= trans->signal ? trans->signal->state_bit : 0;
    if (astg_debug_flag > 4)
        printf("unfire %s = 0x%lX\n", astg_trans_name(trans), (unsigned long)marking->code);
    for (astg_edge_t* in = trans->in_arcs; in; in = in->next_in)
        astg_mark(in->tail, marking);
    return marking->code;
}
