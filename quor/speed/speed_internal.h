// Helpers shared inside the speed package.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "network/network.h"
#include "node/node.h"
#include "speed/speed.h"

struct ex_kernel_cubes_t;

struct bdd_t;

// A pass of a speed-up engine over the network; the engine's result.
typedef int (*speed_pass_fp_t)(network_t* network, speed_options_t* options);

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

/* the shared steps of the transformations */
// Under the mapped model the result is mapped again (the unmapped one
// freed); then it is traced under the options' model.
network_t* sp_finish_transform(network_t* result, speed_options_t* options);
// The node driving the region's first output.
node_t* sp_region_root(network_t* region);
// 1 for a root of SP_REGION_CUBE_LIMIT cubes or more, which is left
// undecomposed.
constexpr int SP_REGION_CUBE_LIMIT = 200;
int sp_region_too_wide(node_t* root);
// 1 when every cover of the root's function over its own fanins has
// SP_REGION_CUBE_LIMIT cubes or more (shown by points of the function no
// implicant joins); 0 when that is not shown.
int sp_region_stays_too_wide(node_t* root);
// The root's function replaced by its minimised form without complement
// (node_simplify), taken from memory when an equal root was simplified
// before; the memory goes with sp_release_simplified_roots. A too wide root
// whose cubes no minimiser can merge or grow (over distinct fanins, any two
// conflicting in two variables or more) keeps its cubes after containment
// alone: the same cubes, possibly in another order, and still too wide. A
// root that every cover leaves too wide is left as it is (the caller drops
// too wide roots).
void sp_simplify_region_root(node_t* root);
void sp_release_simplified_roots();

/* the time-limit notices of the divisor family: they set the flags */
void div_timeout_handler();
void comp_div_timeout_handler();
void twocube_timeout_handler();
void comp_2c_timeout_handler();

/* buffering parameters shared by the fanout transformations */
// The parameters, set up on first use for the network under the model.
buf_options_t* nsp_init_buf_param(network_t* network, delay_model_t model);
// Releases the parameters' buffer lists; nothing when they are not set up.
void nsp_free_buf_param();
// Area recovery of a mapped network with the shared parameters (released
// afterwards); 1 when some gate was replaced.
int nsp_downsize_non_crit_gates(network_t* network, delay_model_t model);

/* the duplicate transformation */
// The earliest required time at the inputs' wires less the delay their
// load adds to their drivers (10000 without inputs).
delay_time_t nsp_min_req_time(network_t* network, delay_model_t model);
// Most critical fanout entry first; equal within 1e-6 on both edges.
int nsp_fanout_compare(const void* a, const void* b);

/* ------------------------------------------------------------------------ */
/* Region networks                                                           */
/* ------------------------------------------------------------------------ */

// Region terminals are named after the node they stand for: an input
// "driver#position", a fanout-region output "sink%pin".
constexpr char SP_INPUT_MARK = '#';
constexpr char SP_OUTPUT_MARK = '%';
std::string sp_terminal_name(const char* node_name, char mark, int index);
// The name without its suffix (cut at the first '#', else at the first '%').
std::string nsp_base_name(const char* name);

// The engine's copy of a network: fresh nodes with names, flags, fanins,
// covers, delay and mapping records, and every record the network carries;
// each source node's copy field points at its copy. Null for null.
network_t* speed_network_dup(network_t* network);
// The nodes of a node's collapse region (the root first) by the options'
// region method; `levels` receives each node's remaining level.
array_t* new_speed_collapse_bfs(node_t* root, speed_options_t* options, st_table_t* levels);
// The collapse region of an internal node as a network named after it
// (null for other nodes); *dup_area the area of its nodes that also feed
// other logic.
network_t* sp_get_network_to_collapse(node_t* node, speed_options_t* options, double* dup_area);
// The fanout region: the node, an input per fanin, an output per fanout pin.
network_t* buf_get_fanout_network(node_t* node, speed_options_t* options);
// The largest load the signal at input `pin` of the node may drive.
double nsp_get_load_limit(node_t* node, int pin, speed_options_t* options);
// The dual region is never built: a message and null.
network_t* nsp_get_dual_network(node_t* node, speed_options_t* options);
// 1 when some fanout of the node is a primary output.
int new_speed_is_fanout_po(node_t* node);
// The node of the name's base name; null when there is none.
node_t* nsp_network_find_node(network_t* network, const char* name);
// For a fanout-region output name "sink%pin": the sink node and the pin.
node_t* nsp_get_orig_edge(network_t* network, const char* name, node_t** node, int* pin);
// The node of the name, else of the last name of its replacement chain in
// the string table `aliases`.
node_t* nsp_find_equiv_node(network_t* network, st_table_t* aliases, const char* name);
// Moves every fanout of `old_node` to `new_node`.
void sp_patch_fanouts_of_node(node_t* old_node, node_t* new_node);
// The region's terminals and nodes under a title, for debugging.
void sp_print_network(network_t* network, const char* title);

