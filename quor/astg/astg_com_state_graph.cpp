// The commands astg_print_stat and astg_print_sg: the statistics and the
// listing of the current graph's state graph.
#include <cstdio>

#include "astg/astg_internal.h"
#include "quor.h"

// Reports the state graph that the token flow builds for the current graph. The listing runs the
// flow first and walks the states only if it returned 0, printing each code with its enabled
// changes. The statistics need an initial state before they run the flow, and put question marks
// for what could not be found.
void print_state_graph(astg_graph_t* graph) {
    if (!graph || astg_token_flow(graph, 1) != 0)
        return;
    fprintf(quorout, "STATE GRAPH\n");
    astg_generator gen;
    astg_state_t* state;
    astg_foreach_state(graph, gen, state) {
        astg_scode code = astg_state_code(state);
        print_state(graph, code);
        print_enabled(graph, code, astg_state_enabled(state));
    }
    fprintf(quorout, "\n");
}

int com_astg_print_sg(network_t** network, int argc, char** argv) {
    print_state_graph(astg_current(*network));
    return 0;
}

int com_astg_print_stat(network_t** network, int argc, char** argv) {
    astg_graph_t* graph = astg_current(*network);
    if (!graph)
        return 1;
    fprintf(quorout, "File Name = %s\n", graph->file_name ? graph->file_name : "");
    // Inputs are derived as the rest: 5 signals with 3 noninput ones print I = 2/O = 3.
    fprintf(quorout, "Total Number of Signals = %d (I = %d/O = %d)\n", graph->n_signal,
            graph->n_signal - graph->n_noninput, graph->n_noninput);

    /* the initial state and the changes enabled in it */
    astg_scode code;
    if (astg_initial_state(graph, &code) != 0) {
        fprintf(quorout, "Initial State = ?? (can't find live, safe initial marking\n");
        fprintf(quorout, "Total Number of States = ??\n");
        return 1;
    }
    fprintf(quorout, "Initial State = ");
    print_state(graph, code);
    // The lookup can give null; the enabled set is then printed as 0.
    astg_state_t* initial = astg_find_state(graph, code, 0);
    print_enabled(graph, code, initial ? astg_state_enabled(initial) : 0);

    // The states are counted only after a flow that returned 0; otherwise the total stays unknown
    // and the command returns 1.
    if (astg_token_flow(graph, 0) == 0) {
        fprintf(quorout, "Total Number of States = %d\n", astg_state_count(graph));
        return 0;
    }
    fprintf(quorout, "Total Number of States = ?? (csc violation)\n");
    return 1;
}
