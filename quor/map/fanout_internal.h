// Fanout optimisation inside the map package: the table of fanout
// algorithms with their properties, multi-dimensional arrays, the
// single-source combination scheme with the direct connection ("noalg"),
// the problem dump, the node log and fanout trees.
#pragma once

#include <cstdio>
#include <vector>

#include "array/array.h"
#include "map/map_delay_internal.h"

// The address of element i of an array of records, after the index check.
template <typename T> T* array_slot(array_t* a, int i) {
    if ((unsigned)i >= (unsigned)a->count)
        array_abort(a, 1);
    return (T*)(a->data + (size_t)i * a->object_size);
}

/* ------------------------------------------------------------------------ */
/* Algorithm table                                                           */
/* ------------------------------------------------------------------------ */

// The algorithm array (fanout_alg_t records in table order), built from the
// tables on first use and kept until fanout_opt_free_fanout_algs. With argc
// words, "noalg" and every algorithm named by a word are enabled, all
// others disabled; with none the array is returned unchanged.
array_t* fanout_opt_get_fanout_alg(int argc, char** argv);
// Releases the array (the package's end).
void fanout_opt_free_fanout_algs();
// The enabled, then the disabled algorithms on quorout.
void fanout_opt_print_fanout_alg(array_t* algs);
// Sets a property from the words (algorithm, property, value); *index is
// the algorithm's position, or -1 when the words are not understood.
void fanout_opt_set_fanout_param(array_t* algs, int n, char** words, int* index);
// "property list of alg ..." and a line per property, on quorout.
void fanout_opt_print_fanout_param(array_t* algs, int index);
// Updates of the "min_size" and "peephole" rows.
void fanout_opt_update_size_threshold(fanout_alg_t* alg, fanout_prop_t* prop);
void fanout_opt_update_peephole_flag(fanout_alg_t* alg, fanout_prop_t* prop);
// For every enabled algorithm in table order: its properties' updates, then
// its init.
void fanout_opt_init_algorithms(array_t* algs, network_t* network);
inline fanout_alg_t* fanout_alg_at(array_t* algs, int i) { return array_slot<fanout_alg_t>(algs, i); }

// The initialisations of the table's algorithms and the updates of their
// own properties.
void noalg_init(network_t* network, fanout_alg_t* alg);
void lt_trees_init(network_t* network, fanout_alg_t* alg);
void two_level_init(network_t* network, fanout_alg_t* alg);
void fanout_dump_init(network_t* network, fanout_alg_t* alg);
void mixed_lt_trees_init(network_t* network, fanout_alg_t* alg);
void bottom_up_init(network_t* network, fanout_alg_t* alg);
void balanced_init(network_t* network, fanout_alg_t* alg);
void top_down_init(network_t* network, fanout_alg_t* alg);
void lt_trees_set_max_n_gaps(fanout_alg_t* alg, fanout_prop_t* prop);
void mixed_lt_trees_set_max_n_gaps(fanout_alg_t* alg, fanout_prop_t* prop);
void mixed_lt_trees_set_max_x_index(fanout_alg_t* alg, fanout_prop_t* prop);
void mixed_lt_trees_set_max_y_index(fanout_alg_t* alg, fanout_prop_t* prop);
void fanout_dump_set_dump_threshold(fanout_alg_t* alg, fanout_prop_t* prop);
void top_down_set_mode(fanout_alg_t* alg, fanout_prop_t* prop);
void top_down_set_debug(fanout_alg_t* alg, fanout_prop_t* prop);

// The settings the property rows of the tree algorithms write.
namespace fanout_alg_settings {
extern int lt_trees_max_gaps;
extern int mixed_lt_trees_max_gaps;
extern int mixed_lt_trees_max_x;
extern int mixed_lt_trees_max_y;
extern int top_down_mode;
extern int top_down_debug;
} // namespace fanout_alg_settings


// The commands reading and changing the table.
int com_fanout_alg(network_t** network, int argc, char** argv);
int com_fanout_param(network_t** network, int argc, char** argv);

