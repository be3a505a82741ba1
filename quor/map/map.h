// Public interface of the map package: the option record of technology
// mapping, the terminal timing settings of a mapping run, the gate library
// model with its accessors, the mapping record every node carries while it
// is mapped (with its table of fanout sinks), the pattern graphs of library
// gates and the structural matcher that lays them onto a subject network.
#pragma once

#include <cstdio>

#include "array/array.h"
#include "delay/delay.h"
#include "list/list.h"
#include "node/node.h"
#include "st/st.h"

struct network_t;

void init_map();
void end_map();

/* ------------------------------------------------------------------------ */
/* Shared timing constants                                                   */
/* ------------------------------------------------------------------------ */

constexpr delay_time_t PLUS_INFINITY = {1073741824.0, 1073741824.0};
constexpr delay_time_t MINUS_INFINITY = {-1073741824.0, -1073741824.0};
constexpr delay_time_t ZERO_DELAY = {0.0, 0.0};

/* ------------------------------------------------------------------------ */
/* Option record                                                             */
/* ------------------------------------------------------------------------ */

struct library_t;

// The options every mapping stage reads, and four spare words (35 words in
// all where ints and pointers take one word and doubles two).
struct map_options_t {
    int new_mode;            // -n given with a nonzero value
    double new_mode_weight;  // value of -n
    double mode;             // covering weight: 0.0 area, 1.0 delay, 2.0 threshold mode
    int inverter_opt;        // inverter optimisation of the covering
    int internal_fanout;     // overlap of covers at multi-fanout nodes; -1 not given
    int print_stats;         // print statistics
    int verbose;             // verbosity
    int raw_map;             // no decomposition, inverters only
    double threshold;        // slack threshold of the threshold mode
    library_t* library;      // library to map onto
    int fanout_opt;          // fanout optimisation
    int area_recover;        // second fanout pass recovering area
    void* fanout_algs;       // fanout algorithms
    int remove_inverters;    // remove serial and parallel inverters after building
    int no_warning;          // suppress warnings
    int ignore_pipo;         // terminal settings replaced by the network defaults
    int load_estimation;     // rule for the estimated load of a fanout count
    int skip_inverter_delay; // other-polarity fanouts estimated without inverter delay
    int cost_function;       // delay covering cost: 0 max of rise and fall, 1 average
    int iterations;          // rounds of iterated delay mapping
    int keep_trees;          // keep chosen fanout trees
    int allow_single_sink;   // fanout problems with one sink allowed
    int log_nodes;           // log nodes made by fanout optimisation
    int debug_check;         // changed fanout estimation of the delay covering
    int fanout_limit;        // fanout limit when covers may overlap
    int enforce_load_limit;  // enforce load limits in fanout optimisation
    int load_penalty;        // load multiplier when a load limit is exceeded
    int resize_gates;        // resize gates after fanout optimisation
    int spare[4];
};

// The defaults every option record starts from.
extern const map_options_t DEFAULT_OPTIONS;

/* ------------------------------------------------------------------------ */
/* Terminal timing settings of a mapping run                                 */
/* ------------------------------------------------------------------------ */

// A primary input's or output's own setting when it has one, else the
// default of the current run (0 before any run).
delay_time_t pipo_get_pi_arrival(node_t* node);
delay_time_t pipo_get_pi_drive(node_t* node);
double pipo_get_pi_load_limit(node_t* node);
delay_time_t pipo_get_po_required(node_t* node);
double pipo_get_po_load(node_t* node);
// When the network of the run gives no required time, `required` becomes
// the default (announced unless warnings are off, and stored as the
// network's defaults); otherwise nothing.
void pipo_set_default_po_required(delay_time_t required);
// The phase of a pin record (a delay_phase_t value).
int delay_get_polarity(delay_pin_t* pin);
// The wire load of `count` fanouts in the network of the current run.
double map_compute_wire_load(int count);

/* ------------------------------------------------------------------------ */
/* Gate library model                                                        */
/* ------------------------------------------------------------------------ */

