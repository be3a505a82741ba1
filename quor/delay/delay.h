// Public interface of the delay package: the delay records of nodes and
// networks with their parameters, the delay models that give pin delays, the
// wire-load table, and the timing analysis with its queries.
#pragma once

#include <cstdio>
#include <functional>

struct array_t;
struct clock_edge_t;
struct clock_rec_t;
struct network_t;
struct node_t;

void init_delay();
void end_delay();

/* ------------------------------------------------------------------------ */
/* Records                                                                   */
/* ------------------------------------------------------------------------ */

// A time, load or drive equal to this was not given by the user.
constexpr double DELAY_NOT_SET = -1234567.0;
// Infinity of arrival, required and slack times; minus infinity is its
// negation.
constexpr double DELAY_INFINITY = 1073741824.0;

// A rise/fall pair.
struct delay_time_t {
    double rise;
    double fall;
};

// How the output of a gate follows one of its inputs.
enum delay_phase_t : int {
    DELAY_PHASE_NOT_GIVEN = 0,
    DELAY_PHASE_INVERTING = 1,
    DELAY_PHASE_NONINVERTING = 2,
    DELAY_PHASE_NEITHER = 3, // either edge of the input
};

// The delay through one gate input, or the settings of a terminal.
struct delay_pin_t {
    delay_time_t block;     // intrinsic delay
    delay_time_t drive;     // delay per unit of load driven
    int phase;              // a delay_phase_t value
    double load;            // load presented to the driver; an output's load
    double max_load;        // largest load allowed; an input's max input load
    delay_time_t user_time; // an input's arrival, an output's required time
};

// A node's delay record, in the node's delay slot.
struct delay_node_t {
    delay_time_t arrival;
    delay_time_t required;
    delay_time_t slack;
    int pin_tag;            // model whose records `pins` holds (a delay_model_t)
    int pin_count;          // entries of `pins`
    delay_pin_t** pins;     // one owned record per fanin, or null
    delay_pin_t* settings;  // parameters set on the node, owned, or null
    double load;            // load the node drives, written by the analyses
    char* synch_clock_name; // synchronising clock, owned, or null
    int synch_edge;         // 0 rising, 1 falling
    int synch_side;         // 0 before the edge, 1 after it
    // Kept by the timing analysis with stamp trace_stamp (0 is no
    // analysis's): the node's position in its order (-1 while the node's
    // fanins are searched), and the gate-input records (one per fanin) it
    // looked up for the node, null until then or once the records change.
    long long trace_stamp;
    int trace_position;
    delay_pin_t* const* trace_pins;
};

// A network's defaults, in the network's default_delay field.
struct delay_network_t {
    delay_time_t default_arrival;
    delay_time_t default_required;
    double wire_load_slope;
    int wire_load_count;
    array_t* wire_loads;          // doubles, entry i for i+1 fanouts; owned, or null
    delay_pin_t default_terminal; // default drive, output load, max input load
};

enum delay_model_t : int {
    DELAY_MODEL_UNIT = 0,
    DELAY_MODEL_LIBRARY = 1,
    DELAY_MODEL_UNIT_FANOUT = 2,
    DELAY_MODEL_MAPPED = 3,
    DELAY_MODEL_UNKNOWN = 4,
    DELAY_MODEL_TDC = 5,
};

enum delay_param_t : int {
    /* node parameters, in the node's settings record */
    DELAY_BLOCK_RISE = 0,
    DELAY_BLOCK_FALL = 1,
    DELAY_DRIVE_RISE = 2,
    DELAY_DRIVE_FALL = 3,
    DELAY_PHASE = 4,
    DELAY_OUTPUT_LOAD = 5,
    DELAY_INPUT_LOAD = 6,
    DELAY_MAX_INPUT_LOAD = 7,
    DELAY_ARRIVAL_RISE = 8,
    DELAY_ARRIVAL_FALL = 9,
    DELAY_REQUIRED_RISE = 10,
    DELAY_REQUIRED_FALL = 11,
    /* network parameters, in the network record */
    DELAY_ADD_WIRE_LOAD = 12,
    DELAY_WIRE_LOAD_SLOPE = 13,
    DELAY_DEFAULT_DRIVE_RISE = 14,
    DELAY_DEFAULT_DRIVE_FALL = 15,
    DELAY_DEFAULT_OUTPUT_LOAD = 16,
    DELAY_DEFAULT_ARRIVAL_RISE = 17,
    DELAY_DEFAULT_ARRIVAL_FALL = 18,
    DELAY_DEFAULT_REQUIRED_RISE = 19,
    DELAY_DEFAULT_REQUIRED_FALL = 20,
    DELAY_DEFAULT_MAX_INPUT_LOAD = 21,
};

