// Public interface of the speed package: the option records of the speed-up
// and buffering operations, the package's own arrival times, the critical-path
// utilities, subnetworks around a node, collapsing within a distance, and
// the buffering records with the technology mapper's buffering interface.
#pragma once

#include <csignal>
#include <cstdio>

#include "array/array.h"
#include "delay/delay.h"
#include "list/list.h"
#include "st/st.h"

struct lib_class_t;
struct lib_gate_t;
struct library_t;
struct network_t;
struct node_t;

void init_speed();
void end_speed();

// Set to 1 by the time limit of double-cube decomposition; while set, the
// generation of double-cube occurrences stops early. 0 otherwise.
extern volatile sig_atomic_t twocube_timeout_occured;
// Set to 1 by the time limit of kernel-based decomposition; while set, the
// kernel search of the timing-driven decomposition gives up. 0 otherwise.
extern volatile sig_atomic_t kernel_timeout_occured;

/* ------------------------------------------------------------------------ */
/* Options                                                                   */
/* ------------------------------------------------------------------------ */

// The option record of every speed-up operation. It borrows the selection of
// local transformations and owns nothing.
struct speed_options_t {
    int do_reduce;        // reclaim area after a successful pass
    int trace;            // print the delay as the optimisation proceeds
    int debug;            // debugging level
    int add_inv;          // use explicit inverters
    int del_crit_cubes;   // delete the critical cubes of divisors before evaluating them
    int num_tries;        // decomposition attempts
    double thresh;        // critical window above the smallest output slack
    double crit_slack;    // slack below which a node is critical (set_speed_thresh)
    double coeff;         // weight of area against delay, 0 to 1
    int dist;             // collapsing distance in levels
    int do_script;        // run the fixed distance script
    int speed_repeat;     // repeat passes while the delay improves
    int only_init_decomp; // stop after the decomposition into 2-input gates
    int interactive;      // announce the mapped model replacing the library one
    delay_model_t model;
    int library_accl;     // time 1- and 2-input nodes with the cached gate data
    double pin_load;      // input load of one fanout under the cached data
    delay_pin_t nor_pin;  // pin of the smallest 2-input NOR gate
    delay_pin_t inv_pin;  // pin of the smallest inverter
    int req_times_set;    // the primary outputs carry required times
    int region_flag;      // region selection: 0 crit, 1 transitive, 2 compromise, 3 tree
    int transform_flag;   // rank transformations by benefit over cost
    int max_recur;        // recursion levels of the restructuring engine
    int timeout;          // time limit in seconds of each attempt
    int new_mode;         // 1 restructuring engine, 0 older engine
    int red_removal;      // redundancy removal after each successful iteration
    int objective;        // choose the fewest transformations
    int num_cuts;         // cutsets to generate
    array_t* local_trans; // the selected local transformations (borrowed)
};

struct buf_impl_t;

// The options of buffering and the buffering state of one run.
struct buf_options_t {
    int trace;         // print the delay as the algorithm proceeds
    double epsilon;    // width of the critical window
    double crit_slack; // slack threshold of the critical test
    int one_node;      // stop after the first pass
    int decompose;     // decompose complex gates while buffering
    int debug;         // verbosity
    int fanout_limit;
    int transformations;     // bit mask: 1 repowering, 2 unbalanced split, 4 balanced partition
    int max_load_only;       // only list the gates that violate their maximum load
    int warn_defaults;       // report applied terminal defaults; reject slack losses
    buf_impl_t** buffers;    // every entry of buffer_list, in order
    lsList_t* buffer_list;   // inverters first, then buffers, each by decreasing area
    int num_buffers;         // entries of buffers
    int num_inverters;       // the first num_inverters entries invert
    double auto_route;       // wire load per fanout connection
    delay_model_t model;     // mapped with the library, else unit-fanout
    st_table_t* node_table;  // nodes already buffered in the current pass
    double min_buffer_delay; // smallest block delay of the non-inverting buffers
};

// The current selection of local transformations, made on first need.
extern array_t* current_speedup_alg;

// Every field of the record at its default, except `interactive`,
// `crit_slack`, `nor_pin` and `inv_pin`; returns the selection it stores.
array_t* speed_set_default_options(speed_options_t* options);
// The defaults, then the command line when argc and argv are given (the
// caller has reset the option parser); 0, or 1 after a parse error.
int speed_fill_options(speed_options_t* options, int argc, char** argv);
void buf_set_default_options(buf_options_t* options);
// The defaults, then the command line when argc and argv are given; 0, or 1
// with the message in the error buffer.
int buffer_fill_options(buf_options_t* options, int argc, char** argv);