/* ------------------------------------------------------------------------ */
/* Multi-dimensional arrays                                                  */
/* ------------------------------------------------------------------------ */

// Elements in row-major order (last index fastest); every access checks the
// element size and each index.
struct multidim_t {
    int n_dims;
    int* dims; // owned copy
    int n_elts;
    int elt_size;
    char* data;
};

multidim_t* generic_multidim_alloc(int element_size, int n_dims, const int* dims);
void multidim_free(multidim_t* array);
// "multidim array error: " and the reason on standard error, then the
// fatal-error report: 0 inconsistent size, 1 index out of bounds.
[[noreturn]] void multidim_array_abort(int code);
// The element at the indices (one per dimension) after the checks.
void* multidim_ref(multidim_t* array, int element_size, const int* indices);

template <typename T, typename... I> T& multidim_at(multidim_t* array, I... indices) {
    const int list[] = {(int)indices...};
    if ((int)sizeof...(I) != array->n_dims)
        multidim_array_abort(1);
    return *(T*)multidim_ref(array, (int)sizeof(T), list);
}

/* ------------------------------------------------------------------------ */
/* Single-source combination scheme                                          */
/* ------------------------------------------------------------------------ */

// One entry of the merge table [gate][input polarity][sink set].
struct single_source_t {
    delay_time_t required; // PLUS_INFINITY: empty set; MINUS_INFINITY: not available
    double load;
    int n_fanouts;
    double area;
};
extern const single_source_t SINGLE_SOURCE_INIT_VALUE;
// The merge entry of an empty sink set.
extern const single_source_t EMPTY_SET_ENTRY;
// The merge entry of buffer i whose own structure needs `required` at the
// buffer's output and costs `area`.
single_source_t buffer_merge_entry(int i, delay_time_t required, double area);
// The merge entry of source i driving `count` inputs of total load `load`
// directly, the structure needing `required` at the source's intrinsic
// point and costing `area`.
single_source_t source_merge_entry(int i, delay_time_t required, double load, int count, double area);

// The combination chosen: the source, the set it serves through its own
// structure and the gate serving the other set.
struct selection_t {
    int source;
    int sink_index;
    int buffer;
};

typedef multidim_t* (*one_source_fn)(fanout_info_t* info_pair);
typedef void (*merge_fn)(fanout_info_t* info_pair, multidim_t* own_table, multidim_t* merge_table);
typedef void (*build_fn)(fanout_info_t* info_pair, array_t* tree, selection_t* selection,
                         multidim_t* own_table);

void generic_fanout_optimizer(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost,
                              one_source_fn one_source, merge_fn merge, build_fn build);
// The first of count times whose smaller component is the largest.
int find_minimum_index(const delay_time_t* times, int count);

// The direct connection: table entries [gate][sink set].
struct noalg_entry_t {
    delay_time_t required;
    double area;
};
extern const noalg_entry_t NOALG_INIT_VALUE;

int noalg_optimize(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost);
// Appends sink nodes for the sorted sinks from .. to-1 of a set.
void noalg_insert_sinks(array_t* tree, fanout_info_t* info, int from, int to);

/* ------------------------------------------------------------------------ */
/* Problem dump and node log                                                 */
/* ------------------------------------------------------------------------ */

namespace fanout_dump {
// Minimum sink count of a dumped problem, the network's name and the count
// of files written.
extern int DUMP_THRESHOLD;
extern char* current_network_name;
extern int file_counter;
} // namespace fanout_dump

int do_fanout_dump(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost);

void fanout_log_init(map_options_t* options);
void fanout_log_register_node(node_t* node);
void fanout_log_cleanup_network(network_t* network);

/* ------------------------------------------------------------------------ */
/* Fanout trees                                                              */
/* ------------------------------------------------------------------------ */

enum fanout_node_type_t {
    FANOUT_SINK = 0,
    FANOUT_BUFFER = 1,
    FANOUT_SOURCE = 2,
};