struct lib_class_t;
struct lib_gate_t;
struct prim_t;

// Gate type codes are the latch types (latch/latch.h): 0 active high,
// 1 active low, 2 rising edge, 3 falling edge, 4 combinational,
// 5 asynchronous, 6 not registered.

struct library_t {
    lsList_t* classes;  // lib_class_t pointers in order of creation
    lsList_t* gates;    // lib_gate_t pointers in order of creation
    lsList_t* patterns; // prim_t pointers, every distinct pattern
    int nand_flag;      // 1 NAND forms, 0 NOR forms
    int add_inverters;  // 1 when inverter pairs were added to the patterns
};

// Gates of one function.
struct lib_class_t {
    network_t* network; // function network shared by the class's gates
    lib_class_t* dual;  // class of the dual function, or null
    lsList_t* gates;    // lib_gate_t pointers in order of arrival
    library_t* library; // owning library
};

// Setup and hold time of one input of a latch gate.
struct lib_latch_time_t {
    double setup;
    double hold;
};

// One gate (a cell) of a library.
struct lib_gate_t {
    network_t* network;       // function: one input per input pin, one output per output pin
    char* name;               // gate (model) name
    delay_pin_t** delay_info; // one pin record per input pin, in pin order
    double area;
    lib_class_t* class_p;
    int type;                           // gate type code
    int latch_pin;                      // input pin that is the latch feedback, -1 if none
    lib_latch_time_t** latch_time_info; // per input pin (null for the feedback), or null
    delay_pin_t* clock_delay;           // delay of the clock pin, or null
    char* control_name;                 // name of the clock pin, or null
};

// The current library, or null before one was read.
library_t* lib_get_library();
lsGen_t* lib_gen_classes(library_t* library);
lsGen_t* lib_gen_gates(lib_class_t* class_p);
// The first gate of the library named exactly `name`, or null.
lib_gate_t* lib_get_gate(library_t* library, const char* name);
// The name of the class's first gate; null for a null or empty class.
char* lib_class_name(lib_class_t* class_p);
lib_class_t* lib_class_dual(lib_class_t* class_p);
network_t* lib_class_network(lib_class_t* class_p);

// Gate fields; null, 0.0 or -1 for a null gate.
char* lib_gate_name(lib_gate_t* gate);
double lib_gate_area(lib_gate_t* gate);
lib_class_t* lib_gate_class(lib_gate_t* gate);
int lib_gate_num_in(lib_gate_t* gate);
int lib_gate_num_out(lib_gate_t* gate);
// Kind 1: input pin i; kind 0: output pin i; kind 2: the clock pin. Null
// for any other kind, a null gate or a missing pin.
char* lib_gate_pin_name(lib_gate_t* gate, int i, int kind);

// The gate bound to a node through its mapping record, and its fields;
// null or 0.0 when the node is bound to none.
lib_gate_t* lib_gate_of(node_t* node);
char* lib_get_gate_name(node_t* node);
char* lib_get_pin_name(node_t* node, int i);
char* lib_get_out_pin_name(node_t* node, int i);
double lib_get_gate_area(node_t* node);
// The pin record of input `i` of the bound gate; null (for any index) when
// the node is bound to none.
delay_pin_t* lib_get_pin_delay(node_t* node, int i);
// 1 when the network is classified as mapped, else 0.
int lib_network_is_mapped(network_t* network);

// The gate type registered for the network's name; 6 when none is.
int network_gate_type(network_t* network);

// Implements a node by a gate: its fanins become the actuals matched to the
// gate's pins through the formals, its function the gate's, and its mapping
// record binds the gate. A primary input becomes the output of a new latch
// of the gate. 1, or 0 with the reason in the error buffer and the network
// unchanged.
int lib_set_gate(node_t* node, lib_gate_t* gate, char** formals, node_t** actuals, int count);

// Gate parameters on quorout.
void lib_dump_gate(lib_gate_t* gate);
// "key = %s, value = %s\n" for every entry of a string table, on stdout.
void st_print(st_table_t* table);