// Phase values of parameter DELAY_PHASE.
constexpr double DELAY_PHASE_VALUE_INVERTING = 0.0;
constexpr double DELAY_PHASE_VALUE_NONINVERTING = 1.0;
constexpr double DELAY_PHASE_VALUE_NEITHER = 2.0;

/* node daemons */
void delay_alloc(node_t* node);
void delay_free(node_t* node);
void delay_dup(node_t* old, node_t* copy);
void delay_invalid(node_t* node);
// Forgets the mapped-model pin records kept by cover (the library changes
// or goes).
void delay_forget_derived_pins();

// While one of these lives, nodes are allocated without a delay record (the
// delay functions make it on first use, as for any node without one), so
// that reading or copying a whole network does not build a record for
// every node. Scopes nest.
class delay_records_deferred_t {
  public:
    delay_records_deferred_t();
    ~delay_records_deferred_t();
    delay_records_deferred_t(const delay_records_deferred_t&) = delete;
    delay_records_deferred_t& operator=(const delay_records_deferred_t&) = delete;
};

/* the network record */
void delay_network_alloc(network_t* network);
// Releases a network's record (nothing without one).
void delay_network_free(network_t* network);
// Gives `to` a copy of the record of `from` (none when `from` has none).
void delay_network_dup(network_t* to, network_t* from);

/* ------------------------------------------------------------------------ */
/* Parameters                                                                */
/* ------------------------------------------------------------------------ */

// Node parameters 0 to 11; bad codes and phase values stop the process.
void delay_set_parameter(node_t* node, delay_param_t code, double value);
double delay_get_parameter(node_t* node, delay_param_t code);
// Network parameters 12 to 21 (12, appending a wire load, set only).
void delay_set_default_parameter(network_t* network, delay_param_t code, double value);
double delay_get_default_parameter(network_t* network, delay_param_t code);

// Terminal settings: 1 with the value written when it is given, else 0.
int delay_get_pi_arrival_time(node_t* node, delay_time_t* arrival);
int delay_get_pi_drive(node_t* node, delay_time_t* drive);
int delay_get_pi_load_limit(node_t* node, double* load);
int delay_get_po_required_time(node_t* node, delay_time_t* required);
int delay_get_po_load(node_t* node, double* load);

double delay_get_load(delay_pin_t* pin);
double delay_get_load_limit(delay_pin_t* pin);
delay_time_t delay_get_drive(delay_pin_t* pin);
delay_time_t delay_get_block(delay_pin_t* pin);

// One entry per primary input, in input order: the input's settings
// completed from the network defaults and taken from the node, or null. The
// caller owns the array and the records.
delay_pin_t** delay_giveaway_pin_delay(network_t* network);
// A primary output takes the load, the terminal times and a synchronising
// edge of a known clock from the settings of the node that drives it.
void delay_copy_terminal_constraints(node_t* node);

int delay_set_synch_edge(node_t* node, clock_rec_t* clock, int edge, int side);
int delay_get_synch_edge(node_t* node, clock_edge_t* edge, int* side);

// "unit", "unit-fanout", "library", "mapped", "tdc"; DELAY_MODEL_UNKNOWN for
// any other name.
delay_model_t delay_get_model_from_name(const char* name);

/* ------------------------------------------------------------------------ */
/* Models and wire loads                                                     */
/* ------------------------------------------------------------------------ */