/* ------------------------------------------------------------------------ */
/* Transformation weights                                                    */
/* ------------------------------------------------------------------------ */

// A critical node priced with every active transformation.
struct weight_info_t {
    network_t* collapse_net; // its collapse region (arrival-type transformations), or null
    network_t* dual_net;     // its dual region: always null
    network_t* fanout_net;   // its fanout region (required-type transformations), or null
    network_t* best_net;     // the best transformation's result, filled by the selection
    delay_time_t arrival;    // when priced
    delay_time_t slack;      // when priced
    int crit_pin;            // critical input pin; -1 without a fanout region
    double old_load;         // load at the critical pin
    delay_time_t old_required; // required time at the critical pin's wire
    double load;             // output load
    double region_area;      // area of the collapse region
    double dup_area;         // area of the region nodes that also feed other logic
    double* saving;          // per transformation index, of the evaluated ones
    double crit_slack;       // the options' critical slack when priced
    double* area;            // area cost per transformation index
    int best;                // index of the best transformation, -1 for none
    int can_invert;          // 1 when no fanout is a primary output
    double eps;              // guaranteed saving at this node
    int eps_set;             // 1 once eps is computed
};

// A new record for a selection of `rows` transformations: no regions, no
// best, zero savings and areas.
weight_info_t* new_weight_info(int rows);
// Prices the critical nodes (after a delay trace and set_speed_thresh) into
// `weights` (node -> record) and stores the network's guaranteed saving; a
// second pass at the predicted slack may raise the options' crit_slack.
void new_speed_compute_weight(network_t* network, speed_options_t* options, st_table_t* weights,
                              double* guaranteed);
// Whether a transformation of (saving, area) beats the best so far (an
// evaluated one); with benefit_cost, by saving per area.
int sp_transform_is_better(double saving, double area, double best_saving, double best_area,
                           int benefit_cost);
// The delay removed when the single-input node driving the output goes and
// its fanin drives the output directly.
delay_time_t nsp_compute_delay_saving(node_t* po, node_t* inverter, delay_model_t model);
// Frees every record with its networks, and the table.
void new_free_weight_info(st_table_t* weights);

/* ------------------------------------------------------------------------ */
/* Cutting regions out and splicing them back                                */
/* ------------------------------------------------------------------------ */

// One chosen region on its way through the engine.
struct collapse_record_t {
    char* name;                // the chosen node's name
    node_t* node;              // the chosen node
    network_t* network;        // the working region
    network_t* old_network;    // the region as cut
    local_trans_t* trans;      // the chosen transformation
    array_t* deltas;           // side-path changes (doubles)
    delay_time_t old_delay;    // the value to beat
    int pin;                   // the critical pin (required type)
    speed_options_t* options;
    int can_invert;            // 1 when no fanout of the node is a primary output
    st_table_t* adjust;        // source input -> delay_time_t* taken off its region input
    st_table_t* names;         // region terminal name -> node standing for it
};

collapse_record_t* sp_create_collapse_record(node_t* node, weight_info_t* w,
                                             speed_options_t* options, local_trans_t* trans);
void nsp_free_collapse_record(collapse_record_t* record);
// Corrects a measured output arrival of a type-0 region for an inverter at
// its root that the fanouts could absorb.
void new_speed_adjust_po_arrival(collapse_record_t* record, delay_model_t model, delay_time_t* t);
// Cuts the region of `node` out of `source`, leaving placeholder inputs and
// boundary outputs; `names` (may be null) receives terminal name -> node.
void sp_delete_network(speed_options_t* options, network_t* source, node_t* node,
                       network_t* region, st_table_t* selected, st_table_t* weights,
                       st_table_t* names);
// Splices a resynthesised region into `source` in place of its
// placeholders; its new root is appended to `roots` unless merged into an
// equal node (`names` then records the replacement, as string copies).
void sp_append_network(speed_options_t* options, network_t* source, network_t* region,
                       local_trans_t* trans, st_table_t* names, array_t* roots);

