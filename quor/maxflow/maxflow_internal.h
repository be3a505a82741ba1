// Shared internals of the maxflow package: the steps of a max-flow run, the
// result checks, small helpers, the package state and the commands.
#pragma once

#include "maxflow/maxflow.h"

namespace maxflow_internal {

/* small helpers */
// n zeroed elements of `size` bytes.
void* MF_calloc(int n, int size);
// The decimal text of n in s (room for 12 characters).
void mf_itoa(int n, char* s);
void mf_reverse(char* s);
// Releases a node's edge arrays, names and record (not its edges).
void mf_free_node(mf_node_t* node);
// Drops the in-edge array of a node whose in-edges changed; the next run
// rebuilds it.
void forget_in_edges(mf_node_t* node);
// The name a cut edge shows for a node: a fictitious node's original name.
const char* mf_shown_name(const mf_node_t* node);
// Flushes quorout, writes the formatted text on quorerr (standard error
// without one) and aborts.
[[noreturn]] void mf_abort(const char* format, ...);

// Whether maxflow marked the edge as an edge of the minimum cut.
inline bool mf_is_cut_edge(const mf_edge_t* edge) { return (edge->flags & 1) != 0; }
// Calls visit(node, edge) for every out-edge of every node, in node and
// out-edge order.
template <typename Visit> void mf_foreach_edge(mf_graph_t* graph, Visit visit) {
    for (int k = 0; k < graph->n_nodes; k++) {
        mf_node_t* node = graph->nodes[k];
        for (int i = 0; i < node->out_degree; i++)
            visit(node, node->out_edges[i]);
    }
}

/* the steps of a run */
// Splits every cycle through fictitious nodes until none is left.
void fix_loop(mf_graph_t* graph);
// Splits the back edge u -> v.
void break_loop(mf_graph_t* graph, mf_node_t* u, mf_node_t* v);
// Checks the terminals, repairs loops, rebuilds the in-edge arrays and
// clears flows, cut marks and search flags.
void maxflow_init(mf_graph_t* graph);
// One breadth-first search from the source and, when it reaches the sink,
// the augmentation along the path found; 1 when the flow grew.
int augmentation(mf_graph_t* graph);
// Marks the edges from labelled to unlabelled nodes as cut edges.
void construct_cutset(mf_graph_t* graph);

/* checks; every failure is fatal */
void check(mf_graph_t* graph);
void min_cutset_check(mf_graph_t* graph);
// Clears the visited flag of every node.
void unmark_every_node(mf_graph_t* graph);
// 1 when the sink is reached from `start` over edges that are not cut
// edges, marking the nodes reached as visited.
int trace_path(mf_graph_t* graph, mf_node_t* start);

/* package state and commands */
extern int maxflow_debug;
// The cut edges of a graph after maxflow on quorout: a "From to flow" head,
// then a line per edge.
void print_cutset_table(mf_graph_t* graph);
int com_maxflow(network_t** network, int argc, char** argv);
int com_test_mf(network_t** network, int argc, char** argv);
int com__run_maxflow(network_t** network, int argc, char** argv);

} // namespace maxflow_internal