/* ------------------------------------------------------------------------ */
/* Gate choice by function                                                   */
/* ------------------------------------------------------------------------ */

struct array_t;

// The class implementing the function of a single-output network as a gate
// of the given type (lib_get_class: combinational): the network is
// decomposed as the library's gates were and matched against the library's
// patterns; the wire's class is never the answer. Null when none (or no
// library).
lib_class_t* lib_get_class(network_t* network, library_t* library);
lib_class_t* lib_get_class_by_type(network_t* network, library_t* library, int type);
// The gate of least area (n 0) or second least area (n 1, or the least when
// the class has one) of the class of an equation text ("f=!a;"); gates of
// area 2^30 or more are never chosen, among equal areas the earlier wins.
// Null when the text does not parse, no class or gate qualifies, or n is
// neither 0 nor 1.
lib_gate_t* choose_nth_smallest_gate(library_t* library, const char* equation, int n);
lib_gate_t* choose_smallest_gate(library_t* library, const char* equation);
// The second-smallest inverter of the current library, kept until the next
// load.
lib_gate_t* lib_get_default_inverter();
// The first gate of least area (below 2^30) of the class of the equation as
// a gate of the given type, or null.
lib_gate_t* lib_choose_smallest_latch(library_t* library, const char* equation, int type);
// The patterns of the class's library that carry a gate of the class, each
// once in pattern order (prim_t pointers); kept until the next load, owned
// by the library package.
array_t* lib_get_prims_from_class(lib_class_t* class_p);
// 1 when the pattern matches the whole network (equal input and output
// counts, the gate type too unless ignore_type, and every pattern input on
// a primary input); the network's nodes need mapping records.
int lib_pattern_matches(network_t* network, prim_t* pattern, int ignore_type);

/* ------------------------------------------------------------------------ */
/* Library loading, release and dumps                                        */
/* ------------------------------------------------------------------------ */

// Reads every model of a library BLIF stream into *library_ref, or into a
// new library (NAND forms when use_nand, inverter pairs when add_inverters)
// when it is null; file_name names the stream in messages. 1 with
// *library_ref set; or 0 with the message in the error buffer, *library_ref
// and the library it pointed to exactly as before, and everything the call
// made released.
int lib_read_blif(FILE* file, const char* file_name, int add_inverters, int use_nand,
                  library_t** library_ref);
// Appends the gates of a gate-library text file to the current library (a
// new current library, NOR forms with inverter pairs, when there is none): 1,
// or 0 with the message in the error buffer and the library as before.
int lib_append_library_file(const char* path);
// Releases a library with its classes, gates and patterns.
void lib_free(library_t* library);
// Every class, a newline, then every pattern (in detail with `detail`).
void lib_dump(FILE* file, library_t* library, int detail);
// The class's name, a line per gate with its area and dual class, and the
// complement of each output's function.
void lib_dump_class(FILE* file, lib_class_t* class_p);

/* ------------------------------------------------------------------------ */
/* Mapping records                                                           */
/* ------------------------------------------------------------------------ */

struct prim_node_t;
struct map_fanin_link_t;

// What mapping knows of one node, in the node's mapping slot.
struct map_t {
    lib_gate_t* gate;                // gate chosen for or implementing the node
    prim_node_t* prim_node;          // pattern node bound to the node, or null
    node_t* mapped_node;             // the node's image in the mapped network
    int ninputs;                     // entries of fanin_binding
    node_t** fanin_binding;          // nodes feeding the gate's inputs, owned
    delay_time_t* fanin_arrivals;    // arrivals at the gate's inputs, owned
    double cost;                     // area of the best cover rooted here
    delay_time_t arrival;            // arrival of the node's signal
    double load;                     // load driven by the node
    int critical;                    // slack below the threshold after premapping
    int complement_available;        // an inverter of the signal exists in the cover
    delay_time_t complement_arrival; // arrival of that complement
    delay_time_t required;           // required time of the node's signal
    st_table_t* gate_link;           // fanout sinks keyed by (sink, pin); shared empty until the first
    st_generator_t* gate_link_gen;   // walk over gate_link in progress, or null
    node_t* complement_node;         // inverter chosen as the complement of this source
    array_t* kept_tree;              // fanout tree kept for fanout estimation
    node_t* kept_source;             // its source
    map_fanin_link_t* fanin_links;   // per gate input its fanout source and index, owned
};

