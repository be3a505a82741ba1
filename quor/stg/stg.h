// Public interface of the stg package: the state transition graph of a
// finite-state machine (states, transitions labelled with an input cube and
// an output string, start and current state, input and output names, the
// clock the machine runs on), its check, one-step simulation, its names
// taken from a network, and the package's start-up.
#pragma once

#include "array/array.h"
#include "graph/graph.h"

struct network_t;

// A state transition graph is a slotted graph (g_alloc_static): every graph,
// state (vertex) and transition (edge) carries numbered one-word slots that
// other packages read and write directly by the numbers below.
typedef graph_t stg_t;

// Graph slots.
enum {
    STG_START_STATE = 0,     // vertex_t*, or null
    STG_CURRENT_STATE = 1,   // vertex_t*, or null: the simulation position
    STG_NUM_INPUTS = 2,      // int: the length of every input cube
    STG_NUM_OUTPUTS = 3,     // int: the length of every output string
    STG_NUM_TRANSITIONS = 4, // int
    STG_NUM_STATES = 5,      // int
    STG_INPUT_NAMES = 6,     // array_t* of owned strings, or null
    STG_OUTPUT_NAMES = 7,    // array_t* of owned strings, or null
    STG_CLOCK_DATA = 8,      // stg_clock_data_t*, owned, or null
    STG_EDGE_KIND = 9,       // int: 0 rising edge, 1 falling edge, -1 no single clock
    STG_GRAPH_SLOTS = 10,
};

// State (vertex) slots.
enum {
    STG_STATE_NAME = 0,     // owned string (or one in the graph's label store), or null
    STG_STATE_ENCODING = 1, // owned string of '0' and '1' (or one in the label store), or null
    STG_STATE_SLOTS = 2,
};

// Transition (edge) slots.
enum {
    // Labels are never changed in place. Those made by the package's own
    // functions are kept once per text by the graph (see
    // stg_free_slot_strings); those written straight into the slots are
    // owned strings.
    STG_INPUT_CUBE = 0,    // string over "01-", one character per input
    STG_OUTPUT_STRING = 1, // string over "01-", one character per output
    STG_TRANSITION_SLOTS = 2,
};

// The clock the machine runs on, copied from a network's single clock for
// the network's current clock setting.
struct stg_clock_data_t {
    char* name; // owned
    double cycle_time;
    double rise_nominal;
    double fall_nominal;
    double rise_min;
    double fall_min;
    double rise_max;
    double fall_max;
};

void init_stg();
void end_stg();

/* records */
// A new empty graph: no states, counts 0, no names, no clock, edge kind 0.
stg_t* stg_alloc();
// Releases the graph with every string, both name arrays and the clock
// record; null is ignored. The registered release hooks see the graph first.
void stg_free(stg_t* stg);
// Releases the two strings of a state's or a transition's slots (null
// slots are ignored). The labels that the graph's own functions made are
// kept once per distinct text by the graph and go with it, so they are
// left alone here: this is the function to give g_delete_vertex_static and
// g_delete_edge_static for a state transition graph.
void stg_free_slot_strings(gGeneric* slots);
// Adds a function that stg_free calls with every graph it releases, so that
// a cache keyed by a graph's address can forget the graph (a hook added
// twice is kept once).
typedef void (*stg_free_hook_t)(stg_t* stg);
void stg_add_free_hook(stg_free_hook_t hook);
// A deep copy (null for null) whose start and current states are the copies
// of the original's; the stored transition labels are shared with it.
stg_t* stg_dup(stg_t* stg);
// Copies the output names, then the input names, into new arrays of new
// strings (a missing array stays missing); the target's arrays are not
// released first.
void stg_copy_names(stg_t* from, stg_t* to);
// Copies the clock record (none stays none) and the edge kind; the target's
// record is not released first.
void stg_copy_clock_data(stg_t* from, stg_t* to);

