// Checks of a max-flow result: capacities respected, cut edges saturated,
// flow conserved, every path from the source to the sink cut, and (on
// request) no cut edge superfluous. A failure is an internal error that
// stops the process.
#include "maxflow/maxflow_internal.h"
#include "util/util.h"

using namespace maxflow_internal;

namespace {

void check_edges(mf_graph_t* graph) {
    mf_foreach_edge(graph, [](mf_node_t*, mf_edge_t* edge) {
        if (edge->flow > edge->capacity)
            mf_abort("\nInternal Error: flow is larger than the capacity!\n"
                     "edge: input node = %s; output node = %s\n",
                     edge->from->name, edge->to->name);
        if (mf_is_cut_edge(edge) && edge->flow != edge->capacity)
            mf_abort("\nInternal Error: flow in cutset edge is not equal to capacity!\n"
                     "edge: input node = %s; output node = %s\n",
                     edge->from->name, edge->to->name);
    });
}

void check_conservation(mf_graph_t* graph) {
    for (int k = 0; k < graph->n_nodes; k++) {
        mf_node_t* node = graph->nodes[k];
        if (node == graph->source || node == graph->sink)
            continue;
        long long in_flow = 0, out_flow = 0;
        for (int i = 0; i < node->in_degree; i++)
            in_flow += node->in_edges[i]->flow;
        for (int i = 0; i < node->out_degree; i++)
            out_flow += node->out_edges[i]->flow;
        if (in_flow != out_flow)
            mf_abort("\nInternal Error: Violation of conservation of flow!\nnode: %s\n",
                     node->name);
    }
}

} // namespace

namespace maxflow_internal {

void unmark_every_node(mf_graph_t* graph) {
    for (int k = 0; k < graph->n_nodes; k++)
        graph->nodes[k]->flags &= ~MF_VISITED;
}

int trace_path(mf_graph_t* graph, mf_node_t* start) {
    /* every node enters the stack once, marked when it enters */
    mf_node_t** stack = ALLOC(mf_node_t*, graph->n_nodes);
    int depth = 0;
    start->flags |= MF_VISITED;
    stack[depth++] = start;
    int reached = 0;
    while (depth > 0 && !reached) {
        mf_node_t* node = stack[--depth];
        if (node == graph->sink) {
            reached = 1;
            break;
        }
        for (int i = 0; i < node->out_degree; i++) {
            mf_edge_t* edge = node->out_edges[i];
            if (!mf_is_cut_edge(edge) && !(edge->to->flags & MF_VISITED)) {
                edge->to->flags |= MF_VISITED;
                stack[depth++] = edge->to;
            }
        }
    }
    MMfree(stack);
    return reached;
}

void check(mf_graph_t* graph) {
    check_edges(graph);
    check_conservation(graph);
    unmark_every_node(graph);
    if (graph->source == graph->sink || trace_path(graph, graph->source))
        mf_abort("\nInternal Error: Cutset unable to cut all the paths from source to sink!\n");
}

void min_cutset_check(mf_graph_t* graph) {
    mf_foreach_edge(graph, [graph](mf_node_t*, mf_edge_t* edge) {
        if (!mf_is_cut_edge(edge))
            return;

        /* without this edge in the cut the sink must be reachable */
        unmark_every_node(graph);
        edge->flags &= ~1;
        mf_node_t* source = graph->source;
        if (source->out_degree == 0 || (source->flags & MF_VISITED) || !trace_path(graph, source))
            mf_abort("\nInternal Error: Cutset is not minimum!\n");
        edge->flags |= 1;
    });
}

} // namespace maxflow_internal
