// The commands _astg_smc and _astg_mgc: the state-machine and marked-graph
// components of the current graph, shown one by one or by what they leave
// uncovered.
#include <cstdio>
#include <cstdlib>

#include "astg/astg_internal.h"
#include "util/util.h"

// Finds the state-machine or marked-graph components of the current graph and shows the ones asked
// for by number. Both commands share show_components, which runs the search, reads the resulting
// family from the graph and passes each chosen component to select_comp. That marks the
// component's vertices with ASTG_SUBSET, and the marks confine the strong component check that
// follows. A component that is not in one piece is printed piece by piece through the callback.
int astg_print_component_pieces(array_t* piece, int number, void* data) {
    printf("\n %d)", number);
    for (int i = array_length(piece) - 1; i >= 0; i--) {
        astg_vertex_t* v = array_item(astg_vertex_t*, piece, i);
        printf(" %s", v->kind == ASTG_TRANS ? astg_trans_name(v) : astg_place_name(v));
    }
    printf("\n");
    return 0;
}

void select_comp(astg_graph_t* graph, array_t* component, const char* word, int k) {
    // The buffer is static, so the text outlives this call, but the next call overwrites it.
    static char message[90];
    snprintf(message, sizeof message, "%s component %d", word, k);
    astg_sel_new(graph, message, 0);

    /* the component is the subset, and selected */
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        v->walk_flags &= ~ASTG_SUBSET;
    // The marks were cleared on all vertices first; otherwise those of a component shown earlier
    // would be counted in the check below.
    for (int i = array_length(component) - 1; i >= 0; i--) {
        astg_vertex_t* v = array_item(astg_vertex_t*, component, i);
        v->walk_flags |= ASTG_SUBSET;
        astg_sel_vertex(v, 1);
    }
    astg_sel_show(graph);

    // The last argument of 1 keeps the ASTG_SUBSET marks as set here instead of marking every
    // vertex. This call only counts; the second one collects the pieces, numbered from 0.
    int pieces = astg_strong_comp(graph, nullptr, nullptr, 1);
    if (pieces != 1) {
        printf("warning: this %s component has %d strongly connected components.\n", word, pieces);
        astg_strong_comp(graph, astg_print_component_pieces, nullptr, 1);
    }
}

namespace {

// _astg_smc (sm set) and _astg_mgc.
int show_components(network_t** network, int argc, char** argv, bool sm) {
    static const char* const sm_usage[] = {
        "usage: %s [<n1> ...]",
        "    find state machine (SM) components.  If no arguments are given",
        "    then any vertices which are not covered by the SM compoents",
        "    are printed, otherwise the components with the given numbers are",
        "    printed.",
        nullptr};
    static const char* const mg_usage[] = {
        "usage: %s [<n1> ...]",
        "    find marked graph (MG) components.  If no arguments are given",
        "    then any vertices which are not covered by the MG compoents",
        "    are printed, otherwise the components with the given numbers are",
        "    printed.",
        nullptr};
    const char* word = sm ? "SM" : "MG";
    util_getopt_reset();
    astg_graph_t* graph = astg_current(*network);
    // The option string is empty, so any flag leads to the usage text.
    if (util_getopt(argc, argv, "") != -1 || !graph) {
        astg_usage(sm ? sm_usage : mg_usage, argv[0]);
        return 1;
    }

    // The family pointer can be null on a graph, as com_astg_current allows for, so it is read
    // only after the search has run.
    int result = sm ? get_sm_comp(graph, 1) : get_mg_comp(graph, 1);
    array_t* family = sm ? graph->sm_components : graph->mg_components;
    int count = array_length(family);
    if (astg_debug_flag > 0)
        printf(sm ? "%d state machine (SM) components.\n" : "%d marked graph (MG) components.\n",
               count);
    for (int i = util_optind; i < argc; i++) {
        int k = (int)strtol(argv[i], nullptr, 10);
        // Operands count from 1: with 3 components, 3 picks index 2, while 0 and 4 get the message
        // and the loop goes on.
        if (k < 1 || k > count)
            printf("There are only %d %s components.\n", count, word);
        else
            select_comp(graph, array_item(array_t*, family, k - 1), word, k);
    }
    if (util_optind == argc && result == 10)
        astg_sel_show(graph);
    return 0;
}

} // namespace

int com_astg_smc(network_t** network, int argc, char** argv) {
    return show_components(network, argc, argv, true);
}

int com_astg_mgc(network_t** network, int argc, char** argv) {
    return show_components(network, argc, argv, false);
}
