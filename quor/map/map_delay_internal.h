// Delay arithmetic that delay-oriented covering and fanout optimisation
// share: piecewise-linear functions of the load, delay buckets and arrival
// curves, the fanout delay model, fanout problem records and the delay
// settings of a mapping run.
#pragma once

#include <cstdio>

#include "array/array.h"
#include "map/map_internal.h"
#include "st/st.h"

/* ------------------------------------------------------------------------ */
/* Piecewise-linear functions of the load                                    */
/* ------------------------------------------------------------------------ */

// Stands for an infinite load or time.
constexpr double PWL_INFINITY = 1073741824.0;

// One piece: from load x on, the value y + (L - x) * slope, tagged with data.
struct pwl_point_t {
    double x;
    double y;
    double slope;
    void* data; // not owned
};

// Pieces in increasing x; the first also covers the loads before its x,
// the last everything after its x.
struct pwl_t {
    int npoints;
    pwl_point_t* points; // null when empty
};

// A rise and a fall function.
struct delay_pwl_t {
    pwl_t* rise;
    pwl_t* fall;
};

// -1, 0 or 1 by x, for sorting points given by their addresses.
int pwl_point_cmp(const void* first, const void* second);
pwl_t* pwl_create_empty();
// From a growable array of pwl_point_t (null: empty), sorted by x first.
pwl_t* pwl_create(array_t* points);
// The same, the points taken in their order.
pwl_t* pwl_extract(array_t* points);
pwl_t* pwl_dup(pwl_t* f);
void pwl_free(pwl_t* f);
// The piece covering load L; null for an empty function.
pwl_point_t* pwl_lookup(pwl_t* f, double L);
double pwl_point_eval(pwl_point_t* p, double L);
void* pwl_point_data(pwl_point_t* p);
// The tag of the piece covering L; null for an empty function.
void* pwl_select(pwl_t* f, double L);
void pwl_set_data(pwl_t* f, void* data);
// Per piece "%2.2f %2.2f %2.2f " (x, y, slope), the tag through print_data
// (when given) and a newline.
void pwl_print(FILE* file, pwl_t* f, void (*print_data)(FILE*, void*));
// Lower and upper envelopes, sum and shift (L -> f(L + d)), as new functions.
pwl_t* pwl_min(pwl_t* f, pwl_t* g);
pwl_t* pwl_max(pwl_t* f, pwl_t* g);
pwl_t* pwl_sum(pwl_t* f, pwl_t* g);
pwl_t* pwl_shift(pwl_t* f, double d);
// The upper envelope of n lines, each y + slope * L (x is 0) with its tag.
pwl_t* pwl_create_linear_max(int n, pwl_point_t* lines);

/* ------------------------------------------------------------------------ */
/* Delay buckets and arrival curves                                          */
/* ------------------------------------------------------------------------ */

// One input of a match.
struct bin_input_t {
    delay_time_t arrival;  // at the input for the gate pin's load; 2^30 until computed
    node_t* node;          // subject node bound to the pattern input
    node_t* fanout_source; // multi-fanout node feeding the input through a fanout point
    int fanout_index;      // position of the reader among the source's fanouts, or -1
    int polarity;          // polarity table of the source's estimate, or -1
};

enum delay_bucket_type_t {
    BUCKET_WIRE = 0,
    BUCKET_GATE = 1,
    BUCKET_PRIMARY_INPUT = 2,
    BUCKET_CONSTANT = 3,
};

// One candidate implementation of a node; every bucket lives on the global
// list until delay_bucket_free_all.
struct delay_bucket_t {
    int type; // a delay_bucket_type_t
    lib_gate_t* gate;
    int ninputs;
    node_t** fanins;     // owned
    bin_input_t* inputs; // owned copies of the match's input records
    pwl_t* rise;         // owned, tagged with this bucket
    pwl_t* fall;         // owned, tagged with this bucket
    delay_bucket_t* next;
};

extern delay_bucket_t* global_head_bucket;
// A new bucket of the type with n inputs (fanins and inputs zeroed, no
// functions), put at the head of the global list.
delay_bucket_t* delay_bucket_alloc(int type, lib_gate_t* gate, int ninputs);
// Releases every bucket of the global list with its functions.
void delay_bucket_free_all();
// "--" for null; nothing for a primary-input bucket; else the gate, its
// fanins and the references of its functions.
void delay_bucket_print(FILE* file, void* bucket);

// An arrival function at one fanout: read at L + (load - the entry's load).
struct fanout_bucket_t {
    double load;
    pwl_t* rise;
    pwl_t* fall;
    fanout_bucket_t* next;
};

struct fanout_entry_t {
    double load;             // 2^30 initially
    fanout_bucket_t* bucket; // null initially
};