/* ------------------------------------------------------------------------ */
/* Arrival times                                                             */
/* ------------------------------------------------------------------------ */

// The speed package keeps its own arrival of every node in the node's
// arrival parameters; a negative value there means not computed. A primary
// input's parameters hold its given arrival.

// Stores the accelerator switch; under the mapped model caches the first pin
// of the library's smallest inverter and 2-input NOR gate. Without both
// gates the accelerator stays off.
void speed_set_delay_data(speed_options_t* options, int library_accl);
void speed_set_library_accl(speed_options_t* options, int on);
int speed_get_library_accl(speed_options_t* options);
// The delay from input `pin` of a node to its output.
delay_time_t speed_delay_node_pin(node_t* node, int pin, speed_options_t* options);
// The stored arrival (an output's driver's; an input's given arrival plus its
// drive delay); a negative component reads as 0 after a message.
void speed_delay_arrival_time(node_t* node, speed_options_t* options, delay_time_t* arrival);
// Computes, stores and hands out the arrival of a node and of every fanin in
// its transitive fanin not yet computed; 1, or 0 with the error buffer set.
int speed_update_arrival_time_recur(node_t* node, speed_options_t* options, delay_time_t* arrival);
// The same for a node whose arrival is not computed; 1 or 0.
int speed_update_arrival_time(node_t* node, speed_options_t* options);
// Recomputes one internal node from its fanins' stored arrivals and stores it.
void speed_single_level_update(node_t* node, speed_options_t* options, delay_time_t* arrival);
void speed_set_arrival_time(node_t* node, double rise, double fall);
void speed_reset_arrival_time(node_t* node);
// Clears every internal node's arrival and computes every output's; 1, or 0
// when a computation failed.
int speed_delay_trace(network_t* network, speed_options_t* options);
// Recomputes the arrivals in the transitive fanout of `changed` that lie in
// the transitive fanin of `targets`.
void speed_update_fanout(network_t* network, array_t* changed, array_t* targets,
                         speed_options_t* options);
// The primary output of smallest slack (of the last delay trace), with that
// slack; null and 10000 when no output's slack is below 10000.
node_t* sp_minimum_slack(network_t* network, double* slack);
// 1 when the primary outputs carry required times (by default or their own).
int sp_po_req_times_set(network_t* network);

/* ------------------------------------------------------------------------ */
/* Critical-path utilities                                                   */
/* ------------------------------------------------------------------------ */

// After a delay trace: crit_slack from the smallest output slack and thresh
// (-1 when every output slack is positive); a node is critical when its rise
// or fall slack is below crit_slack.
void set_speed_thresh(network_t* network, speed_options_t* options);
int speed_critical(node_t* node, speed_options_t* options);
// The level of a node while a levelling runs (inputs 0, any other node one
// above its highest fanin), and the order of two nodes by level.
int assign_level(node_t* node);
int level_cmp(node_t** a, node_t** b);
// The critical nodes other than primary outputs with their levels (a new
// table); max_level the highest, -1 with none.
st_table_t* speed_levelize_crit(network_t* network, speed_options_t* options, int* max_level);
// The level listing of the nodes (all, or the listed ones and their
// transitive fanin; with crit_only those of slack at most thresh), printed
// when asked; the highest level met.
int speed_print_level(network_t* network, array_t* nodes, double thresh, int crit_only, int print);
// A new node computing cube i of the node.
node_t* speed_dec_node_cube(node_t* node, int i);
// Keeps only the cubes of the node all of whose literals arrive by `limit`.
void speed_del_critical_cubes(node_t* node, speed_options_t* options, double limit);
// Gate areas of a mapped network, else factored literals of its nodes.
double sp_get_netw_area(network_t* network);
// The latest output arrival under the model, and the area of a delay-mapped
// copy of the network.
void speed_get_stats(network_t* network, library_t* library, delay_model_t model, double* delay,
                     double* area);
