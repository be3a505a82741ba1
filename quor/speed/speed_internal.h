// Helpers shared inside the speed package.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "network/network.h"
#include "node/node.h"
#include "speed/speed.h"

/* ------------------------------------------------------------------------ */
/* Selection of local transformations                                        */
/* ------------------------------------------------------------------------ */

struct local_trans_t;

// A transformation: a new network computing what the region computes,
// timed under the options' model (the region itself is left alone); null
// for a null region.
typedef network_t* (*sp_optimize_fp_t)(network_t* region, local_trans_t* row,
                                       speed_options_t* options);
// What measures a resynthesised region at one of its terminals.
typedef delay_time_t (*sp_delay_fp_t)(node_t* node);

// One local transformation.
struct local_trans_t {
    const char* name; // the name given to speedup_alg
    sp_optimize_fp_t optimize;
    sp_delay_fp_t delay_func;
    int group; // 0 no restructuring, 1 fanout restructuring, 2 logic restructuring
    int on;    // 1 in the current selection
    int type;  // 0 arrival (logic cone), 1 required (fanout pins), 2 slack (dual)
};

constexpr int SP_NUM_LOCAL_TRANS = 12;
// Every transformation with its default switch; a row's index is the
// transformation's index everywhere in the engine.
extern const local_trans_t local_transforms[SP_NUM_LOCAL_TRANS];

// The selection of local transformations (copies of the table's rows, made
// on the first call): with argc 0 unchanged, otherwise only the rows named
// active (unknown names are ignored).
array_t* sp_get_local_trans(int argc, char** names);
// Frees the rows and the selection and clears the pointer; null is ignored.
void sp_free_local_trans(array_t** selection);
// The active and the inactive rows' names on quorout; nothing for null.
void sp_print_local_trans(array_t* selection);
// The number of active rows (of a type: -1 for a type above 2); 0 without
// a selection.
int sp_num_active_local_trans(speed_options_t* options);
int sp_num_local_trans_of_type(speed_options_t* options, int type);
// The row of an index; null out of range or without a selection.
local_trans_t* sp_local_trans_from_index(speed_options_t* options, int index);

/* the delay evaluations */
delay_time_t new_delay_arrival(node_t* node);
delay_time_t new_delay_required(node_t* node);
[[noreturn]] delay_time_t new_delay_slack(node_t* node);

/* the transformations */
network_t* sp_noalg_opt(network_t* region, local_trans_t* row, speed_options_t* options);
network_t* sp_fanout_opt(network_t* region, local_trans_t* row, speed_options_t* options);
network_t* sp_duplicate_opt(network_t* region, local_trans_t* row, speed_options_t* options);
network_t* sp_and_or_opt(network_t* region, local_trans_t* row, speed_options_t* options);
network_t* sp_divisor_opt(network_t* region, local_trans_t* row, speed_options_t* options);
network_t* sp_2c_kernel_opt(network_t* region, local_trans_t* row, speed_options_t* options);
network_t* sp_comp_div_opt(network_t* region, local_trans_t* row, speed_options_t* options);
network_t* sp_comp_2c_opt(network_t* region, local_trans_t* row, speed_options_t* options);
network_t* sp_cofactor_opt(network_t* region, local_trans_t* row, speed_options_t* options);
network_t* sp_bypass_opt(network_t* region, local_trans_t* row, speed_options_t* options);
network_t* sp_dual_opt(network_t* region, local_trans_t* row, speed_options_t* options);

/* ------------------------------------------------------------------------ */
/* Commands                                                                  */
/* ------------------------------------------------------------------------ */

int com_speedup_alg(network_t** network, int argc, char** argv);
int com_print_level(network_t** network, int argc, char** argv);
int com__print_fanout(network_t** network, int argc, char** argv);
int com__report_delay_data(network_t** network, int argc, char** argv);
int com__speed_delay(network_t** network, int argc, char** argv);
int com__is_2ip_and(network_t** network, int argc, char** argv);

int com_speed_up(network_t** network, int argc, char** argv);
int com__part_collapse(network_t** network, int argc, char** argv);
int com__print_cutset(network_t** network, int argc, char** argv);
int com__print_weight(network_t** network, int argc, char** argv);

// The start of the commands that take the speed-up options: the option
// parser and the error buffer reset, the defaults with `interactive` set,
// then the arguments; 0, or 1 after a parse error.
int speed_command_options(speed_options_t* options, int argc, char** argv);
// A failed delay trace: the error buffer's text and a newline on quorout; 1.
int speed_trace_failed();