/* ------------------------------------------------------------------------ */
/* Region selection                                                          */
/* ------------------------------------------------------------------------ */

// The nodes to transform: a cutset of the critical cones chosen by cost
// and tried on copies of the network; empty when nothing can be selected,
// null after "ERROR: no solution found". May fill the records' best_net.
array_t* new_speed_select_xform(network_t* network, speed_options_t* options, st_table_t* weights,
                                double target);
// The most BDD nodes a selection may hold alive at once (0 for no bound).
// The selection functions of a large network's critical cones, and their
// conjunction, can outgrow any memory; a selection that would pass the
// bound stops searching and keeps the cutset it has chosen so far (none
// when its first attempt passes it).
extern long new_speed_selection_node_limit;
// The nodes of the variables set in a minimum-cost assignment of f (null
// for the constant 0), their total cost in *total.
array_t* nsp_best_selection(bdd_t* f, st_table_t* variables, int costs[], int else_cost,
                            int* total);
// Numbers the (node, complement) pairs of f from `next`, children first.
void nsp_dfs_bdd(bdd_t* f, st_table_t* numbers, st_table_t* nodes, int next, int* count);
// Table walkers that free a stored BDD or block and delete the entry.
int free_stbddt(char* key, char* value, char* arg);
int free_starray(char* key, char* value, char* arg);
// The set of the selection's nodes; except under the mapped model also the
// weighted nodes whose best transformation saves delay and area alike.
void sp_expand_selection(speed_options_t* options, array_t* selection, st_table_t* weights,
                         st_table_t** set);
// Drops the nodes without saving and those inside another chosen node's
// region, and sorts the rest in the cutset order.
void speed_reorder_cutset(speed_options_t* options, st_table_t* weights, array_t** selection);
// The cost of a weighted node of a transformation area `area` among
// `variables` variables (amax the largest area): with the objective the
// number of nodes counts first, else the area.
int sp_selection_cost(int area, int amax, int variables, int objective);
// The region of a record for a transformation's type.
network_t* sp_weight_region(weight_info_t* w, local_trans_t* row);

/* ------------------------------------------------------------------------ */
/* Restructuring engine                                                      */
/* ------------------------------------------------------------------------ */

int new_speed_recur(network_t* network, speed_options_t* options, int level);
// 1 and the gap between the worst and next-worst output slack, or 0.
int nsp_first_slack_diff(network_t* network, double* gap);
// Pins the required times of the outputs without their own for a pass.
st_table_t* speed_store_required_times(network_t* network);
void speed_restore_required_times(st_table_t* pinned);
// 1 when the wire into `pin` is critical within `limit` on either edge.
int nsp_critical_edge(node_t* node, int pin, delay_model_t model, double limit);
// The file the engine saves a network in before it stops; overridable for
// tests. Writes the network (the netlist form under the mapped model) to a
// new file under the temporary folder and returns its name (null when it
// could not be written).
char* sp_save_failed_network(network_t* network, speed_options_t* options);

/* ------------------------------------------------------------------------ */
/* Speed-up driver and plot                                                  */
/* ------------------------------------------------------------------------ */

// Passes on copies of the network while they improve it; the improved
// network replaces *network. 1 after a failed delay trace (reported), the
// last accepted network kept; else 0.
int speed_up_loop(network_t** network, speed_options_t* options);
// The same with a given pass.
int speed_up_loop_with(network_t** network, speed_options_t* options, speed_pass_fp_t pass);
// New mode: one loop at distance 3; fast mode: loops at 3, 4, 5, 4, 3.
int speed_up_script(network_t** network, speed_options_t* options);
// The loop for callers with plain parameters.
int speed_loop_interface(network_t** network, double thresh, double coeff, int dist,
                         delay_model_t model, int trace);
// The network, the critical nodes or the cutset as graphics blocks; nothing
// when graphics are off.
void do_speed_plot(network_t* network, const char* name, int critical, double thresh,
                   int cutset_flag, int gate_names, delay_model_t model, int dist, double coeff,
                   int new_mode, int region_flag);
int com__speed_plot(network_t** network, int argc, char** argv);

/* ------------------------------------------------------------------------ */
/* Generalized bypass transform                                              */
/* ------------------------------------------------------------------------ */