// Deletes a node and, in turn, the internal fanins that fed only it.
void speed_network_delete_node(network_t* network, node_t* node);
// Collapses a node of at most one fanin into its fanouts and deletes it when
// nothing reads it any more.
void speed_delete_single_fanin_node(network_t* network, node_t* node);
// The library's smallest buffer and inverter; null when it has none.
lib_gate_t* sp_lib_get_buffer(library_t* library);
lib_gate_t* sp_lib_get_inv(library_t* library);
// The gate of smallest area of a class, or the largest; null for no class.
lib_gate_t* sp_get_gate(lib_class_t* class_p, int largest);
// The first fanin of the node with that long name, or null.
node_t* name_to_node(node_t* node, const char* name);

/* ------------------------------------------------------------------------ */
/* Subnetworks around a node                                                 */
/* ------------------------------------------------------------------------ */

// The node's function as a network of its own: an input per fanin (named
// like it) and one output, carrying the node's timing environment: the
// fanins' arrivals (the speed package's own, or the last delay trace's), the
// drive settings and the load the node drives.
network_t* speed_network_create_from_node(node_t* node, speed_options_t* options,
                                          int use_speed_arrivals);
// Copies the terminal settings of a node to its counterpart in such a
// subnetwork (load for an output, arrival for an input); 1.
int speed_delay_parameters_dup(node_t* from, node_t* to, speed_options_t* options,
                               int use_speed_arrivals);
// New copies of the subnetwork's nodes, every node after all of its fanouts
// (the output's copy first, then the new root); they read each other, and
// the node's fanins of the same names in place of the subnetwork's inputs.
// Their fanout records are not registered. With `gates`, each copy is
// entered with the gate bound to its original.
array_t* network_and_node_to_array(network_t* subnetwork, node_t* node, st_table_t* gates);
// Copies of every node of a network reading each other, fanouts registered.
array_t* network_to_array(network_t* network);

/* ------------------------------------------------------------------------ */
/* Collapsing within a distance                                              */
/* ------------------------------------------------------------------------ */

// Collapses the critical internal fanins of the node, up to `dist` levels,
// into it; simplifies it and deletes the logic nothing reads any more.
void speed_absorb(node_t* node, speed_options_t* options);
// The same for a given region (the root first); `marks` (may be null: every
// region node counts as marked) tells the nodes that are to be collapsed.
void speed_absorb_array(node_t* root, speed_options_t* options, array_t* region, st_table_t* marks);

/* ------------------------------------------------------------------------ */
/* Timing-driven decomposition                                               */
/* ------------------------------------------------------------------------ */

// The node rebuilt from 2-input gates in a subnetwork of its own, the best
// of `num_tries` attempts, as new nodes ready to be spliced in (see
// network_and_node_to_array). Never null: failures end the process.
array_t* speed_decomp(node_t* node, speed_options_t* options, int use_speed_arrivals);
// The same with default options for the area weight and delay model.
array_t* speed_decomp_interface(node_t* node, double coeff, delay_model_t model);
// Decomposes the node in place into 2-input AND/OR logic; 1.
int speed_and_or_decomp(network_t* network, node_t* node, speed_options_t* options);
// Decomposes a single-cube node into a tree of 2-input ANDs combining the
// earliest inputs first; with `invert` the output is complemented; 1.
int speed_and_decomp(network_t* network, node_t* node, speed_options_t* options, int invert);
// Collapses every internal buffer and inverter into the fanouts that are not
// primary outputs, deleting it once nothing reads it.
void speed_adjust_phase(network_t* network);

// Factors the node by the kernel (or its quotient) that best combines late
// inputs near the output, recursively, down to 2-input gates; 1.
int speed_decomp_network(network_t* network, node_t* node, speed_options_t* options, int attempt);
// The same with double-cube divisors; 1.
int speed_2c_decomp(network_t* network, node_t* node, speed_options_t* options, int attempt);
// The delay estimate `t` and the literal saving `a` of dividing by `divisor`
// with quotient `quotient`; 10000 for both when the divisor has under two
// fanins.
void node_evaluate(node_t* divisor, node_t* quotient, speed_options_t* options, double* t,
                   double* a);
// Callbacks of the kernel and double-cube divisor enumerations.
int evaluate_kernel(node_t* kernel, node_t* cokernel, void* context);
int sp_eval_2c_kernel(void* divisor, node_t* divisor_node, void** chosen, void* context);

/* ------------------------------------------------------------------------ */
/* Node weights                                                              */
/* ------------------------------------------------------------------------ */

