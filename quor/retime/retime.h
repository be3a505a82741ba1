// Public interface of the retime package: the retiming graph of a
// synchronous network, its translation from and back to a network, the
// period of a graph, and the dense simplex solver that the package shares
// with the asynchronous synthesis.
#pragma once

#include <cstdio>

#include "array/array.h"
#include "st/st.h"

struct latch_t;
struct lib_gate_t;
struct network_t;
struct node_t;

void init_retime();
void end_retime();

// Verbosity of the retiming package: above 20 register data and arrival
// times, above 40 legalisation and constraint failures, above 60 the graph
// check and dump; any non-zero value lists the vertices that are moved.
extern int retime_debug;

/* ------------------------------------------------------------------------ */
/* The retiming graph                                                        */
/* ------------------------------------------------------------------------ */

// Vertex kinds. RE_IGNORE marks the register-sharing vertices of the
// minimum-register retiming, which every other routine skips.
enum re_node_type_t { RE_PRIMARY_INPUT = 0, RE_PRIMARY_OUTPUT = 1, RE_INTERNAL = 2, RE_IGNORE = 3 };

// A terminal time that was not given; values above RETIME_NOT_SET / 2
// count as given.
constexpr double RETIME_NOT_SET = -100000.0;
constexpr double RETIME_GIVEN_LIMIT = -50000.0;
// The weight query answers for a vertex without counting edges.
constexpr int RETIME_NO_EDGE_WEIGHT = 10000;

struct re_edge_t;

// One vertex: a primary input, a primary output or a combinational node.
struct re_node_t {
    int id;                      // position in the graph's nodes
    int type;                    // a re_node_type_t
    int lp_index;                // variable of the minimum-register program
    node_t* node;                // the network node (not owned); null for RE_IGNORE
    array_t* fanins;             // re_edge_t* ending here, in creation order
    array_t* fanouts;            // re_edge_t* starting here, in creation order
    long long scaled_delay;      // delay x 1000 rounded up; -1 until computed
    double area;                 // gate area or literal count; 0 for terminals
    double delay;                // delay through the node; 0 for terminals
    double constraint;           // arrival of an input, required time of an output
    long long scaled_constraint; // constraint x 1000 rounded up; 0 until computed
};

// One connection: `weight` registers from `from` to input `fanin_index` of `to`.
// (The fields are ordered so that the record fills one cache line.)
struct re_edge_t {
    int id; // position in the graph's edges
    int fanin_index;
    int weight;
    int num_initial_values; // entries of initial_values
    re_node_t* from;
    re_node_t* to;
    double cost;         // cost of one register on the edge
    double breadth;      // the share of the cost when registers are shared
    latch_t** latches;   // the network's latches on the edge, the source's first, or null
    int* initial_values; // 0, 1, 2 don't care, 3 unknown; the source's first, or null
};

struct re_graph_t {
    array_t* nodes;           // re_node_t*, owned; a vertex's id is its position
    array_t* edges;           // re_edge_t*, owned; an edge's id is its position
    array_t* primary_inputs;  // the RE_PRIMARY_INPUT vertices in creation order
    array_t* primary_outputs; // the RE_PRIMARY_OUTPUT vertices in creation order
    int latch_type;           // synchronisation of the clocked latches (2 or 3), 6 unknown
    char* clock_name;         // long name of the clocking signal, owned, or null
    // Blocks holding vertices and edges made together by the construction,
    // owned, or null.
    struct re_graph_storage_t* storage;
};

// An edge counts when neither end is a register-sharing vertex; every query,
// lag operation, check and copy below skips the edges that do not count.
inline int re_ignore_edge(re_edge_t* edge) {
    return edge->from->type == RE_IGNORE || edge->to->type == RE_IGNORE;
}

re_graph_t* re_graph_alloc();
// Releases the graph with its vertices, edges and their arrays.
void re_graph_free(re_graph_t* graph);
// A copy without the register-sharing vertices and the edges that do not
// count, ids renumbered densely.
re_graph_t* re_graph_dup(re_graph_t* graph);

// A vertex of no graph: empty edge arrays, no scaled values; the caller
// fills the rest.
re_node_t* retime_alloc_node();
// A copy of the vertex's node, type, area, delay and constraint (no edges).
re_node_t* re_node_dup(re_node_t* vertex);
// A new edge appended to the graph and to both vertices' arrays.
re_edge_t* re_create_edge(re_graph_t* graph, re_node_t* from, re_node_t* to, int fanin_index,
                          int weight, double cost);
