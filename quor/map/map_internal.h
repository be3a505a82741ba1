// Package-internal state and helpers of the map package: the current
// library and the registered gate types, the terminal settings of the
// current mapping run, and the texts of the gate type codes.
#pragma once

#include "map/map.h"

/* ------------------------------------------------------------------------ */
/* Library state                                                             */
/* ------------------------------------------------------------------------ */

// The current library, null before any library was read.
extern library_t* lib_current_library;
// Model name (a new copy) to gate type (a new int), for every model the
// loader reads; created by init_map, released by end_map.
extern st_table_t* network_type_table;
// Cache of the library's default inverter; cleared by every load.
extern lib_gate_t* default_inverter;
// Cache of the patterns of a class (class to array of patterns); released
// by every load.
extern st_table_t* lib_prim_table;

// Set by found_match, the match callback of the whole-network matches.
extern int match_flag;
// Accepts (sets match_flag, stops) the first match whose pattern inputs all
// lie on primary inputs of the subject.
int found_match(prim_t* prim);
// Forgets the default inverter and the classes worked out from equations,
// and releases the pattern arrays of classes.
void lib_release_choice_caches();
// Forgets the classes worked out from equations and the mapped-model pin
// records derived through the library (a library goes).
void lib_forget_class_answers();
// The class of the function an equation text defines as a gate of the
// given type (what lib_get_class_by_type finds for the equation read as a
// network), worked out once per library, equation, type and name mode; an
// answer asked again is replayed with the same effects on the name and node
// counters, the error buffer, the reader's file name and match_flag.
lib_class_t* lib_class_of_equation(library_t* library, const char* equation, int type);

/* ------------------------------------------------------------------------ */
/* Steps of a library load                                                   */
/* ------------------------------------------------------------------------ */

// Model name to the clock pin and clock delay of a latch model (a record
// private to the loader), while a load runs.
extern st_table_t* clock_table;
// Registers the gate type of a model under its name: the type of the latch
// of its first latch input, else combinational.
void lib_register_type(network_t* network);
// Reduces a latch model to its function: the latch input's driver takes the
// output's name, the clock goes into clock_table and its nodes go, and a
// latch whose output is "ANY" goes. 1, or 0 after a message.
int lib_reduce_network(network_t* network);
// The first class whose function equals the network's (same input and
// output counts and gate type, outputs of equal names computing the same
// function over pins of equal names), or null.
lib_class_t* find_class(lsList_t* classes, network_t* network);
// A gate made from the first form of a model, which it takes over, appended
// to the library's gates; null after a failed check (the gate stays).
lib_gate_t* find_or_create_gate(library_t* library, network_t* network);
// Adds one form of a gate (taken over): its pattern, found or made, its
// gate and the gate's class. 1, or 0 after a message.
int process_pattern(library_t* library, network_t* network);
// Releases a gate with its pin records and names, and its network unless
// it shares its class's.
void lib_free_gate(lib_gate_t* gate);

// "ah", "al", "re", "fe", "comb", "as"; "unknown" for any other code.
const char* lib_gate_type_short_text(int type);
// " [type=ACTIVE_HIGH]\n" ... " [type=ASYNCH]\n"; " [type=UNKNOWN]\n" for
// any other code.
const char* lib_gate_type_dump_text(int type);

/* ------------------------------------------------------------------------ */
/* Terminal settings of the current mapping run                              */
/* ------------------------------------------------------------------------ */

struct pipo_settings_t {
    lib_gate_t* default_inverter;
    delay_time_t pi_arrival;
    delay_time_t pi_drive;
    double po_load;
    double pi_load_limit;
    delay_time_t po_required;
    int po_required_missing; // the network gives no default required time
    double fanout_loads[20]; // estimated extra load of fanout counts 0 to 19
};

// All zero.
extern const pipo_settings_t DEFAULT_PIPO_SETTINGS;

// Prepared at the start of every run; they stay after it.
extern network_t* map_current_network;
extern pipo_settings_t pipo_settings;
namespace pipo {
// The run's options.
extern map_options_t global;
} // namespace pipo

/* ------------------------------------------------------------------------ */
/* Tree covering                                                             */
/* ------------------------------------------------------------------------ */

namespace treemap {
// The state of the current covering run, from its options.
extern map_options_t global;
extern double global_area_mode;
extern int global_inverter_optz;
extern int g_allow_internal_fanout;
extern double global_thresh;
extern int global_debug;
// Results of the last covering run: area and latest arrival of the cover.
extern double area_estimate;
extern double max_arrival_estimate;
} // namespace treemap

// Sets the covering state from the options of a run; premapping reads its
// threshold, so a driver sets it before premapping.
void tree_map_set_options(const map_options_t& options);
// Covers every internal node with fanins and every latch input, in
// depth-first order. 1, or 0 with the message in the error buffer.
int do_tree_match(network_t* network, library_t* library, int debug, int* fanout_limit);
// The latch type of opposite polarity (active high and low, rising and
// falling edge swap), or -1 for a type without one.
int latch_opposite_polarity(int type);
// "RISING_EDGE", "FALLING_EDGE", "ACTIVE_HIGH" or "ACTIVE_LOW".
const char* latch_polarity_text(int type);
// The latch's clock is inverted by a new node before its control, bound to
// the smallest inverter.
struct latch_t;
void map_invert_latch_control(network_t* network, latch_t* latch, library_t* library);
// A new buffer node between a latch input and its driver, taking the
// driver's name; the caller gives it its mapping records.
node_t* map_splice_latch_input(network_t* network, node_t* input);
// Marks leaves of the node's tree whose complement an inverter of the cover
// already provides.
void set_leaf_inverter_flag(node_t* node);

// One fanout-free tree of the subject-tree statistics.
struct tree_record_t {
    int leaves; // edges entering the tree
    int nodes;  // nodes of the tree
    int frequency;
    node_t* root;
    tree_record_t* next;
};
struct tree_records_t;
// Counts the part of the tree of `root` reached through `node`.
void find_tree_size(node_t* node, tree_records_t* records, st_table_t* visited, node_t* root);
// Negative when a has more nodes than b, positive when fewer, else 0.
int compare_count(const tree_record_t* a, const tree_record_t* b);

/* ------------------------------------------------------------------------ */
/* Command handlers                                                          */
/* ------------------------------------------------------------------------ */

int com_replace(network_t** network, int argc, char** argv);
int com_reduce_depth(network_t** network, int argc, char** argv);
int com_read_library(network_t** network, int argc, char** argv);
int com_print_gate(network_t** network, int argc, char** argv);
int com_print_library(network_t** network, int argc, char** argv);
int com_dump_patterns(network_t** network, int argc, char** argv);
int com_map_addinv(network_t** network, int argc, char** argv);
int com_map_reminv(network_t** network, int argc, char** argv);
int com_treesize(network_t** network, int argc, char** argv);
int com_premap(network_t** network, int argc, char** argv);
// In its own namespace: the io package has a command handler of this name.
namespace map_cmd {
int com_map(network_t** network, int argc, char** argv);
} // namespace map_cmd
int com_print_map_stats(network_t** network, int argc, char** argv);
int com_eat_buffer(network_t** network, int argc, char** argv);
int com_buffer(network_t** network, int argc, char** argv);
int com_timeout(network_t** network, int argc, char** argv);
int com_check_load_limit(network_t** network, int argc, char** argv);
int com_build_map(network_t** network, int argc, char** argv);
int com_tree_map(network_t** network, int argc, char** argv);
int com_fanout_opt(network_t** network, int argc, char** argv);