// One node of a fanout tree; a tree (fanout_tree_t) is a growable array of
// these records in preorder, possibly a forest of one tree per source.
struct fanout_node_t {
    int type;                  // a fanout_node_type_t
    gate_link_t* sink;         // the sink record, for sinks
    int gate;                  // delay-model index, for buffers and sources
    int n_children;            // children following in preorder
    fanout_node_t** children;  // made by fanout_tree_add_edges, owned
    node_t* built;             // the network node made for this tree node
    int polarity;              // at the node's output, relative to the source
    double load;               // presented to the parent
    delay_time_t required;     // sinks: their own; others: at the intrinsic point
    delay_time_t arrival;      // at the intrinsic point
    double area;               // of the subtree
    void* options;             // peephole choices
    void* summary;             // buffer-removal summary
};
extern const fanout_node_t DEFAULT_FANOUT_NODE;

array_t* fanout_tree_alloc();
// Frees the child arrays and the tree; with free_sinks the sink records too.
void fanout_tree_free(array_t* tree, int free_sinks);
// Appends a buffer (or, for a source index, a root) node; its index.
int fanout_tree_insert_gate(array_t* tree, int gate, int n_children);
int fanout_tree_insert_sink(array_t* tree, gate_link_t* sink);
// Links every node to its children; top-level nodes become roots.
void fanout_tree_add_edges(array_t* tree);
// Appends copies of the records of from (child arrays shared).
void fanout_tree_copy(array_t* to, array_t* from);
// The roots, a new array of fanout_node_t pointers.
array_t* fanout_tree_get_root_node(array_t* tree);
inline fanout_node_t* fanout_tree_node(array_t* tree, int i) { return array_slot<fanout_node_t>(tree, i); }

// Required times of every buffer and root from their children.
void fanout_tree_check(array_t* tree, fanout_cost_t* cost, fanout_info_t* info_pair);
delay_time_t map_compute_fanout_tree_req_time(array_t* tree);
void fanout_tree_compute_arrival_times(array_t* tree);
double fanout_tree_get_source_load(array_t* tree);
double fanout_tree_get_node_load(fanout_node_t* node);
void compute_buffer_node_cost(fanout_node_t* node);
// The peephole pass (resizing, buffer removal and merging); the cost
// becomes that of the resulting tree. debug -1 prints the costs before and
// after, any other nonzero level only when resizing did not improve.
void fanout_tree_peephole_optimize(array_t* tree, fanout_cost_t* cost, fanout_info_t* info_pair, int debug);
void print_fanout_tree(array_t* tree, int flag);
// Builds every root's subtree into the virtual network (new nodes for the
// buffers, logged) and removes the delay model's sources that drive no root.
void fanout_tree_build(array_t* tree);

/* ------------------------------------------------------------------------ */
/* Virtual network                                                           */
/* ------------------------------------------------------------------------ */

namespace virtual_network {
// The options of the run.
extern map_options_t global;
} // namespace virtual_network

// Builds every node's gate links from the bindings of the annotated
// network and removes the dead gate nodes.
void virtual_network_setup_gate_links(network_t* network, map_options_t options);
// Bypasses every node bound to the "**wire**" gate.
void virtual_network_remove_wires(network_t* network);
// Removes the buffer gate nodes, then flattens the inverter tree below
// every source: the source drives its positive-phase sinks, its complement
// inverter the negative-phase ones.
void virtual_network_flatten(network_t* network);
// Takes an internal gate node out of the virtual network (with recursive,
// also the bindings left without sinks).
void virtual_network_remove_node(node_t* node, int recursive);
// Connects the link's sink, at its pin, to source.
void virtual_network_add_to_gate_link(node_t* source, gate_link_t* link);
// The links of a node as a list (a walk may not run while the tables change).
std::vector<gate_link_t> gate_links_of(node_t* node);
// Writes required times into the links leading to the node (entry i for
// binding i; an output's own required time for its driver's link).
void virtual_network_update_link_required_times(node_t* node, delay_time_t* required);
void virtual_network_check(network_t* network);
void fanout_print_node(node_t* node);
void fanout_print_network(network_t* network);

/* ------------------------------------------------------------------------ */
/* Timing of the virtual network                                             */
/* ------------------------------------------------------------------------ */