/* ------------------------------------------------------------------------ */
/* Reports                                                                   */
/* ------------------------------------------------------------------------ */

// A network measured for the speed-up reports: the latest output arrival
// (the smallest output slack when the outputs carry required times), that
// output's name (empty without one) and the network's area.
struct speed_measure_t {
    double value = 0.0;
    std::string name;
    double area = 0.0;
};
// Traces the network under the options' model and measures it; 0 when the
// trace failed (the error buffer says why).
int speed_measure_network(network_t* network, speed_options_t* options, speed_measure_t* measure);
// "\tDelay  before -> after Area ..." (Slack with required times) on quorout.
void speed_print_report_line(speed_options_t* options, const speed_measure_t& before,
                             const speed_measure_t& after);

// Every node of the network on quorout as the `print` command shows it,
// without going through the interpreter (no alias, no autoexec, no undo
// copy).
void speed_print_network(network_t* network);

// The timing summary of a traced network: outputs, area, latest arrival,
// largest and smallest output slack, negative slack and failing outputs.
void sp_print_delay_data(FILE* stream, network_t* network);

/* ------------------------------------------------------------------------ */
/* Arrival times                                                             */
/* ------------------------------------------------------------------------ */

// "Setting negative arrival time ..." followed by the node.
void speed_print_negative_arrival(node_t* node, delay_time_t arrival);
// The arrival of a node from its fanins' arrivals (in fanin order) by the
// phase of each fanin; a constant arrives at (0, 0). `warning` is printed
// under debugging for a negative pin delay.
delay_time_t speed_combine_fanin_arrivals(node_t* node, const std::vector<delay_time_t>& arrivals,
                                          speed_options_t* options, const char* warning,
                                          int report_unknown_phase);

/* ------------------------------------------------------------------------ */
/* Library gates                                                             */
/* ------------------------------------------------------------------------ */

// The smallest-area gate of the library's class of the one-output function
// written as equations; null without a library or such a class.
lib_gate_t* speed_smallest_gate(library_t* library, const char* equations);

/* ------------------------------------------------------------------------ */
/* Timing-driven decomposition                                               */
/* ------------------------------------------------------------------------ */

// Under debugging, the node and the arrivals of its fanins.
void speed_print_decomp_header(node_t* node, speed_options_t* options);
// The arrival below which an input of the node counts as early in decomposition
// attempt `attempt`; 10000 when the inputs arrive within 0.001 of each other.
double speed_criticality_limit(node_t* node, speed_options_t* options, int attempt);
// The fallback of both divisor searches: AND-OR decomposition, then (without
// explicit inverters) a node left with one fanin is collapsed away.
void speed_and_or_fallback(network_t* network, node_t* node, speed_options_t* options,
                           const char* file, int line, const char* message);

/* ------------------------------------------------------------------------ */
/* Buffering                                                                 */
/* ------------------------------------------------------------------------ */

// The node daemons of the buffer records.
void buffer_alloc(node_t* node);
void buffer_free(node_t* node);

// A node's buffer record, made on first use for a node that came before the
// daemons.
inline buffer_t* buffer_of(node_t* node) {
    if (!node->buffer_slot)
        buffer_alloc(node);
    return (buffer_t*)node->buffer_slot;
}

// The unit pin record, and its block and drive.
extern delay_pin_t buffer_unit_fanout_delay_model;
extern const delay_time_t sp_unit_fanout_block;
extern const delay_time_t sp_unit_fanout_drive;
// (BUF_LARGE_REQ_TIME, BUF_LARGE_REQ_TIME).
extern const delay_time_t large_req_time;

/* delay arithmetic */
void sp_compute(int phase, delay_time_t* required, double delay_rise, double delay_fall);
void sp_buf_req_time(node_t* node, buf_options_t* options, int pin, delay_time_t* required,
                     double* load);
double sp_get_pin_load(node_t* node, delay_model_t model);
delay_time_t sp_get_input_drive(node_t* node, delay_model_t model, int* phase);
int sp_buf_get_crit_fanin(node_t* node, delay_model_t model);
void sp_buf_annotate_gate(node_t* node, buf_options_t* options);