// Weight of every critical internal node (intptr_t values; 100000 marks a
// node to avoid); prints the weights of the listed nodes when given. Needs a
// delay trace and crit_slack. The caller frees the table.
st_table_t* speed_compute_weight(network_t* network, speed_options_t* options, array_t* nodes);
// Timing score and duplicated area of the node's collapsed region; 0 when
// the node is to be avoided.
int speed_weight(node_t* node, speed_options_t* options, double* timing, int* area);
// Records one leaf of a region: its arrival and its available time.
void weight_compute(node_t* leaf, array_t* arrivals, array_t* avails, double root_arrival,
                    double* min_arr, double* max_arr, double* min_avail, double* sum_arr,
                    double* sum_avail);
// Enters the region nodes that collapsing would duplicate in `dup_table`
// (with their side required times unless mode is 4) and returns their area.
double sp_compute_duplicated_area(array_t* region, st_table_t* region_table, st_table_t* dup_table,
                                  int mode);
// The required times (rise, fall) at the node from the fanouts outside the
// region: a new pair the caller frees with FREE.
double* sp_compute_side_req_time(node_t* node, st_table_t* region_table, st_table_t* dup_table,
                                 int mode);
// Adds the node's gate area, or literal count, to *sum; 0.
int speed_weight_count_lit(node_t* node, void* record, double* sum);
// Sorts keys[1..n] ascending moving other[1..n] in step; replaces the sorted
// values w[1..n] by their ranks, ties getting the mean rank.
void speed_sort2(int n, double* keys, double* other);
void speed_rank(int n, double* sorted);

/* ------------------------------------------------------------------------ */
/* Buffering                                                                 */
/* ------------------------------------------------------------------------ */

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

/* ------------------------------------------------------------------------ */
/* Older speed-up engine                                                     */
/* ------------------------------------------------------------------------ */

// One pass: the critical nodes of a minimum-weight cutset, collapsed within
// the distance and rebuilt from 2-input gates; afterwards no output reads a
// buffer.
void speed_up_network(network_t* network, speed_options_t* options);
// Rebuilds one node from 2-input gates when it is worth it, else only
// brings its arrival up to date.
void speed_up_node(network_t* network, node_t* node, speed_options_t* options,
                   int use_speed_arrivals);
// The same with default options for the area weight and delay model.
void speed_node_interface(network_t* network, node_t* node, double coeff, delay_model_t model);
// The whole network decomposed once into 2-input gates; 0.
int speed_init_decomp(network_t* network, speed_options_t* options);
// Splices a decomposition (see speed_decomp) in place of the node's
// function; the array's nodes are taken over or freed, the array is not.
void speed_replace(network_t* network, node_t* node, array_t* decomposition,
                   speed_options_t* options);
// The order of two cutset nodes: a node before those of its transitive
// fanin, reversed for nodes flagged in the region selection's records.
int sp_compare_cutset_nodes(node_t** a, node_t** b);
// A sorted copy of the cutset nodes; `info` may be null.
array_t* sp_generate_revised_order(array_t* nodes, speed_options_t* options, st_table_t* info);
// 1 when some fanout of the node is a primary output.
int speed_is_fanout_po(node_t* node);

/* ------------------------------------------------------------------------ */
/* Network buffering                                                         */
/* ------------------------------------------------------------------------ */

// Buffers the critical nodes, outputs first, pass after pass, each pass
// ending with an area recovery; 1 when some node was buffered.
int speed_buffer_network(network_t* network, buf_options_t* options);
// Buffers the fanouts of one node; 0 when it has fewer than `fanout_limit`.
int speed_buffer_node(network_t* network, node_t* node, buf_options_t* options, int constrained);
// Buffers the listed nodes; 1 when some node was buffered.
int speed_buffer_array_of_nodes(network_t* network, buf_options_t* options, array_t* nodes);
// Downsizes gates of a mapped network while the worst slack holds; 1 when
// some gate was replaced.
int speed_buffer_recover_area(network_t* network, buf_options_t* options);
// Lists the gates that drive more than a pin allows; returns 0.
int sp_satisfy_max_load(network_t* network, buf_options_t* options);
// 1 when a node's gate drives more than the load limit of one of its pins.
int sp_max_load_violation(node_t* node);
// A whole buffering run with its own options; 1 when it changed something
// (or when the timing failed, after printing the reason).
int buffer_network(network_t* network, int fanout_limit, int trace, double epsilon, int one_node,
                   int decompose);