// The timing of a node as the bypass search reads it.
struct gbx_bp_record_t {
    double* fanin_slack;  // per fanin: the slack of the edge
    double* fanin_weight; // per fanin: the edge's delay, the larger of its two
    int* fanin_phase;     // per fanin: 0 positive, 1 negative, 2 binate, 3 unknown
    double slack;         // the node's slack, the smaller edge
    node_t* path_fanin;   // the fanin of smallest edge slack; null for inputs
    double off_path_slack; // second-smallest edge slack less the smallest
    char mark;            // set when the node lies on a recorded bypass
};

// A path of nodes that a signal `first` may skip.
struct gbx_bypass_t {
    node_t* first;          // the node whose signal is bypassed
    node_t* last;           // the last node of the path
    double weight;          // the path's delay; after tracing the gain over the multiplexer
    double slack;           // margin of the first edge, lowered along the path
    double side_arrival;    // latest arrival among the other fanins of the first path node
    double first_arrival;   // first's arrival, the later edge
    int cost;               // the weight given to the bypass in the cutset
    node_t* multi_fanout;   // the last path node seen with several fanouts, or null
    lsList_t* nodes;        // the path, from the node fed by first to last
    int inverting;          // 1 when the path inverts first
    double path_margin;     // smallest slack between the path and its side inputs
    std::vector<int>* ids;  // ids of first and of the path nodes, to tell deleted ones
};

/* module state of one run */
extern delay_model_t gbx_delay_model;
extern st_table_t* gbx_node_table;
extern lsList_t* bypasses;
extern st_table_t* bypass_table;
extern int start_node_mode;
extern int gbx_verbose_mode;
extern int print_bypass_mode;

/* node records */
gbx_bp_record_t* new_node_bp_record(node_t* node);
void gbx_init_node_table(network_t* network, delay_model_t model);
void gbx_clean_node_table(network_t* network);
void destroy_bp_record(gbx_bp_record_t* record);
gbx_bp_record_t* gbx_record(node_t* node);
double retrieve_slack(node_t* node, node_t* fanin);
double gbx_weight(node_t* node, node_t* fanin);
int retrieve_phase(node_t* node, node_t* fanin);
void print_node_bp_record(node_t* node, gbx_bp_record_t* record);

/* bypass records */
gbx_bypass_t* new_bypass(node_t* first, node_t* node, double weight, double slack, int inverting);
gbx_bypass_t* bypass_copy(gbx_bypass_t* bypass);
gbx_bypass_t* bypass_dup(gbx_bypass_t* bypass);
void free_bypass(gbx_bypass_t* bypass);
gbx_bp_record_t* bypass_new_add_node(gbx_bypass_t* bypass, node_t* next, node_t* prev);
gbx_bp_record_t* bypass_add_node(gbx_bypass_t* bypass, node_t* next, node_t* prev,
                                 double edge_weight);
void register_bypass(gbx_bypass_t* bypass);
void print_bypass(gbx_bypass_t* bypass);
void clean_global_tables();

/* searches */
node_t* path_fanout(node_t* node, double eps);
lsList_t* path_fanouts(node_t* node, double eps);
int bypass_is_extensible(gbx_bypass_t* bypass, node_t* next, node_t* prev, double edge_weight);
lsList_t* bypass_extension_fanouts(gbx_bypass_t* bypass, node_t* node);
void new_trace_bypass(node_t* node, node_t* fanin, double eps, double mux_delay, int model);
void newer_trace_bypass(node_t* node, node_t* fanin, double eps, double mux_delay, int model);
void extend_bypass(gbx_bypass_t* bypass, node_t* node, double mux_delay);
lsList_t* new_find_bypass_nodes(network_t* network, double eps, double mux_delay, int model);
lsList_t* newer_find_bypass_nodes(network_t* network, double eps, double mux_delay, int model);
void print_epsilon_network(network_t* network, double eps);
void print_epsilon_paths(node_t* node, double eps, std::vector<node_t*>& path);

/* construction and the driver */
int do_bypass_transform(network_t** network, double epsilon, int eps_from_target, double mux_delay,
                        int model, int search, int verbose, int use_cutset);
int do_GBX(network_t** network, int eps_from_target, double epsilon, int search, double mux_delay,
           double target, int target_given, int model, int use_cutset);
int do_gbx_transform(network_t* network, double epsilon, double mux_estimate, int model,
                     int search, double mux_delay);
int do_all_bypasses(network_t* network, double epsilon, double mux_estimate, double mux_delay,
                    int model, int search);
int take_bypass(gbx_bypass_t* bypass, network_t* network, int model, double mux_estimate,
                double mux_delay);