/* the library's buffers and inverters */
int speed_lib_buffers(library_t* library, buf_options_t* options, double* min_buffer_delay);
void sp_insert_buf_in_list(lsList_t* list, lib_gate_t* gate);
int sp_compare_buf(void* a, void* b);
void buf_set_buffers(network_t* network, int use_library, buf_options_t* options);
void sp_buf_array_from_list(buf_options_t* options);
void buf_free_buffers(buf_options_t* options);
void speed_free_buffer_list(lsList_t* list);
void speed_dump_buffer_list(FILE* stream, lsList_t* list);
const char* sp_name_of_impl(node_t* node);
const char* sp_buffer_name(buf_impl_t* impl);
// Twice the input load of the library inverter, for the listing.
extern double sp_inv_load;

/* library gates of nodes */
void sp_replace_lib_gate(node_t* node, lib_gate_t* old_gate, lib_gate_t* new_gate);
lib_gate_t* buf_get_gate_version(lib_gate_t* gate, int k);
void sp_set_inverter(node_t* node, node_t* fanin, lib_gate_t* gate);
void sp_implement_buffer_chain(network_t* network, node_t* node);
int buf_load_constraint_met(node_t* node);

/* critical nodes and defaults */
void set_buf_thresh(network_t* network, buf_options_t* options);
int buf_critical(node_t* node, buf_options_t* options);
void buf_set_pipo_defaults(network_t* network, buf_options_t* options, st_table_t** po_table,
                           st_table_t** pi_table);
int buf_failed_slack_test(node_t* node, buf_options_t* options, int version, delay_time_t required,
                          double load);

/* recursive fanout buffering */
int sp_buffer_recur(network_t* network, buf_options_t* options, buf_fanout_data_t* data,
                    delay_time_t aim, int* counter);
delay_pin_t* sp_get_versions_of_node(node_t* node, buf_options_t* options, int* count,
                                     double** areas);
int buf_compare_fanout(const void* a, const void* b);
void buf_dump_fanout_data(FILE* stream, buf_fanout_entry_t* entries, int count);
int sp_replace_cell_strength(network_t* network, buf_options_t* options, buf_fanout_data_t* data,
                             delay_pin_t* versions, int num_versions, delay_time_t pos_required,
                             delay_time_t neg_required, double pos_load, double neg_load,
                             delay_time_t* saving);
int buf_evaluate_trans2(network_t* network, buf_options_t* options, buf_fanout_data_t* data,
                        delay_pin_t* versions, double* areas, int num_versions, double* cum_pos,
                        double* cum_neg, delay_time_t aim, int* counter);

// The options record of the mapper's buffering runs.
buf_options_t* buf_map_options();

/* versions of a driver */
// 1 when a call's only version is the driver's own pin record: the driver
// is the run's root and repowering is off.
int buf_versions_are_own_pin(buf_options_t* options, buf_fanout_data_t* data);
// That one version and its area (new arrays).
delay_pin_t* buf_own_pin_version(node_t* node, buf_options_t* options, double** areas);
// 1 when the driver already is the given version.
int buf_driver_in_version(buf_options_t* options, node_t* node, int version);
// The driver becomes the version: a unit of the same phase (bound to its
// gates, keeping the timed pin), or, with `rebind_gate`, the gate of that
// index in its class; nothing for its own pin record or a primary input.
void buf_set_driver_version(network_t* network, buf_options_t* options, node_t* node, int version,
                            int own_pin, int rebind_gate);
// A new or reused buffer or inverter node of a restructuring becomes the
// unit (bound to its gates) with its timing.
void buf_set_role_node(network_t* network, node_t* node, buf_impl_t* impl, double load,
                       delay_time_t required, delay_time_t prev_drive, int prev_phase);

/* comparisons of required times */
// Improvements count only beyond this.
constexpr double BUF_EPSILON = 1e-6;
// 1 when a is later than b by more than BUF_EPSILON in rise and in fall.
int buf_later_by_eps(delay_time_t a, delay_time_t b);
delay_time_t buf_earlier(delay_time_t a, delay_time_t b);
// The required time at the input of a version driving `load` to meet
// `output`, less the delay its input load adds to its own driver.
delay_time_t buf_version_input_required(const delay_pin_t& version, delay_time_t output,
                                        double load, delay_time_t prev_drive);
// A driver's required time less the delay its input load adds to its own
// driver.
delay_time_t buf_driver_input_required(node_t* node, buf_options_t* options);

/* fanout entries */
// Sorts the entries by buf_compare_fanout, keeping the order of equals.
void buf_sort_fanouts(buf_fanout_data_t* data);
// c[0] = 0 and c[i+1] = c[i] + the load of entry i, for `count` entries.
std::vector<double> buf_cumulative_loads(buf_fanout_entry_t* entries, int count);
// The earliest required time of entries from .. to-1 (large_req_time when
// there are none).
delay_time_t buf_earliest_required(buf_fanout_entry_t* entries, int from, int to);

