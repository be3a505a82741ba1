// Text displays of a flow graph: its edges with capacities, its cut edges
// and its flows.
#include "maxflow/maxflow_internal.h"

using namespace maxflow_internal;

namespace {

// A role is null until a node takes it and again after mf_remove_node drops that node; the empty
// string keeps a null pointer away from %s.
const char* name_of(const mf_node_t* node) { return node ? node->name : ""; }

} // namespace

void mf_display_graph(FILE* stream, mf_graph_t* graph) {
    fprintf(stream, "Source:%-14s Sink:%-14s\n", name_of(graph->source), name_of(graph->sink));
    fprintf(stream, "%-14s %-14s %-14s\n", "From", "To", "Capacity");
    mf_foreach_edge(graph, [stream](mf_node_t* node, mf_edge_t* edge) {
        // Prints the node's own name, so after a run the nodes added by loop repair appear too, as
        // in a_fict1.
        fprintf(stream, "%-14s %-14s %-14d\n", node->name, edge->to->name, edge->capacity);
    });
}

void mf_display_cutset(FILE* stream, mf_graph_t* graph) {
    fprintf(stream, "Cutset Edges:\n");
    fprintf(stream, "-------------\n");
    fprintf(stream, "Input node     Output node    Flow\n");
    mf_foreach_edge(graph, [stream](mf_node_t* node, mf_edge_t* edge) {
        if (!mf_is_cut_edge(edge))
            return;
        fprintf(stream, "\n");
        // Capacity can stand under the Flow heading because a finished search leaves each cut edge
        // full: one of capacity 5 carries 5.
        fprintf(stream, "%-14s %-14s %-14d\n", node->name, edge->to->name, edge->capacity);
    });
}

void mf_display_flow(FILE* stream, mf_graph_t* graph) {
    fprintf(stream, "\n\n");
    fprintf(stream, "debugging output flow...\n");
    mf_foreach_edge(graph, [stream](mf_node_t* node, mf_edge_t* edge) {
        fprintf(stream, "\n");
        fprintf(stream, "%-9s %-9s %-9d\n", node->name, edge->to->name, edge->flow);
    });
}