// The fanout estimate of a node with more than one fanout.
struct fanout_estimate_t {
    int nfanout;
    fanout_bucket_t* buckets;   // every fanout bucket made for the node, owned
    fanout_entry_t* entries[2]; // per polarity, nfanout entries, owned
    double source_load[2];      // per polarity, 2^30 initially
    st_table_t* index_table;    // fanout node to its position
    int complemented;           // the signal is taken from the node's complement
    int polarity;               // 1 when the node has fanins, 0 for a primary input
};

// A node's record in its fanout-estimation slot during a covering run.
struct bin_data_t {
    pwl_t* arrival_pwl; // lower envelope over the node's buckets, owned
    fanout_estimate_t* estimate;
    int needed;
};

inline bin_data_t* bin_data_of(node_t* node) { return (bin_data_t*)node->fanout_est_slot; }
// A new empty record in the node's slot, and its release (with the node's
// estimate).
void bin_alloc(node_t* node);
void bin_free(node_t* node);

namespace bin_delay {
// The options of the covering run (verbose, cost_function ...).
extern map_options_t global;
} // namespace bin_delay

// The output arrival functions of a gate whose inputs arrive at the given
// times, as new functions tagged null.
delay_pwl_t bin_delay_compute_gate_pwl(lib_gate_t* gate, int n, const delay_time_t* arrivals);
// The functions of the bucket active at load L in a node's arrival curve,
// looking through wire buckets; owned by the bucket.
delay_pwl_t bin_delay_select_active_pwl_delay(pwl_t* pwl, double L);
// The arrival at load L of the bucket active at L.
delay_time_t bin_delay_compute_pwl_delay(pwl_t* pwl, double L);
delay_time_t bin_delay_compute_delay_pwl_delay(pwl_t* rise, pwl_t* fall, double L);
// The arrival functions of a primary input from its settings, new and
// untagged.
delay_pwl_t bin_delay_get_pi_delay_pwl(node_t* node);
// Merges a bucket into the node's arrival curve.
void bin_delay_update_node_pwl(node_t* node, delay_bucket_t* bucket);
// An empty estimate for a node of several fanouts: positions in fanout
// order, no entries, loads 2^30.
fanout_estimate_t* fanout_est_alloc_estimate(node_t* node);
// A new fanout bucket at the head of the estimate's list.
fanout_bucket_t* fanout_est_fanout_bucket_alloc(fanout_estimate_t* estimate);
// Releases the fanout buckets of a node's estimate with their functions and
// the estimate itself.
void fanout_est_free_fanout_info(node_t* node);
// The fanout point feeding pattern input i of a match (with no pattern,
// the one feeding input->node through its fanin 0).
void fanout_est_get_prim_pin_fanout(prim_t* prim, int i, bin_input_t* input);
// The arrival at the input's fanout for a load, from its source's estimate.
delay_time_t fanout_est_get_pin_arrival_time(bin_input_t* input, double L);
// A gate bucket for a match whose inputs are given (their fanout points set).
delay_bucket_t* bin_delay_compute_gate_bucket(lib_gate_t* gate, int n, bin_input_t* inputs);
// Fills the fanout estimate of a multi-fanout node from its kept or a trial
// fanout tree; the estimate.
fanout_estimate_t* fanout_est_compute_fanout_info(node_t* node, map_options_t* options);
// The trial fanout tree of a node, kept with its source in the node's
// mapping record.
void fanout_est_create_dummy_fanout_tree(node_t* node);
// Sets up the balanced trees that trial trees use (unless the load
// estimation asks for trivial ones) for a covering run over the network.
void fanout_est_init_trial_algorithm(network_t* network);

// Per gate input of a covered node: the fanout point it was matched to.
struct map_fanin_link_t {
    node_t* fanout_source;
    int fanout_index;
};

/* ------------------------------------------------------------------------ */
/* Fanout delay model                                                        */
/* ------------------------------------------------------------------------ */

enum delay_gate_type_t {
    DELAY_GATE_BUFFER = 0,
    DELAY_GATE_SOURCE = 1,
};

enum delay_source_type_t {
    SOURCE_PRIMARY_INPUT = 0,
    SOURCE_MAPPED_GATE = 1,
    SOURCE_PWL = 2,
};

// One entry of the table: a library buffer or inverter, or a source.
struct delay_gate_t {
    int type; // a delay_gate_type_t
    int inverting;
    double area;
    double load;
    delay_time_t block;
    delay_time_t drive;
    lib_gate_t* gate;
    int source_type; // a delay_source_type_t
    node_t* node;
    int polarity;
    delay_time_t arrival;
    delay_time_t pi_drive;
    int n_inputs;
    delay_pin_t** pins;
    delay_time_t** input_arrivals; // owned array of pointers into the mapping record
    pwl_t* pwl;                    // the source node's arrival curve, not owned
    double load_limit;
    delay_time_t (*backward_intrinsic)(delay_gate_t* gate, delay_time_t t);
    delay_time_t (*backward_load_dependent)(delay_gate_t* gate, delay_time_t t, double load);
    delay_time_t (*forward_intrinsic)(delay_gate_t* gate, delay_time_t t);
    delay_time_t (*forward_load_dependent)(delay_gate_t* gate, delay_time_t t, double load);
    delay_pwl_t (*get_delay_pwl)(delay_gate_t* gate, double load, delay_time_t t);
};

