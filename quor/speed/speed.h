// Public interface of the speed package.
#pragma once

#include "delay/delay.h"

void init_speed();
void end_speed();

// Set to 1 by the time limit of double-cube decomposition; while set, the
// generation of double-cube occurrences stops early. 0 otherwise.
extern int twocube_timeout_occured;

/* ------------------------------------------------------------------------ */
/* Buffering                                                                 */
/* ------------------------------------------------------------------------ */

struct array_t;
struct lib_gate_t;
struct lsList_t;
struct network_t;
struct node_t;
struct st_table_t;

// One way of buffering: a chain of library gates taken as one unit, with the
// timing of its first pin. The unit records (no library, or one without an
// inverter) have the single gate null.
struct buf_impl_t {
    int num_gates;
    lib_gate_t** gates; // input side first
    double area;
    double load;     // input load of the first pin
    double max_load; // largest load of that pin
    int phase;       // 1 inverter, 2 buffer
    delay_time_t block;
    delay_time_t drive;
};

// What a node stands for while it is buffered, in the node's buffer slot.
constexpr int BUF_KIND_NONE = 0; // not yet annotated
constexpr int BUF_KIND_IMPL = 1; // a buf_impl_t not yet bound to gates
constexpr int BUF_KIND_GATE = 2; // bound to a library gate

struct buffer_t {
    int kind;
    void* impl;              // buf_impl_t for kind 1, lib_gate_t for kind 2
    int pin;                 // the input pin that is timed; -1 until annotated
    double load;             // load the node drives
    delay_time_t required;   // required time at input `pin`
    delay_time_t prev_drive; // drive of the gate feeding that pin
    int prev_phase;          // phase of that gate's pin
};

// The options of buffer_opt and the buffering state of one run.
struct buf_options_t {
    int trace;
    double epsilon;        // width of the critical window
    double crit_slack;     // slack threshold of buf_critical
    int one_node;          // stop after the first pass
    int decompose;         // decompose complex gates while buffering
    int debug;             // verbosity; most traces above 10
    int fanout_limit;
    int transformations;   // bit mask: 1 repowering, 2 unbalanced split, 4 balanced partition
    int max_load_only;     // only list max-load violations
    int warn_defaults;     // report applied defaults; reject changes that hurt other inputs
    buf_impl_t** buffers;  // every entry of buffer_list, in list order
    lsList_t* buffer_list; // inverters first, then buffers, each by decreasing area
    int num_buffers;
    int num_inverters; // the first num_inverters entries of buffers invert
    double auto_route; // wire load added per fanout connection
    delay_model_t model;
    st_table_t* node_table;  // nodes buffered in the current pass
    double min_buffer_delay; // smallest block delay among the non-inverting buffers
};

// One fanout of a driver being buffered.
struct buf_fanout_entry_t {
    int fanin_index; // position of the driver among the fanout's fanins
    double load;     // load of the fanout pin with the wire load
    node_t* fanout;
    delay_time_t required; // required time at the fanout pin
    int phase;             // 2 a fanout of the driver, 1 of its inverter node
};

// One buffering problem: a driver, its optional inverter node and the
// fanouts of both.
struct buf_fanout_data_t {
    node_t* root;                // the top-level driver of the run
    node_t* node;                // the driver of these fanouts
    node_t* inv_node;            // inverter of node driving the negative fanouts, or null
    buf_fanout_entry_t* entries; // npos + nneg entries
    int npos;
    int nneg;
    double max_ip_load; // largest input load a new version of node may have
};

// The required time of a load without requirement.
constexpr double BUF_LARGE_REQ_TIME = 10000.0;

// Turns the required time at a gate output into the one at its input
// through a pin of the given phase, block, drive and load (in place).
void sp_subtract_delay(int phase, delay_time_t block, delay_time_t drive, double load,
                       delay_time_t* required);

// Binds the gate to the node, its input pins matched to the node's fanins in
// fanin order, and marks the node's buffer record as bound.
void buf_add_implementation(node_t* node, lib_gate_t* gate);

// The buffering interface of the mapper's top-down fanout optimiser: the
// options of a run over a small network, the timing of its driver and
// inverter nodes, and the buffering of their fanouts (the number of
// transformations applied).
void buf_init_top_down(network_t* network, int transformations, int debug);
delay_model_t buf_get_model();
double buf_get_auto_route();
void buf_set_required_time_at_input(node_t* node, delay_time_t required);
void buf_set_prev_drive(node_t* node, delay_time_t drive);
void buf_set_prev_phase(node_t* node, int phase);
delay_time_t buf_get_required_time_at_input(node_t* node);
int buf_map_interface(network_t* network, buf_fanout_data_t* data);
