// Public interface of the speed package: the option records of the speed-up
// and buffering operations, the package's own arrival times, the critical-path
// utilities, subnetworks around a node and collapsing within a distance.
#pragma once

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
extern int twocube_timeout_occured;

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
    int trace;              // print the delay as the algorithm proceeds
    double epsilon;         // width of the critical window
    double crit_slack;      // slack threshold of the critical test
    int one_node;           // stop after the first pass
    int decompose;          // decompose complex gates while buffering
    int debug;              // verbosity
    int fanout_limit;
    int transformations;    // bit mask: 1 repowering, 2 unbalanced split, 4 balanced partition
    int max_load_only;      // only list the gates that violate their maximum load
    int warn_defaults;      // report applied terminal defaults; reject slack losses
    array_t* buffers;       // buf_impl_t pointers: every entry of buffer_list, in order
    lsList_t* buffer_list;  // inverters first, then buffers, each by decreasing area
    int num_buffers;        // entries of buffers
    int num_inverters;      // the first num_inverters entries invert
    double auto_route;      // wire load per fanout connection
    delay_model_t model;    // mapped with the library, else unit-fanout
    st_table_t* node_table; // nodes already buffered in the current pass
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
