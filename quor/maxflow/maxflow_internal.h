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
int com_maxflow(network_t** network, int argc, char** argv);
int com_test_mf(network_t** network, int argc, char** argv);
int com__run_maxflow(network_t** network, int argc, char** argv);

} // namespace maxflow_internal