node_t* add_opt_boolean_diff(node_t* condition, network_t* network, int model);
int bypass_compare(const void* a, const void* b);
node_t* node_my_dup(node_t* node);
node_t* replace_fanin(node_t* f, node_t* g, node_t* h);
// The integer weights of the buckets of critical nodes: bucket 0 weighs
// base, every later bucket one more than the total of all before it
// (2^31 - 1 once that overflows).
std::vector<int> gbx_bucket_weights(const std::vector<int>& sizes, long long base);
// The bucket of a node of slack s within epsilon: floor(epsilon - s),
// clamped to the last bucket (floor(epsilon + 0.5)).
int gbx_bucket_of(double slack, double epsilon);

/* ------------------------------------------------------------------------ */
/* Commands                                                                  */
/* ------------------------------------------------------------------------ */

int com_speedup_alg(network_t** network, int argc, char** argv);
int com_buffer_opt(network_t** network, int argc, char** argv);
// The usage text of buffer_opt on quorout.
void buffer_print_usage();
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
// Whether `speed_delay_arrival_time` reads the node's arrival without a
// message: an input under debugging with a negative delay, or a node whose
// stored arrival is negative (not computed), prints one.
bool speed_arrival_read_is_silent(node_t* node, speed_options_t* options);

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
// The AND tree of a node's cube of more than two literals: its two earliest
// literals meet in a timed 2-input AND added to the network, which takes
// their place, until two literals are left. Built directly where the cover
// algebra would give the same cube, else one substitution per step.
void speed_and_tree(network_t* network, node_t* node, speed_options_t* options);
// One step of the AND tree through the cover algebra: the pair of the two
// earliest literals is substituted into the node.
void speed_pair_by_substitution(network_t* network, node_t* node, speed_options_t* options);
// The node of a kernel search as literal masks of its cubes (bit 2i the
// complemented literal of fanin i, bit 2i+1 the positive one), with its
// fanins' arrivals, to price kernels without building their nodes. A mask
// takes `mask_words` words: 1, 2, 4, 8 or 16, as the node's fanins need.
struct speed_kernel_pricing_t {
    static constexpr int max_fanins = 512;
    node_t* node = nullptr;
    int mask_words = 1;
    std::vector<std::pair<node_t*, int>> fanins; // (fanin, position), by fanin
    std::vector<uint64_t> cubes;                 // the node's cubes, mask after mask
    std::vector<double> earliest, latest;        // per fanin, earlier and later arrival
    std::vector<uint64_t> late;                  // the literals of late fanins
    int cube_words = 1;                          // words of a set of the node's cubes
    std::vector<uint64_t> every_cube;            // the set of all of them
    std::vector<uint64_t> cubes_with;            // by literal, the set of those holding it
    std::vector<int> cube_slots;                 // the cubes' numbers by hash of their masks, or -1
};
// What a kernel offers: no divisor, or the kernel and its quotient (each
// reduced to its cubes on early inputs) with their delay estimates (t) and
// literal savings (a), as the kernel search prices their nodes.
struct speed_kernel_price_t {
    int candidates = 0; // 0 or 2
    double kernel_t = 0, kernel_a = 0, quotient_t = 0, quotient_a = 0;
};
// Sets up the pricing of the node's kernels under the lateness limit; false
// when the node is outside what masks price exactly (more than 512 fanins, a
// repeated fanin, a cube containing another, an arrival read that warns, or
// debugging output, which lists every candidate's node).
bool speed_kernel_pricing_init(node_t* node, speed_options_t* options, double limit,
                               speed_kernel_pricing_t* pricing);
// The price of a kernel of the node; false when it is left to its nodes.
bool speed_kernel_price(const speed_kernel_pricing_t& pricing, node_t* kernel,
                        speed_kernel_price_t* price);
// The same for a kernel or sub-kernel of the node handed over as cubes by
// the extract package's walks (whose cubes never contain one another).
bool speed_kernel_price_cubes(const speed_kernel_pricing_t& pricing, const ex_kernel_cubes_t* kernel,
                              speed_kernel_price_t* price);
// What a double-cube divisor of the node offers in the double-cube search:
// nothing, or the divisor and its quotient (each reduced to its cubes on
// early inputs) with their delay estimates (t) and literal savings (a); a
// quotient of fewer than two fanins gets (10000, -10000), which never wins.
struct speed_2c_price_t {
    bool offered = false;
    double divisor_t = 0, divisor_a = 0, quotient_t = 0, quotient_a = 0;
};
// The price of a double-cube divisor of the pricing's node, given by its
// node, on masks; false when it is left to the nodes.
bool speed_2c_price(const speed_kernel_pricing_t& pricing, node_t* divisor, speed_2c_price_t* price);
// The same for a divisor handed over as cubes by the extract package's walk
// (literal columns over the node's fanins, which must be distinct).
bool speed_2c_price_cubes(const speed_kernel_pricing_t& pricing, const ex_kernel_cubes_t* divisor,
                          speed_2c_price_t* price);