namespace virtual_delay {
// The options of the run.
extern map_options_t global;
} // namespace virtual_delay

// Loads through the gate links, then the arrival of every output's driver.
void virtual_delay_compute_arrival_times(network_t* network, map_options_t options);
// The arrival of one node after the nodes it binds (each once).
void virtual_delay_arrival_times_rec(st_table_t* visited, node_t* node);
// Times a bound node from its bindings' arrivals through the library delay
// model at its load; the inputs' arrivals are kept as its fanin_arrivals.
void virtual_delay_time_from_bindings(map_t* r);
// Outputs' required times (their own, the default, else the latest arrival).
void virtual_delay_set_po_required(network_t* network);
// Outputs' required times lowered by the power of ten not below the largest.
void virtual_delay_set_po_negative_required(network_t* network);
// The node's required time from its links, and its gate's input required
// times into the links it forms with its bindings.
void virtual_delay_compute_node_required_time(node_t* node);

/* ------------------------------------------------------------------------ */
/* Fanout optimisation driver                                                */
/* ------------------------------------------------------------------------ */

namespace fanout_opt {
// The options of the run.
extern map_options_t global;
} // namespace fanout_opt

// A solution of one signal's problem: tree i is driven by source i (0 the
// signal's node, 1 its complement), null when that source drives nothing.
struct fanout_solution_t {
    array_t* tree[2];
    fanout_cost_t cost;
};

// The best tree of the enabled algorithms for one source at the polarity,
// stored in the solution under that polarity (null when none serves).
void fanout_single_source_optimal(node_t* source, fanout_info_t* info_pair, int polarity,
                                  fanout_solution_t* solution);
// The per-signal optimisation of a node and its complement: 1 when a tree
// was built, 0 when the connections were left as they are.
int fanout_map_optimal(node_t* node);
// Area recovery by gate resizing over the whole network (-G).
void fanout_area_recover(network_t* network);
// Required time of a node for the area recovery walk.
void compute_required_times(node_t* node);

/* ------------------------------------------------------------------------ */
/* Bottom-up trees and the peephole pass                                     */
/* ------------------------------------------------------------------------ */

// The "bottom_up" algorithm: the best tree grown from the sinks over every
// source; 0 when no source can serve both polarities.
int bottom_up_optimize(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost);
// Buffer removal of the peephole pass over a linked tree with arrival
// times: subtrees flattened into one inverter where that is not worse,
// sibling buffers merged where the slack allows. The records are then laid
// out again in preorder and linked.
void fanout_tree_remove_buffers(array_t* tree);

/* ------------------------------------------------------------------------ */
/* Fanout trees kept for fanout estimation                                   */
/* ------------------------------------------------------------------------ */

// Gives every sink of the tree its own copy of its sink record; a copy
// naming a node names none and carries, as pin, the fanout position the
// covering recorded for that input of the node (entry 0 for an output).
void fanout_tree_save_links(array_t* tree);
// Arrival functions at every sink of the tree, from the delay model's
// source of each root, stored in the estimate at the sinks' positions in
// the table of their polarity.
void fanout_tree_extract_fanout_leaves(fanout_estimate_t* estimate, array_t* tree);

/* ------------------------------------------------------------------------ */
/* Two-level fanout trees                                                    */
/* ------------------------------------------------------------------------ */

// One element of a two-level table [gate][output polarity][first sink
// position][sink set]: the gate drives n_copies parallel copies of buffer,
// which serve the sorted sinks of the set from the position to the end.
struct two_level_t {
    int buffer;            // delay-model index of the copies, -1 when none
    int n_copies;          // -1 when none
    delay_time_t required; // at the gate's intrinsic point
    double area;           // the gate's and the copies'
};
extern const two_level_t TWO_LEVEL_INIT_VALUE;

// One copy while the sinks are being assigned.
struct two_level_copy_t {
    delay_time_t required; // minima of its sinks
    double load;
    int count;
};