inline map_t* map_record_of(node_t* node) { return (map_t*)node->map_slot; }

// One fanout sink of a node in the virtual network.
struct gate_link_t {
    node_t* sink;
    int pin; // input of the sink's gate; -1 for a primary output
    double load;
    delay_time_t required;
};

/* record life cycle; map_free, map_invalid and map_dup are node daemons */
void map_alloc(node_t* node);
void map_free(node_t* node);
void map_dup(node_t* old, node_t* copy);
void map_invalid(node_t* node);
// map_alloc for every node, in node-list order.
void map_setup_network(network_t* network);
// Points the fanin bindings of a network just copied at the copied nodes.
void map_network_dup(network_t* network);

/* queries */
// The node feeding a primary output in mapping terms; the output must have
// a mapping record.
node_t* map_po_get_fanin(node_t* po);
// 0 unmapped, 1 annotated, 2 mapped, 4 no network.
int map_get_network_type(network_t* network);
// The first primary output that is a latch input, or null.
node_t* network_latch_input(network_t* network);

/* the gate links of a node */
void gate_link_init(node_t* node);
void gate_link_put(node_t* node, gate_link_t* link);
int gate_link_get(node_t* node, gate_link_t* link);
void gate_link_remove(node_t* node, gate_link_t* link);
void gate_link_delete_all(node_t* node);
void gate_link_free(node_t* node);
int gate_link_n_elts(node_t* node);
int gate_link_is_empty(node_t* node);
// A walk over the links in table order; 0 at the end. A walk runs to its
// end before the next one on the same node starts.
int gate_link_first(node_t* node, gate_link_t* link);
int gate_link_next(node_t* node, gate_link_t* link);
double gate_link_compute_load(node_t* node);
delay_time_t gate_link_compute_min_required(node_t* node);

/* traversals: every node after its fanins, or after its fanouts */
void bin_for_all_nodes_inputs_first(network_t* network, void (*visit)(node_t*));
void bin_for_all_nodes_outputs_first(network_t* network, void (*visit)(node_t*));

// A node's mapping data on quorout.
void map_report_node_data(node_t* node);

/* ------------------------------------------------------------------------ */
/* Inverters around mapping                                                  */
/* ------------------------------------------------------------------------ */

// 1 when every internal node is a constant, an inverter or a two-input NAND
// (nand_flag 1) or NOR (0) of complemented fanins; else 0 with
// "\"network\": 'node' is not a 1 or 2-input nand|nor gate\n" in the error
// buffer for the first bad node.
int map_check_form(network_t* network, int nand_flag);
// Puts inverter pairs behind primary inputs with several fanouts and behind
// AND/OR nodes, so every reader finds both polarities; `all` 1 also treats
// single-fanout inputs and nodes that drive a primary output. Buffers and
// complex nodes are left alone.
void map_add_inverter(network_t* network, int all);
// Bypasses inverters in series and merges inverters on one signal, then
// removes dead nodes; `report`, when given, is called before each phase.
// 1 when the final cleanup changed the network.
int map_remove_inverter(network_t* network, void (*report)(network_t*));

/* ------------------------------------------------------------------------ */
/* Pattern graphs                                                            */
/* ------------------------------------------------------------------------ */

enum prim_node_type_t {
    PRIM_PI = 0,
    PRIM_PO = 1,
    PRIM_INTERNAL = 2,
};

// One node of a pattern.
struct prim_node_t {
    char* name;
    unsigned isomorphic : 1; // two fanins with isomorphic fanin trees
    unsigned nfanin : 15;
    unsigned nfanout : 15;
    int type;                  // a prim_node_type_t
    node_t* binding;           // subject node bound while matching, or null
    prim_node_t* next;         // next in the pattern's node list
    unsigned latch_output : 1; // a primary input that is a latch output
};