// Indices of the table's counts.
enum fanout_count_t {
    N_BUFFERS = 0, // non-inverting buffers, the first inverter
    N_BUFFERS_INVERTERS = 1,
    FIRST_SOURCE = 2,
    END_POSITIVE_SOURCES = 3,
    END_NEGATIVE_SOURCES = 4,
    END_GATES = 5,
};

extern array_t* gate_array; // delay_gate_t pointers

namespace fanout_delay {
// The options of the run (the load-limit rule) and the table's counts.
extern map_options_t global;
extern int n_gates[6];
} // namespace fanout_delay

// Entry i of the table (the array package stops on a bad index).
delay_gate_t* fanout_delay_entry(int i);
// Install the delay functions of a buffer or inverter entry and of a source.
void fanout_delay_set_buffer_functions(delay_gate_t* entry);
void fanout_delay_set_source_functions(delay_gate_t* entry);

void fanout_delay_init(map_options_t* options);
void fanout_delay_end();
void fanout_delay_add_source(node_t* node, int polarity);
void fanout_delay_add_pwl_source(node_t* node, int polarity);
void fanout_delay_free_sources();

delay_time_t fanout_delay_backward_intrinsic(delay_time_t t, int i);
delay_time_t fanout_delay_forward_intrinsic(delay_time_t t, int i);
delay_time_t fanout_delay_backward_load_dependent(delay_time_t t, int i, double load);
delay_time_t fanout_delay_forward_load_dependent(delay_time_t t, int i, double load);
// New functions owned by the caller; no load-limit rule.
delay_pwl_t fanout_delay_get_delay_pwl(int i, double load, delay_time_t t);

double fanout_delay_get_buffer_load(int i);
double fanout_delay_get_area(int i);
lib_gate_t* fanout_delay_get_gate(int i);
int fanout_delay_get_buffer_polarity(int i);
node_t* fanout_delay_get_source_node(int i);
int fanout_delay_get_source_polarity(int i);
int fanout_delay_get_buffer_index(lib_gate_t* gate);
int fanout_delay_get_source_index(node_t* node);
void fanout_delay_get_n_gates(int* out);
// The count of parallel copies of gate `buffer` that best drives `load`
// split among them from gate `source`; -1 for an empty range.
int compute_best_number_of_inverters(int source, int buffer, double load, int count);

/* ------------------------------------------------------------------------ */
/* Fanout problem records                                                    */
/* ------------------------------------------------------------------------ */

struct fanout_alg_t;

struct fanout_prop_t {
    char* name;
    int value;
    void (*update)(fanout_alg_t* alg, fanout_prop_t* prop);
};

struct fanout_info_t;
struct fanout_cost_t;

// One fanout optimisation algorithm.
struct fanout_alg_t {
    char* name;
    int on;
    int peephole;
    int min_size;
    array_t* properties; // fanout_prop_t
    void (*init)(network_t* network, fanout_alg_t* alg);
    int (*optimize)(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost);
};

// The sinks of one polarity of one signal (used in pairs: 0 reads the
// signal, 1 its complement).
struct fanout_info_t {
    int n_sinks;
    st_table_t* sinks;          // gate_link_t records keyed by themselves
    array_t* sorted;            // gate_link_t pointers in sink order
    double* cumulative_load;    // n_sinks + 1 entries
    delay_time_t* min_required; // n_sinks entries
    double total_load;
};

struct fanout_cost_t {
    delay_time_t slack; // required time at the source
    double area;
};

void fanout_info_preprocess(fanout_info_t* info);
void fanout_info_free(fanout_info_t* info, int free_sinks);
// The sink order: smaller required time, then larger load, then pin, then
// the sink node made first.
int compare_gate_links(const void* first, const void* second);
int fanout_opt_is_better_cost(fanout_cost_t* a, fanout_cost_t* b);

// The node whose fanout problem is being solved.
extern node_t* current_root_node;
// A primary input, or a node bound to a gate of at least 2 inputs.
int fanout_opt_is_usable_source(node_t* node);
node_t* fanout_opt_get_root();
node_t* fanout_opt_get_root_inv();

/* ------------------------------------------------------------------------ */
/* Delay settings of a mapping run                                           */
/* ------------------------------------------------------------------------ */

void map_alloc_delay_info(network_t* network, map_options_t* options);
void map_free_delay_info();
double map_compute_fanout_load_correction(int count);
void delay_map_compute_required_times(int n, delay_pin_t** pins, delay_time_t required, double load,
                                      delay_time_t* result);