// The edge between the vertices of two network nodes (found through
// `node_table`, node -> vertex id): an equal edge of the source is handed
// out again, otherwise a new one is made. Null when a node has no vertex.
re_edge_t* re_graph_add_edge(re_graph_t* graph, node_t* from, node_t* to, int weight, double cost,
                             int fanin_index, st_table_t* node_table);
// A copy of the edge's index, weight, cost and arrays (no ends, no id).
re_edge_t* re_edge_dup(re_edge_t* edge);

// Element i, or null when i is not below the count.
re_node_t* re_get_node(re_graph_t* graph, int i);
re_edge_t* re_get_edge(re_graph_t* graph, int i);
re_node_t* re_get_primary_input(re_graph_t* graph, int i);
re_node_t* re_get_primary_output(re_graph_t* graph, int i);
re_edge_t* re_get_fanin(re_node_t* vertex, int i);
re_edge_t* re_get_fanout(re_node_t* vertex, int i);

// Moves `lag` registers from the vertex's fanout edges to its fanin edges,
// releasing the latch arrays of the edges it changes; nothing for lag 0.
void retime_single_node(re_node_t* vertex, int lag);
// The same for an internal vertex, latch arrays kept (0); any other vertex
// is left alone (1).
int re_retime_node(re_node_t* vertex, int lag);

// 1 when the graph is legal, else 0 with the reason in the error buffer.
int retime_check_graph(re_graph_t* graph);
// The inputs, the outputs and every other vertex with its edges and timing.
void retime_dump_graph(FILE* stream, re_graph_t* graph);
// Depth-first orders over the counting edges (new arrays of re_node_t*):
// from the outputs towards the inputs, every vertex after its sources, and
// from the inputs towards the outputs, every vertex after its sinks. A cycle
// without registers is fatal.
array_t* re_graph_dfs(re_graph_t* graph);
array_t* re_graph_dfs_from_input(re_graph_t* graph);

// Least and largest weight of the counting fanin or fanout edges (10000 and
// 0 when there is none).
int re_min_fanin_weight(re_node_t* vertex);
int re_min_fanout_weight(re_node_t* vertex);
int re_max_fanin_weight(re_node_t* vertex);
int re_max_fanout_weight(re_node_t* vertex);
// Registers without sharing, and with the registers on a vertex's fanout
// edges shared.
int re_sum_of_edge_weight(re_graph_t* graph);
int re_effective_sum_edge_weight(re_graph_t* graph);
// Area of the vertices, and that plus the shared registers' area.
double re_sum_node_area(re_graph_t* graph);
double re_total_area(re_graph_t* graph, double register_area);
// Whether a register can move across an internal vertex (either way,
// forward from its fanins, backward from its fanouts).
int re_node_retimable(re_node_t* vertex);
int re_node_forward_retimable(re_node_t* vertex);
int re_node_backward_retimable(re_node_t* vertex);

/* ------------------------------------------------------------------------ */
/* Network to graph                                                          */
/* ------------------------------------------------------------------------ */

// The graph of a network under the mapped (library gates) or the unmapped
// (unit-fanout) model; `flag` has no effect. Latches of several fanouts that
// no search reached get temporary buffer nodes named "<output> temp" in the
// network, which re_delete_temp_nodes removes. Null when the mapped model
// finds no flip-flop in the library (reported on quorerr).
re_graph_t* retime_network_to_graph(network_t* network, int flag, int mapped);
// Reads the latches: whether one has an unknown type, their common clocked
// type, and in the mapped model the flip-flop's delay and area. Clears
// *initial_state_flag when no latch has a known initial value. 0, or 1 with
// the reason in the error buffer.
int retime_get_clock_data(network_t* network, int mapped, int* unknown_type, int* initial_state_flag,
                          int* latch_type, double* register_delay, double* register_area);
// The flip-flop part of retime_get_clock_data: 0 (also for a network that is
// not mapped), or 1 with the reason in the error buffer.
int retime_get_dff_info(network_t* network, double* register_area, double* register_delay,
                        int latch_type);
// 1 when the network's latches can be retimed.
int retime_is_network_retimable(network_t* network);
// Creates the vertex of a network node and enters it in `node_table`.
void re_graph_add_node(re_graph_t* graph, node_t* node, int mapped, lib_gate_t* flip_flop,
                       st_table_t* node_table);
// The other end of the latch the node belongs to: directly, or, given a
// flip-flop gate, through an internal node bound to it whose first fanout is
// a latch end. Null otherwise.
node_t* retime_network_latch_end(node_t* node, lib_gate_t* flip_flop);
// The load a node drives, through any number of latches.
double retime_get_gate_load(node_t* node, lib_gate_t* flip_flop);
// The fanout count of a node, through any number of latches.
int retime_node_num_fanout(node_t* node);
// The worst pin-to-output delay of a gate at the load (-10000 without pins).
double retime_simulate_gate(lib_gate_t* gate, double load);

