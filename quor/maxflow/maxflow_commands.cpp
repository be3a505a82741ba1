// The commands _maxflow (debugging output of network cuts on or off) and
// _test_mf (a fixed graph, its cut, and the cut after changing the graph).
#include <initializer_list>

#include "maxflow/maxflow_internal.h"
#include "quor.h"

using namespace maxflow_internal;

namespace {

// "%s -> %s : Cap = %d, flow = %d" per cut edge.
void print_cut_edges(mf_graph_t* graph) {
    mf_foreach_edge(graph, [](mf_node_t* node, mf_edge_t* edge) {
        if (mf_is_cut_edge(edge))
            fprintf(quorout, "%s -> %s : Cap = %d, flow = %d\n", mf_shown_name(node),
                    mf_shown_name(edge->to), edge->capacity, edge->flow);
    });
}

mf_graph_t* fixed_graph() {
    mf_graph_t* graph = mf_alloc_graph();
    mf_read_node(graph, "mf_source", MF_SOURCE);
    mf_read_node(graph, "mf_sink", MF_SINK);
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g"})
        mf_read_node(graph, name, MF_ORDINARY);
    struct {
        const char* from;
        const char* to;
        int capacity;
    } const edges[] = {{"mf_source", "a", 2}, {"mf_source", "b", 2}, {"a", "c", 3},
                       {"b", "c", 1},         {"b", "d", 2},         {"c", "f", 4},
                       {"d", "e", 1},         {"e", "mf_sink", 2},   {"f", "e", 2},
                       {"f", "g", 3},         {"g", "mf_sink", 1}};
    for (const auto& edge : edges)
        mf_read_edge(graph, edge.from, edge.to, edge.capacity);
    return graph;
}

} // namespace

namespace maxflow_internal {

int maxflow_debug = 0;

void print_cutset_table(mf_graph_t* graph) {
    array_t *from_names, *to_names, *flows;
    mf_cutset_t* cut = mf_get_cutset(graph, &from_names, &to_names, &flows);
    fprintf(quorout, "    From       to       flow\n");
    for (int i = 0; i < cut->n_edges; i++)
        fprintf(quorout, " %-10s%-10s  %3d\n", array_item(char*, from_names, i),
                array_item(char*, to_names, i), array_item(int, flows, i));
    array_free(from_names);
    array_free(to_names);
    array_free(flows);
    mf_free_cutset(cut);
}

int com_maxflow(network_t** network, int argc, char** argv) {
    maxflow_debug = !maxflow_debug;
    return 0;
}

int com_test_mf(network_t** network, int argc, char** argv) {
    /* the fixed graph and its cut */
    mf_graph_t* graph = fixed_graph();
    mf_display_graph(quorout, graph);
    maxflow(graph, 0);
    print_cutset_table(graph);
    fprintf(quorout, "Cutset has %d arcs\n", mf_sizeof_cutset(graph));
    print_cut_edges(graph);

    /* without d, more room into the sink, a as the source */
    mf_remove_node(graph, "d");
    mf_reread_edge(graph, "g", "mf_sink", 3);
    mf_change_node_type(graph, mf_get_node(graph, "mf_source"), MF_ORDINARY);
    mf_change_node_type(graph, mf_get_node(graph, "a"), MF_SOURCE);
    fprintf(quorout, "After modfication \n");
    mf_display_graph(quorout, graph);
    maxflow(graph, 0);
    print_cut_edges(graph);

    mf_free_graph(graph);
    return 0;
}

} // namespace maxflow_internal