enum prim_dir_t {
    PRIM_IN = 0,  // this_node is a fanin of connected
    PRIM_OUT = 1, // this_node is a fanout of connected
};

// One step of the walk over a pattern.
struct prim_edge_t {
    prim_node_t* this_node;
    prim_node_t* connected; // null for the first step
    int dir;                // a prim_dir_t
    prim_edge_t* next;
};

// The structural image of one decomposition form of library gates.
struct prim_t {
    int ninputs;
    prim_node_t** inputs; // in primary-input order
    int noutputs;         // always 1
    prim_node_t** outputs;
    prim_node_t* nodes; // most recently created first
    prim_edge_t* edges; // the walk order
    lsList_t* gates;    // gates having this form, in load order
    int type;           // gate type code
};

// 1 and the pattern of a form network, or 0 and null (structural errors
// through read_error).
int map_network_to_prim(network_t* network, prim_t** prim_out);
void prim_free(prim_t* prim);
void prim_clear_binding(prim_t* prim);
// The subject node bound to the pattern's root.
node_t* map_prim_get_root(prim_t* prim);
void map_prim_dump(FILE* file, prim_t* prim, int detail);
// A new pointer table of the network's symmetric nodes; the caller frees it.
st_table_t* map_find_isomorphisms(network_t* network);
// 1 when the fanin trees below two nodes are isomorphic.
int tree_equal(node_t* a, node_t* b);

// Key of an arc from one node to another.
struct arc_key_t {
    node_t* from;
    node_t* to;
};
int arc_compare(const char* key1, const char* key2);
int arc_hash(const char* key, int modulus);

/* ------------------------------------------------------------------------ */
/* Pattern matching                                                          */
/* ------------------------------------------------------------------------ */

// Fanout rules of the matcher for subject nodes bound to internal pattern
// nodes (none set: the fanout counts must be equal).
constexpr int MATCH_FANOUT_LIMIT = 2;    // at most the fanout limit
constexpr int MATCH_FANOUT_NEXT_INT = 8; // equal only when the next step's node is internal

// Called with the pattern for every complete match; 0 stops the enumeration.
typedef int (*match_callback_t)(prim_t* prim);

// Enumerates the matches of a pattern with its root bound to `root`; every
// subject node reached needs a mapping record. Every binding made is undone
// on return.
int gen_all_matches(node_t* root, prim_t* prim, match_callback_t callback, int debug, int mode,
                    int fanout_limit);

/* ------------------------------------------------------------------------ */
/* Tree covering                                                             */
/* ------------------------------------------------------------------------ */

// Keeps the first constant-0 and the first constant-1 node; the fanouts of
// every other constant node move to the kept one and the node goes.
void patch_constant_cells(network_t* network);
// Binds every internal node of a subject graph to a base gate of the
// library and times it: records fresh, costs and arrivals ready for the
// covering. 1, or 0 with the message in the error buffer.
int do_tree_premap(network_t* network, library_t* library);
// Covers a premapped subject graph tree by tree under the options; the
// chosen matches are left in the mapping records. 1, or 0 with the message
// in the error buffer.
int tree_map(network_t* network, library_t* library, map_options_t options);
// 1 when (area2, arrival2) is strictly better than (area1, arrival1) under
// the mode of the current covering run (threshold mode: by `critical`).
int compare_cost(double area1, double arrival1, double area2, double arrival2, int critical);
// The matcher callback of the covering: keeps the match at its root when it
// is better than the one found so far. Always 1.
int find_best_match(prim_t* prim);
// 1 when a match suits its root: combinational patterns at combinational
// nodes, latch patterns of the latch's type whose feedback is the latch's
// own output; reasons for a rejection are printed when debug < -3.
int seq_filter(prim_t* prim, int debug);
// Nonzero when `target` is `node` or lies in its transitive fanin.
int is_transitive_fanin(node_t* node, node_t* target);
// The mapped network built from an annotated one: a node per chosen match,
// bound to its gate. Latches, don't cares and clocks are left to the caller.
network_t* map_build_network(network_t* network);
// The distribution of the sizes of the fanout-free trees of a network.
void map_print_tree_size(FILE* file, network_t* network);