// An assignment rule: distributes the sorted sinks of the set from the
// position over *n_copies copies of buffer (recording each sink's copy in
// assignment when given), drops the copies left empty and returns the
// required time at the driver's intrinsic point.
typedef delay_time_t (*two_level_fit_fn)(fanout_info_t* info, int driver, int position, int buffer,
                                         int* n_copies, int* assignment);
delay_time_t compute_best_fit_required_time(fanout_info_t* info, int driver, int position, int buffer,
                                             int* n_copies, int* assignment);
delay_time_t compute_balanced_required_time(fanout_info_t* info, int driver, int position, int buffer,
                                            int* n_copies, int* assignment);
// The rule in force, for building tables and for appending copies.
extern two_level_fit_fn two_level_best_fit_fn;

// Improves element with the driver's best two-level tree over the sinks of
// the set from the position: copies of inverters when inverting, else of
// non-inverting buffers.
void best_one_source(fanout_info_t* info, two_level_t* element, int driver, int position, int inverting);
// The table filled at position 0 with the rule in force.
multidim_t* optimize_one_source_all_sets_of_sinks(fanout_info_t* info_pair);
// The table filled at every position with the best-fit rule.
multidim_t* two_level_optimize_for_lt_trees(fanout_info_t* info_pair);
// The element of a two-level table.
inline two_level_t& two_level_at(multidim_t* table, int gate, int polarity, int position, int set) {
    return multidim_at<two_level_t>(table, gate, polarity, position, set);
}
// Appends the element's copies, each followed by its sinks (the driver is
// the caller's).
void insert_two_level_tree(array_t* tree, fanout_info_t* info, int position, int driver, two_level_t* element);
// The element's copy count, 0 when it has none.
inline int two_level_n_copies(const two_level_t* element) {
    return element->buffer < 0 || element->n_copies < 0 ? 0 : element->n_copies;
}

int two_level_optimize(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost);
int balanced_optimize(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost);

/* ------------------------------------------------------------------------ */
/* LT-trees                                                                  */
/* ------------------------------------------------------------------------ */

// One element of an LT-tree table: a level of a chain of buffers whose
// gate drives a run of the sorted sinks directly and passes the rest on to
// the next buffer of the chain, or ends the chain with a two-level tree.
struct lt_tree_t {
    int balanced;          // 1 two-level ending, 0 chain level, -1 not computed
    two_level_t two_level; // the ending when balanced is 1
    int gate;              // the next buffer of the chain
    int split[2];          // per sink set, the first position left to the rest
    delay_time_t required; // at the level's gate's intrinsic point
    double area;
};
extern const lt_tree_t LT_TREE_INIT_VALUE;

// A chain level: gate drives the sorted sinks from..to-1 of the set
// directly and, when rest is given, the next buffer whose element it is.
struct lt_level_t {
    delay_time_t required;
    double area;
};
lt_level_t lt_tree_evaluate_level(fanout_info_t* info, int gate, int from, int to, int next, const lt_tree_t* rest);
// Replaces element by the candidate when the candidate's worse transition
// is strictly later; 1 when it did.
int lt_tree_keep_better(lt_tree_t* element, lt_level_t candidate);
// The gap limit in force: values below 1 count as 1.
inline int lt_tree_gap_limit(int max_gaps) { return max_gaps < 1 ? 1 : max_gaps; }
inline lt_tree_t& lt_tree_at(multidim_t* table, int gate, int polarity, int position, int set, int gaps) {
    return multidim_at<lt_tree_t>(table, gate, polarity, position, set, gaps);
}

// The "lt_trees" table [gate][output polarity][first sink position][sink
// set][gaps left, 0 .. the gap limit - 1], built after the best-fit
// two-level table of every position.
multidim_t* lt_trees_optimize_one_source(fanout_info_t* info_pair);

int lt_trees_optimize(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost);
int mixed_lt_trees_optimize(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost);

/* ------------------------------------------------------------------------ */
/* Top-down fanout trees                                                     */
/* ------------------------------------------------------------------------ */

// A new primary input of `network` copying primary input p: p's drive, else
// the default drive of p's network, else 0.0.
node_t* top_down_input_copy(network_t* network, node_t* p);
