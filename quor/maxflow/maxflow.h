// Public interface of the maxflow package: capacitated directed graphs with
// named nodes, one source and one sink, their maximum flow and minimum cut,
// and minimum-weight node cuts of regions of a logic network.
#pragma once

#include <cstdio>

#include "array/array.h"
#include "st/st.h"

struct network_t;
struct mf_edge_t;

// Node flags.
constexpr short MF_LABELLED = 1; // labelled by the current search
constexpr short MF_VISITED = 2;  // visited by a depth-first walk
constexpr short MF_FICT = 4;     // fictitious node made by loop repair
constexpr short MF_ON_STACK = 8; // on the path of the depth-first walk

// Node types given to mf_read_node and mf_change_node_type.
constexpr int MF_SOURCE = 1;
constexpr int MF_SINK = 2;
constexpr int MF_ORDINARY = 0;
constexpr int MF_FICTITIOUS = -1;

// The capacity that counts as unlimited within a run: the source's label
// and the capacity of the edges that loop repair adds.
constexpr int MF_INFINITY = 100000000;

struct mf_node_t {
    char* name;            // owned copy
    mf_edge_t** in_edges;  // in_degree edges as of the last run, or null
    mf_edge_t** out_edges; // out_degree edges in creation order
    int label;             // residual capacity reaching the node in the current search
    mf_node_t* pred;       // previous node on the augmenting path
    mf_edge_t* pred_edge;  // edge the node was reached along
    mf_node_t* next;       // link of the search queue
    int in_degree;
    int out_degree;
    short direction; // 1: reached along pred_edge forwards, -1: backwards
    short flags;     // MF_LABELLED, MF_VISITED, MF_FICT, MF_ON_STACK
    int out_edges_size;
    int n_fict;      // back edges split at this node
    char* orig_name; // fictitious nodes: the name of the node they stand for
};

struct mf_edge_t {
    mf_node_t* from;
    mf_node_t* to;
    int capacity; // non-negative
    int flow;
    int flags; // 1: edge of the minimum cut
};

struct mf_graph_t {
    mf_node_t* source;      // null until declared
    mf_node_t* sink;        // null until declared
    mf_node_t** nodes;      // creation order; entries past n_nodes are null
    st_table_t* name_table; // node name (the node's own copy) -> node
    mf_node_t* queue_head;  // search queue of a run
    mf_node_t* queue_tail;
    int n_nodes;
    int nodes_size; // allocated length of nodes
};

// The cut edges of a graph after maxflow: names are the graph's own.
struct mf_cutset_t {
    mf_graph_t* graph;
    char** from_names;
    char** to_names;
    int* flows;
    int n_edges;
};

void init_maxflow();
void end_maxflow();

/* building and changing graphs; every misuse is fatal */
mf_graph_t* mf_alloc_graph();
void mf_read_node(mf_graph_t* graph, const char* name, int type);
mf_edge_t* mf_read_edge(mf_graph_t* graph, const char* from_name, const char* to_name,
                        int capacity);
// Sets the capacity of the first edge from -> to and answers 0; adds the
// edge and answers 1 when there is none.
int mf_reread_edge(mf_graph_t* graph, const char* from_name, const char* to_name, int capacity);
mf_node_t* mf_get_node(mf_graph_t* graph, const char* name);
// 1 makes the node the source, 2 the sink, 0 takes either role from it.
void mf_change_node_type(mf_graph_t* graph, mf_node_t* node, int type);
// Removes a node with its edges; 0 when there is no such node.
int mf_remove_node(mf_graph_t* graph, const char* name);
void mf_free_graph(mf_graph_t* graph);

/* maximum flow and its cut */
// Splits the cycles, computes a maximum flow, marks the minimum-cut edges
// and checks the result (and the cut's minimality when asked).
void maxflow(mf_graph_t* graph, int check_minimal);
// The cut edges in node and out-edge order; the three arrays are new and the
// caller's. A fictitious node shows the name of the node it stands for.
mf_cutset_t* mf_get_cutset(mf_graph_t* graph, array_t** from_names, array_t** to_names,
                           array_t** flows);
void mf_free_cutset(mf_cutset_t* cutset);
int mf_sizeof_cutset(mf_graph_t* graph);

/* displays */
void mf_display_graph(FILE* stream, mf_graph_t* graph);
void mf_display_cutset(FILE* stream, mf_graph_t* graph);
void mf_display_flow(FILE* stream, mf_graph_t* graph);

// Writes "%s in routine %s" on quorerr after a newline and aborts.
[[noreturn]] void mf_error(const char* message, const char* routine);

/* minimum-weight node cuts of network regions */
// The nodes of a minimum-weight cut of the region whose nodes `weights`
// maps to integer weights, in the order of the cut edges; the array is the
// caller's. `cutset` takes 1000000 as the unlimited capacity.
array_t* cutset(network_t* network, st_table_t* weights);
array_t* cutset_interface(network_t* network, st_table_t* weights, int infinity);
// The flow network of a region: every region node split into a "%s" and a
// "%s_dup" half joined by its weight, "maxflow_source" and "maxflow_sink".
// *name_table receives a new table from copies of the "%s" names of the
// internal region nodes to those nodes.
mf_graph_t* mf_create_flow_network(network_t* network, st_table_t* weights, int infinity,
                                   st_table_t** name_table);
// Table callback over weights: adds the two halves of a region node to the
// graph given as the argument; answers 0 (go on).
int speed_add_node_to_graph(char* node, char* weight, char* graph);
// The network nodes of the cut edges of a graph after maxflow.
array_t* mf_build_node_cutset(mf_graph_t* graph, st_table_t* name_table);