/* ------------------------------------------------------------------------ */
/* Replacement of OR pairs                                                   */
/* ------------------------------------------------------------------------ */

// What identifies a two-input OR node: its fanins in a fixed order (by id)
// and the phase of each (0 complemented, 1 positive, 2 absent).
struct or_signature_t {
    node_t* first;
    node_t* second;
    int first_phase;
    int second_phase;
};
// Hash and equality of signatures for st tables.
int fnhash(const char* key, int modulus);
int fncmp(const char* key1, const char* key2);
// Merges single-fanout OR nodes of the same signals and phases, pass after
// pass, until none are left; `verbose` nonzero prints every merge. The
// merged-away nodes stay in the network without fanout.
void replace_2or(network_t* network, int verbose);

/* ------------------------------------------------------------------------ */
/* Depth-constrained clustering                                              */
/* ------------------------------------------------------------------------ */

// How reduce_depth bounds its clusters.
enum cluster_mode_t {
    CLUSTER_MAX_LEVEL = 0,   // smallest size reaching a number of levels (-d)
    CLUSTER_SIZE = 1,        // cluster size (-s)
    CLUSTER_MAX_SIZE = 2,    // smallest size as deep as a largest size (-S)
    CLUSTER_STATISTICS = 3,  // levels and duplication per size, no change (-g)
    CLUSTER_BEST_RATIO = 4,  // best size under a duplication ratio (-b)
    CLUSTER_INPUT_COUNT = 5, // number of cluster inputs (-f)
};

struct cluster_options_t {
    int mode;         // a cluster_mode_t
    int size;         // cluster size bound; the input bound in mode 5
    int max_level;    // target number of levels in mode 0
    int relabel;      // move labels towards the outputs before clustering
    int verbose;      // verbosity
    double dup_ratio; // largest duplication ratio of mode 4
};

// The network with fewer levels (changed in place), or null in the
// statistics mode and for an unknown mode.
network_t* cluster_under_constraint(network_t* network, cluster_options_t* options);

/* ------------------------------------------------------------------------ */
/* Mapping driver                                                            */
/* ------------------------------------------------------------------------ */

// Fills the options from a mapping command line (argv is left as it is).
// 0, or 1 with the message in the error buffer.
int map_fill_options(map_options_t* options, int argc, char** argv);
// Maps a network onto a library by tree covering with the given weight,
// inverter optimisation and internal fanout, warnings off. The new mapped
// network (the caller's), or null with the reason in the error buffer; the
// argument network is left swept, decomposed and annotated.
network_t* map_network(network_t* network, library_t* library, double mode, int inverter_opt,
                       int internal_fanout);
// The whole flow: a new mapped network, or null with the reason in the
// error buffer.
network_t* complete_map_interface(network_t* network, map_options_t* options);
// Premapping and covering only: the network, now annotated, or null.
network_t* tree_map_interface(network_t* network, map_options_t* options);
// Fanout optimisation of an annotated network: the network, or null.
network_t* fanout_opt_interface(network_t* network, map_options_t* options);
// The mapped network built from an annotated one, or null.
network_t* build_mapped_network_interface(network_t* network, map_options_t* options);
// Premapping only: the network, or null.
network_t* map_premap_network(network_t* network, map_options_t* options);
// The technology decomposition of the library's form, inverters inserted.
void map_prep(network_t* network, library_t* library);
// Annotations of nodes the cover below the outputs does not use go.
void map_remove_unnecessary_annotations(network_t* network);
// Statistics of a mapping run on quorout: from the outputs' recorded
// arrivals, after timing a mapped network, after computing a cover's loads
// and arrivals.
void map_report_data(network_t* network);
void map_report_data_mapped(network_t* network);
void map_report_data_annotated(network_t* network, int verbose);