// The same through the nodes: the divisor's node reduced in place, divided
// into the node, the quotient reduced and both evaluated (with the search's
// debugging output).
void speed_2c_price_by_nodes(node_t* node, node_t* divisor, speed_options_t* options, double limit,
                             speed_2c_price_t* price);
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

// A node's buffer record, made on first use.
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
// The node's required time from the earliest of `count` required times and
// its fanout's, through its timed pin driving `load`, one more wire and the
// fanout's input.
void sp_buf_compute_req_time(node_t* node, delay_model_t model, delay_time_t* required, int count,
                             double load, node_t* fanout);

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
// One choice for the inverter node of a repowered driver: the inverter's
// entry in the options' buffers (-1 without an inverter node), the load it
// puts on the driver and the required time at its input.
struct buf_inverter_choice_t {
    int index;
    double load;
    delay_time_t required;
};
// One choice per library inverter for the driver's inverter node driving
// `neg_load` by `neg_required`; the single choice of no load and no
// requirement without an inverter node.
std::vector<buf_inverter_choice_t> buf_inverter_choices(buf_options_t* options,
                                                        buf_fanout_data_t* data,
                                                        delay_time_t neg_required,
                                                        double neg_load);
// A driver bound to a gate that no version helps, replaced by its function
// mapped alone onto the library for delay, when that beats its input
// required time `cur` with the inverter choice given; 1 with the gain in
// *saving, else 0 with the driver bound to its gate again.
int sp_repower_by_decomposition(network_t* network, buf_options_t* options,
                                buf_fanout_data_t* data, delay_time_t pos_required,
                                double pos_load, const buf_inverter_choice_t& choice,
                                delay_time_t cur, delay_time_t* saving);
int buf_evaluate_trans2(network_t* network, buf_options_t* options, buf_fanout_data_t* data,
                        delay_pin_t* versions, double* areas, int num_versions, double* cum_pos,
                        double* cum_neg, delay_time_t aim, int* counter);

// The options record of the mapper's buffering runs.
buf_options_t* buf_map_options();

/* versions of a driver */
// A unit's pin record (phase, block, drive, load and max load).
delay_pin_t buf_unit_pin(buf_impl_t* impl);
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
    // The earliest required time of the first k entries and of the entries
    // from k on, per polarity (k = 0 .. count); filled by the search.
    std::vector<delay_time_t> pos_before{}, pos_from{}, neg_before{}, neg_from{};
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

// Times one combination (the problem's range minima filled).
trans3_choice_t buf_trans3_evaluate(const trans3_problem_t& problem, int gI, int t, int b, int s,
                                    int B, int version);
// The best combination (version -1 when none was tried); *met when it
// reaches the target. Fills the problem's range minima.
trans3_choice_t buf_trans3_search(trans3_problem_t& problem, bool* met);

/* ------------------------------------------------------------------------ */
/* Restructuring speed-up engine                                             */
/* ------------------------------------------------------------------------ */

// One pass of the restructuring engine: 1 when some region was improved,
// 0 when nothing was, -1 when nothing could be gained.
int new_speed(network_t* network, speed_options_t* options);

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
// The same order kept across buffering steps: with each node the position
// where its visit started, the nodes' positions and the visit marks, both by
// node id.
struct sp_input_order_t {
    std::vector<node_t*> nodes;
    std::vector<int> starts;
    std::vector<int> position;
    std::vector<int> mark;
    int stamp = 0;
};
// Searches the order of the network anew.
void sp_input_order_build(network_t* network, sp_input_order_t* order);
// The order again after the fanouts of the node at `index` were rebuilt with
// new nodes that only it reaches (every node it reached before it still
// reaches): only the stretch its visit covers is searched again; with
// `fanins_moved` (its records among its fanins' fanouts were replaced) the
// stretch of the outermost fanin whose visit covers it.
void sp_input_order_refresh(sp_input_order_t* order, int index, int fanins_moved);
// The fanout records of a node's fanins, in order: rebinding a node's gate
// may move its own records there.
std::vector<std::pair<node_t*, int>> sp_fanin_records(node_t* node);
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