/* ------------------------------------------------------------------------ */
/* Graph to network                                                          */
/* ------------------------------------------------------------------------ */

// A new network built from the graph, registers shared where they agree;
// null with the reason in the error buffer.
network_t* retime_graph_to_network(re_graph_t* graph, int mapped);
// Makes input `position` of `fanins` read the end of a chain of `count`
// registers from `source` with the given initial values (the source's
// first), reusing registers already there.
void retime_add_latches_to_network(network_t* network, node_t* source, node_t** fanins, int position,
                                   int count, lib_gate_t* flip_flop, int* initial_values);
// Binds a node to a gate; for a gate with a feedback pin the node becomes
// the driver of a new latch read back at `feedback_position`.
void retime_lib_set_gate(node_t* node, lib_gate_t* gate, int feedback_position);
// Removes the temporary nodes ("<name> temp") of the graph construction.
void re_delete_temp_nodes(network_t* network);

/* ------------------------------------------------------------------------ */
/* Period                                                                    */
/* ------------------------------------------------------------------------ */

// The arrival time at a vertex over its register-free fanin edges,
// computing the sources that are not yet valid.
void re_evaluate_delay(re_node_t* vertex, int* valid, double* arrival);
// The clock period of the graph with the given delay through a register.
double re_cycle_delay(re_graph_t* graph, double register_delay);
// The largest delay of an internal vertex, -1.0 without one.
double retime_cycle_lower_bound(re_graph_t* graph);

/* ------------------------------------------------------------------------ */
/* Retiming                                                                  */
/* ------------------------------------------------------------------------ */

// The retiming routines: each changes the graph's weights by a lag per
// vertex (registers moved from its fanout edges to its fanin edges), stores
// the lags by vertex id and returns non-zero when the graph then has period
// at most c, register delay not included. `lags` has room for twice the
// vertices.
// Relaxation: every late vertex delayed by a register, pass after pass.
int retime_vemmo_routine(re_graph_t* graph, double c, int* lags);
// Difference constraints between integer and real values per vertex,
// solved by shortest paths; the graph is unchanged when they cannot hold.
int retime_lies_routine(re_graph_t* graph, double c, int* lags);
// The fewest registers (shared on a vertex's fanout edges) by linear
// programming; adds register-sharing vertices to the graph.
int retime_min_register(re_graph_t* graph, double c, int* lags);

// The driver: legalises the graph, searches the smallest period between
// `desired` and the current one (constraint-graph routine with `milp`, the
// minimum-register routine with `min_register`, else relaxation), applies
// the best lags and gives the registers new initial values (or 3 when
// `initial_state_flag` is clear or no network is given). -1 failure (the
// reason in the error buffer, or initial states that cannot be kept), 0
// nothing changed, positive when the graph changed; *achieved is the period
// reached.
int retime_graph(network_t* network, re_graph_t* graph, double register_area,
                 double register_delay, double tolerance, double desired, double* achieved,
                 int milp, int min_register, int initial_state_flag, int* initial_states_kept);
// The driver for a graph alone: constraint-graph routine, no initial states.
int retime_graph_interface(re_graph_t* graph, double register_area, double register_delay,
                           double tolerance, double desired, double* achieved);
// Applies the lags as forward register moves and computes every register's
// initial value from the network's reset state: 1 done (*initial_states_kept
// 1), 0 when no input sequence leads into the reset state (graph unchanged),
// 2 without a network (*initial_states_kept 0).
int retime_update_init_states(network_t* network, re_graph_t* graph, int* lags, int flag,
                              int* initial_states_kept);

/* ------------------------------------------------------------------------ */
/* Dense simplex                                                             */
/* ------------------------------------------------------------------------ */

// Maximises a[1][1] + sum a[1][k+1] x_k over x >= 0 under m constraints held
// 1-based in rows 2 .. m+1 of the tableau `a` (m + 2 rows of n + 1 columns,
// row m + 2 the first phase's work row): first m1 less-or-equal, then m2
// greater-or-equal, then m3 equality constraints, row i + 1 holding b_i
// (not negative) and the coefficients with their signs changed. Works in
// place. Returns 1 with a message in the error buffer for bad input;
// otherwise 0 with *status 0 (optimum: a[1][1] the maximum, basic[i] <= n
// the variable of row i + 1 with value a[i+1][1]), 1 (unbounded) or -1
// (infeasible). nonbasic has n + 1 entries, basic m + 1 (index 0 unused).
int re_simplx(double** a, int m, int n, int m1, int m2, int m3, int* status, int* nonbasic,
              int* basic);
