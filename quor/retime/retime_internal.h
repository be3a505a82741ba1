// Helpers shared inside the retime package: the command handlers, the
// searches of the graph construction and the names of vertices in listings.
#pragma once

#include "retime/retime.h"

// The commands.
int com_retime(network_t** network, int argc, char** argv);
int com__check_tr(network_t** network, int argc, char** argv);
int com__print_stats(network_t** network, int argc, char** argv);

// The equation of the flip-flop gate in the library.
constexpr const char* RETIME_DFF_EQUATION = "f=a;";

// The name of a vertex's node in listings ("REG_SHAR_NODE" for the
// register-sharing vertices); valid until the next call.
const char* re_vertex_name(re_node_t* vertex);

// The flip-flop gate of the current library for the latch type, or null.
lib_gate_t* retime_flip_flop(int latch_type);
// 1 when the node is internal, bound to the flip-flop and its first fanout
// is a latch end: the gate in front of a latch in a mapped network.
int retime_is_flip_flop_node(node_t* node, lib_gate_t* flip_flop);

// The given time of a terminal node relative to its synchronising clock
// edge, or RETIME_NOT_SET.
double retime_get_user_constraint(node_t* node);

// Creates the edges reachable from the nodes of `start` (a work list that
// grows while it is processed): every path through latches from a node to
// the next combinational node becomes one edge with the latches it
// crossed, which leave `latch_table`.
void retime_add_bfs_nodes(re_graph_t* graph, array_t* start, st_table_t* latch_table,
                          st_table_t* node_table, lib_gate_t* flip_flop);
// A step of the walk over the remaining latches: appends the internal
// fanouts of the latch's output node that `listed` does not hold yet to
// `list` (both in the pair behind `arg`); 0.
struct re_listing_t {
    array_t* list;
    st_table_t* listed;
};
int re_table_to_array(char* latch, char* value, char* arg);

// "Latches with unknown synchronization type assumed ... triggered" when
// some latch had no type and the others agree on one.
void retime_report_unknown_type(int unknown_type, int latch_type);

// The arrival time of every vertex over the register-free edges (by id),
// the vertices without fanins at their given times or 0; valid has one
// flag per vertex.
void re_arrival_times(re_graph_t* graph, int* valid, double* arrival);