/* the unbalanced split of a driver's fanouts */
// The problem: a driver's sorted fanouts with their cumulative loads, its
// versions and the required time to reach at its input.
struct trans3_problem_t {
    buf_options_t* options;
    buf_fanout_data_t* data;
    delay_pin_t* versions;
    double* areas;
    int num_versions;
    std::vector<double> cum_pos; // over the positive entries
    std::vector<double> cum_neg; // over the negative entries
    delay_time_t prev_drive;     // of the driver's own driver
    delay_time_t target;
};

// One combination: gI the inverter of the critical negative fanouts, t the
// positive fanouts kept at the driver, b the unit of the other positive
// fanouts, s the negative fanouts kept on gI, B the unit of the other
// negative fanouts; b and B both invert (inverting shape) or both buffer.
struct trans3_choice_t {
    int gI = 0, t = 0, b = 0, s = 0, B = 0, version = -1;
    bool inverting = false;
    bool has_gI = false, has_b = false, has_B = false;
    delay_time_t req_gI{}, req_b{}, req_B{};          // required times at the role inputs
    double load_gI = 0.0, load_b = 0.0, load_B = 0.0; // loads the roles put on their drivers
    delay_time_t output{};                            // required time at the driver's output
    double load = 0.0;                                // load the driver drives
    delay_time_t input{};                             // required time at the driver's input
    double area = 0.0;
};

// Times one combination.
trans3_choice_t buf_trans3_evaluate(const trans3_problem_t& problem, int gI, int t, int b, int s,
                                    int B, int version);
// The best combination (version -1 when none was tried); *met when it
// reaches the target.
trans3_choice_t buf_trans3_search(const trans3_problem_t& problem, bool* met);

/* ------------------------------------------------------------------------ */
/* Restructuring speed-up engine                                             */
/* ------------------------------------------------------------------------ */

// One pass of the restructuring engine: 1 when some region was improved,
// 0 when nothing was, -1 when nothing could be gained.
int new_speed(network_t* network, speed_options_t* options);

// A pass of a speed-up engine over the network; the engine's result.
typedef int (*speed_pass_fp_t)(network_t* network, speed_options_t* options);
// One pass of the engine the options choose (the older engine gives 0).
int speed_run_pass(network_t* network, speed_options_t* options);
// One pass reported as the value, area and critical output before and
// after; 1 when a delay trace failed (no pass when it failed before).
int speed_up_one_pass(network_t* network, speed_options_t* options, speed_pass_fp_t pass);

/* ------------------------------------------------------------------------ */
/* Older speed-up engine                                                     */
/* ------------------------------------------------------------------------ */

// A node remembered across changes that may delete it.
struct speed_node_ref {
    node_t* node;
    std::string name;
    int id;
};
speed_node_ref speed_remember_node(node_t* node);
// 1 when the remembered node is still in the network (found by its name,
// with the same address and id).
int speed_node_still_there(network_t* network, const speed_node_ref& ref);
// 1 when the node is rebuilt from 2-input gates: internal, with literals,
// and more than two fanins or more than one cube.
int speed_is_decomposable(node_t* node);
// Re-expresses a new node of at least two fanins with a small neighbour
// (a fanout of its fanins, of at most two fanins and one fanout, not in
// `pending`); a node left with one fanin is folded into its readers and
// deleted when nothing reads it. 1 when it was deleted.
int speed_resub_node(network_t* network, node_t* node, st_table_t* pending);
// Whether the node carries a transformation of the required type in the
// region selection's records `info`.
int sp_cutset_node_flagged(node_t* node, speed_options_t* options, st_table_t* info);

/* ------------------------------------------------------------------------ */
/* Network buffering, area recovery and load checks                          */
/* ------------------------------------------------------------------------ */

// The nodes in depth-first order from the inputs (every node after its
// fanouts).
std::vector<node_t*> sp_nodes_from_input(network_t* network);
// The aim of buffering one node and the largest input load its new version
// may present.
delay_time_t sp_buf_get_target(node_t* node, buf_options_t* options, int constrained,
                               double* max_ip_load);
// Adds the node and the buffering nodes below it to the buffered set.
void sp_already_buffered(st_table_t* set, node_t* node);
// The arrival at the node's output were it bound to `gate`; *violation 1
// when a fanin's slack would drop below `threshold`.
delay_time_t buf_get_new_arrival_time(node_t* node, lib_gate_t* gate, double threshold,
                                      int* violation);