// The pin record of input `pin` of a node under a model (the terminal record
// of a primary input or output). Unit and terminal records live in buffers
// that the next call of the same kind overwrites.
delay_pin_t* get_pin_delay(node_t* node, int pin, delay_model_t model);
// The parameters of the tdc model: from the first line of the file (null:
// none) that starts with three numbers, else the defaults.
void delay_set_tdc_params(const char* file);
// A new network computing the first output of `network` (which must have
// one) from the BDD of its driver, grouped as the tdc model groups its
// inputs; the output keeps its name, and the terminal settings and the
// wire-load slope are copied. A driver without fanins (a constant or an
// input) is rebuilt as itself; NULL when the BDD engine gives up.
network_t* tdc_factor_network(network_t* network);
// Derives the mapped-model pin records of a node bound to no gate with the
// mapper run in the given covering mode, and returns the node's mapped
// one-node network (the caller owns it). Raises the delay error of the
// derivation; outside an analysis it is reported and stops.
network_t* delay_generate_decomposition(node_t* node, double mode);
// The phase of a fanin in the node's cover, by which of its literals occur:
// non-inverting, inverting or neither.
int delay_cover_phase(node_t* node, node_t* fanin);
// Resizes a node's pin records to `count`: kept positions keep their
// records, new ones are fresh (nothing given, phase 0), dropped ones freed.
void delay_resize_pins(node_t* node, int count);
// The wire load of a node with `fanout_count` fanouts.
double compute_wire_load(network_t* network, int fanout_count);

// "\t\twire_load slope= " with the slope or "UNSET ", then the table.
void delay_print_wire_loads(network_t* network, FILE* stream);
// The wire-load table as the BLIF line ".wire" or the SLIF line
// ".global_attribute wire", through the line-breaking writer of the netlist
// writers; nothing without a table.
void delay_print_blif_wire_loads(network_t* network, FILE* stream);
void delay_print_slif_wire_loads(network_t* network, FILE* stream);

/* ------------------------------------------------------------------------ */
/* Timing analysis and queries                                               */
/* ------------------------------------------------------------------------ */

// Loads, arrival, required and slack times of every node: 1 when complete,
// 0 after a delay error with the message in the error buffer.
int delay_trace(network_t* network, delay_model_t model);

// Runs a timing analysis of another package under the delay error exit: a
// delay error raised while it runs (by the models' pin records, or through
// delay_analysis_error) ends it. 1 when it ran to its end, 0 after a delay
// error with the message in the error buffer. Analyses nest, each with its
// own exit.
int delay_run_analysis(const std::function<void()>& analysis);
// Appends the message (when not null) to the error buffer and ends the
// innermost running analysis; with none running, reports it and stops.
[[noreturn]] void delay_analysis_error(const char* message);

delay_time_t delay_arrival_time(node_t* node);
delay_time_t delay_required_time(node_t* node);
delay_time_t delay_slack_time(node_t* node);
double delay_load(node_t* node);

// The primary output with the latest arrival (the earlier on ties), or null.
node_t* delay_latest_output(network_t* network, double* latest);
// The delay through input `pin` of a node, after recomputing its load.
delay_time_t delay_node_pin(node_t* node, int pin, delay_model_t model);
// The load a node drives, not stored.
double delay_compute_fo_load(node_t* node, delay_model_t model);
// Stores the load and recomputes the node's arrival from its fanins'.
void delay_compute_atime(node_t* node, delay_model_t model, double load);
// Required and slack times of the wire into input `pin`: 1 when written.
int delay_wire_required_time(node_t* node, int pin, delay_model_t model, delay_time_t* required);
int delay_wire_slack_time(node_t* node, int pin, delay_model_t model, delay_time_t* slack);
// How much the fanout `fanout` lengthens the delay through input `pin`.
delay_time_t delay_fanout_contribution(node_t* node, int pin, node_t* fanout, delay_model_t model);
// The arrival at a gate output from the arrivals at its inputs.
delay_time_t delay_map_simulate(int count, delay_time_t** arrivals, delay_pin_t** pins,
                                double load);