/* states and transitions. A state's missing name reads as the empty name. */
// A new state holding copies of the name and the encoding (either may be
// null); the state count grows by 1.
vertex_t* stg_create_state(stg_t* stg, const char* name, const char* encoding);
// A new transition holding both strings from the graph's label store (a
// graph without one takes on the store of labels given from another
// graph's store, else makes its own); the transition count
// grows by 1. Fatal for states of two graphs, strings of the wrong widths,
// and a cube that overlaps a transition of `from` to another state.
edge_t* stg_create_transition(vertex_t* from, vertex_t* to, const char* input, const char* output);
// The same without the overlap test: graphs under construction may hold
// non-deterministic transitions.
edge_t* stg_create_nfa_transition(vertex_t* from, vertex_t* to, const char* input,
                                  const char* output);
// The first state of that name (encoding), or null; states without an
// encoding never match an encoding.
vertex_t* stg_get_state_by_name(stg_t* stg, const char* name);
vertex_t* stg_get_state_by_encoding(stg_t* stg, const char* encoding);
// Release the old string and store a copy.
void stg_set_state_name(vertex_t* state, const char* name);
void stg_set_state_encoding(vertex_t* state, const char* encoding);
// Start and current state; fatal for a state of another graph.
void stg_set_start(stg_t* stg, vertex_t* state);
void stg_set_current(stg_t* stg, vertex_t* state);
// The input names (flag nonzero) or output names (flag 0); set stores the
// array without releasing the previous one.
void stg_set_names(stg_t* stg, array_t* names, int inputs);
array_t* stg_get_names(stg_t* stg, int inputs);
// Releases the input (flag nonzero) or output names; the graph keeps none.
void stg_release_names(stg_t* stg, int inputs);

/* checks and simulation */
// 1 when the graph is usable (also for null), 0 after a fatal fault; faults
// and warnings go to quorerr. A missing current state becomes the start.
int stg_check(stg_t* stg);
// Current state := start state; null is ignored.
void stg_reset(stg_t* stg);
// One step from the current state on the input vector: the first matching
// transition is printed on quorout and taken; without one a message goes to
// quorerr and the state stays.
void stg_sim(stg_t* stg, const char* vector);

/* extraction */
// The state transition graph of the network's latches, found by simulation
// from their initial state (or from every state with `all_states`); it
// replaces the network's graph. Null after a message on quorerr (the
// network keeps its graph).
stg_t* stg_extract(network_t* network, int all_states);

/* encoded networks */
// A new network realising the encoded graph through the outside two-level
// minimiser (mode 0 multiple-output, 1 one node per output, 2 each output
// minimised alone), with a latch per code bit started from the start
// state's code and the graph attached (it then belongs to both networks
// until the caller detaches it from one). Null after a message on quorerr.
network_t* stg_to_network(stg_t* stg, int mode);
// Names the network's inputs and outputs after the graph: latch outputs
// "LatchOut_" and latch inputs "LatchIn_" plus their former names, real
// inputs and outputs the graph's names (also in the network's own graph
// when that is another one); an empty network gets an input per input name
// and a constant-0 output per output name. Nothing without a graph.
void stg_set_network_pipo_names(network_t* network, stg_t* stg);
// Gives the network the graph's clock (its cycle time and edge values).
void stg_network_add_clock(network_t* network, stg_t* stg);
// Makes the clock input the control of every latch, with the latch type of
// the graph's edge kind; 0 (after a message on quorerr) when a node of the
// clock's name is no primary input, else 1.
int stg_network_connect_clock(network_t* network, stg_t* stg);

/* the network that carries the graph */
// Fills the missing name arrays and the clock record from the network's
// real inputs and outputs and its single clock; 1 when a name count does
// not match (notes on quorerr), else 0.
int stg_save_names(network_t* network, stg_t* stg, int verbose);
// Prints the graph on quorout, with the network's inputs and outputs when a
// network is given.
void stg_dump_graph(stg_t* stg, network_t* network);
