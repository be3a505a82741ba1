// Public interface of the seqbdd package: the option records of sequential
// verification and their reports, the ordering of function sets and the
// priority queue of the image computation, manual variable orders, the
// network information prepared for image computation (next-state inputs,
// initial states, transition parts, product machines, variable orders),
// the three image methods, the reachability traversal with its interfaces,
// the commands verify_fsm and extract_seq_dc, don't-care networks, the
// sequential information and product method of the Prl commands, and the
// transformations equiv_nets and remove_dep with their commands.
#pragma once

#include "array/array.h"
#include "cuPort/cuPort.h"
#include "network/network.h"
#include "node/node.h"
#include "st/st.h"
#include "var_set/var_set.h"

void init_seqbdd();
void end_seqbdd();

/* ------------------------------------------------------------------------ */
/* Option records                                                            */
/* ------------------------------------------------------------------------ */

// Image-method codes (the `method` field of both option records).
constexpr int CONSISTENCY_METHOD = 0;
constexpr int BULL_METHOD = 1;
constexpr int PRODUCT_METHOD = 2;

struct output_info_t;
struct range_data_t;   // the data of one image method
struct prl_seq_info_t; // the sequential picture of the Prl commands
struct verif_options_t;
struct prl_options_t;

// The six functions of an image method, in the order of their slots.
typedef range_data_t* (*alloc_range_data_fn_t)(network_t* network, verif_options_t* options);
typedef bdd_t* (*compute_next_states_fn_t)(bdd_t* from, range_data_t* data,
                                           verif_options_t* options);
typedef bdd_t* (*compute_reverse_image_fn_t)(bdd_t* to, range_data_t* data,
                                             verif_options_t* options);
typedef void (*free_range_data_fn_t)(range_data_t* data, verif_options_t* options);
typedef int (*check_output_fn_t)(bdd_t* states, range_data_t* data, int* failed,
                                 verif_options_t* options);
typedef void (*bdd_sizes_fn_t)(range_data_t* data, int* transition_size, int* output_size);

// The record of verify_fsm, extract_seq_dc and of the initial-state search;
// the caller owns it.
struct verif_options_t {
    int timeout;                // seconds of the alarm, 0: none
    int keep_network;           // 0: the range traversal replaces its network
    output_info_t* output_info; // the run's prepared network information
    int does_verification;      // 1 while outputs are compared at every step
    int n_iter;                 // iteration limit of a range traversal
    int reverse_status;         // reverse the verdict
    int method;                 // image method code
    alloc_range_data_fn_t alloc_range_data;
    compute_next_states_fn_t compute_next_states;
    compute_reverse_image_fn_t compute_reverse_image;
    free_range_data_fn_t free_range_data;
    check_output_fn_t check_output;
    bdd_sizes_fn_t bdd_sizes;
    int verbose;
    char* sim_file;           // own copy, or null
    int ordering_depth;       // depth of the function-order search
    int use_manual_order;     // variable indices come from order_network
    char* order_file;         // own copy, released after reading
    network_t* order_network; // network read from the order file, or null
    int last_time;            // processor milliseconds at the last report
    int total_time;           // reported processor milliseconds so far
};

// The defaults that parsing starts from: no time-out, network kept, one
// iteration, product method code, depth 2, no files, last_time from
// util_cpu_time. The method's function slots stay null for the parser to
// fill; output_info and does_verification are the caller's and start clear.
void verif_options_init(verif_options_t* options);

// The functions of the Prl product method, in the order of their slots.
typedef void (*prl_bdd_order_fn_t)(prl_seq_info_t* info, prl_options_t* options);
typedef void (*prl_init_seq_info_fn_t)(prl_seq_info_t* info, prl_options_t* options);
typedef void (*prl_free_seq_info_fn_t)(prl_seq_info_t* info, prl_options_t* options);
typedef bdd_t* (*prl_compute_next_states_fn_t)(bdd_t* set, prl_seq_info_t* info,
                                               prl_options_t* options);
typedef bdd_t* (*prl_reverse_image_fn_t)(bdd_t* set, prl_seq_info_t* info, prl_options_t* options);
typedef array_t* (*prl_extract_input_names_fn_t)(prl_seq_info_t* info);

// The record of env_seq_dc, env_verify_fsm, remove_latches and equiv_nets.
struct prl_options_t {
    int verbose;
    int ordering_depth;
    int timeout;
    int last_time;
    int total_time;
    const char* method_name; // "product"
    int method;              // PRODUCT_METHOD
    prl_bdd_order_fn_t bdd_order;
    prl_init_seq_info_fn_t init_seq_info;
    prl_free_seq_info_fn_t free_seq_info;
    prl_compute_next_states_fn_t compute_next_states;
    prl_reverse_image_fn_t compute_reverse_image;
    prl_extract_input_names_fn_t extract_input_names;
    int reverse_status;
    int local_retime; // 0 after -r
    int max_fanin;
    int max_depth;
    int remove_boot; // 0 after -i
};

// The defaults that parsing starts from: depth 1, no time-out, "product"
// with its code, local retiming and boot-latch removal on, fanin and depth
// limits 1073741824, last_time from util_cpu_time. The function slots stay
// null: parsing fills them when it succeeds.
void prl_options_init(prl_options_t* options);

// The record of remove_dep, all 0 before parsing.
struct prl_dep_options_t {
    int insert_one_p; // 1 after -p
    int verbose;
    int insert_one; // 1 after -o
};

/* ------------------------------------------------------------------------ */
/* Reports                                                                   */
/* ------------------------------------------------------------------------ */

// Adds the processor time since the last report to total_time and writes
// "*** [elapsed(%2.1f),total(%2.1f)] ***\n" in seconds on quorout, then
// "%s...\n" with the message unless it is null.
void report_elapsed_time(verif_options_t* options, const char* message);
// Writes the first cube of states AND NOT output on quorout after
// "\nWARNING: verification failed\nfailing minterm ->\n": the names of the
// inputs by variable index (var_table: input node -> index), then one of
// '0', '1', '-' per index.
void report_inconsistency(bdd_t* states, bdd_t* output, st_table_t* var_table);

/* ------------------------------------------------------------------------ */
/* Ordering of function sets                                                 */
/* ------------------------------------------------------------------------ */

// A set system: n_sets sets over the elements 0 .. n_elts-1.
struct set_info_t {
    int n_elts;
    int n_sets;
    var_set_t** sets;
};

// The cost of an order of the sets is the sum, over its prefixes, of the
// size of the union of the prefix: a set placed when r sets remain pays r
// for each element it brings in. Orders are new arrays of int set indices.

// The best order found by a memoised search to the given depth (below it,
// one greedy choice per step); a negative depth gives the greedy order,
// which depth 0 gives too. Reports on standard output: the sets as rows of
// 0/1 with verbose > 3, "ordering cost is: %d\n" with verbose > 1, the
// order with verbose > 2. An expired time limit ends the search (and the
// greedy order) where it stands: the sets not yet placed follow in index
// order.
array_t* find_set_order(set_info_t* info, int depth, int verbose);
// find_set_order with the options' ordering_depth and verbose.
array_t* find_best_set_order(set_info_t* info, verif_options_t* options);
// Each step the set adding the fewest new elements (the lowest index on
// ties).
array_t* find_greedy_set_order(set_info_t* info);

/* ------------------------------------------------------------------------ */
/* Priority queue                                                            */
/* ------------------------------------------------------------------------ */

// Negative when item a goes before item b.
typedef int (*queue_compare_t)(void* a, void* b);
// Writes one item on the stream.
typedef void (*queue_print_t)(FILE* stream, void* item);

struct queue_slot_t {
    void* item;
    int position; // in the heap, from 1
};

// A binary min-heap of at most `capacity` items; an item is in the queue at
// most once.
struct queue_t {
    int capacity;
    int count;
    queue_compare_t compare;
    queue_print_t print;
    queue_slot_t** heap; // positions 1 .. count
    st_table_t* slots;   // item -> its slot
};

queue_t* init_queue(int capacity, queue_compare_t compare, queue_print_t print);
// Adding beyond the capacity, or an item twice, is fatal.
void put_queue(queue_t* queue, void* item);
// The first item, taken out (get) or left in place (top); null when empty.
void* get_queue(queue_t* queue);
void* top_queue(queue_t* queue);
// Restores the order after the item's key changed: either way, only
// towards the top, only towards the bottom. An item not in the queue is
// fatal.
void adj_queue(queue_t* queue, void* item);
void adj_up_queue(queue_t* queue, void* item);
void adj_down_queue(queue_t* queue, void* item);
int queue_size(queue_t* queue);
// Releases the slots and the table, not the items.
void free_queue(queue_t* queue);
// "priority queue\n\t", the items in heap order, a new line at positions
// 2, 4, 8 ..., on quorout.
void print_queue(queue_t* queue);
// 1 when positions, heap order, count and table agree; otherwise 0 after
// a message per fault on quorerr.
int CheckQueue(queue_t* queue);

/* ------------------------------------------------------------------------ */
/* Network information for verification                                      */
/* ------------------------------------------------------------------------ */

// What extraction prepares; all clear after output_info_init. The caller
// owns the record; output_info_free releases its arrays and tables (the
// nodes stay in the network).
struct output_info_t {
    int is_product;            // set by the caller: a product of two machines
    int single_output;         // set by the caller: one "equiv:output"
    node_t* consistency_po;    // "consistency:output" (consistency method)
    node_t* equiv_po;          // "equiv:output" (product with single_output)
    node_t* init_po;           // "initial_state"; null without proper values
    array_t* next_state_pis;   // one per next-state output, same order
    array_t* pis;              // every input present when extraction began
    array_t* real_pis;         // the inputs that are no latch outputs
    st_table_t* pi_ordering;   // input node -> BDD variable index
    array_t* next_state_pos;   // latch inputs in the chosen order
    node_t* machine_equiv[2];  // next-state equivalence of each machine
    array_t* output_nodes;     // one comparison node per output pair
    st_table_t* po_machine;    // output name (owned) -> 0 or 1
    array_t* transition_nodes; // the parts y_i XNOR f_i (product method)
};

void output_info_init(output_info_t* info);
void output_info_free(output_info_t* info);

// Prepares the network for image computation by the options' method and
// fills options->output_info (see output_info_t). An unknown method code is
// fatal. 0 when the manual variable order lacks an input (after its
// message), else 1.
int extract_network_info(network_t* network, verif_options_t* options);
// Builds the product of the two machines into network2, then extracts its
// information; the result of extract_network_info.
int extract_product_network_info(network_t* network1, network_t* network2,
                                 verif_options_t* options);
// The product machine in network2: network2's outputs and internal nodes
// (and latch outputs that clash with network1's) take the suffix ":0",
// network1's outputs and latches are copied in, and each pair of real
// outputs of equal names is compared (info->output_nodes, and
// "equiv:output" with single_output). Real outputs of network1 without a
// partner in network2 are not compared; real inputs of network1 that
// network2 lacks become new inputs of network2.
void compute_product_network(network_t* network1, network_t* network2, output_info_t* info);
// The copy of node (with its transitive fanin, each node once) in target:
// inputs through pi_by_name (name -> node of target), copies remembered in
// `copies` (node -> copy).
node_t* network_copy_subnetwork(network_t* target, node_t* node, st_table_t* pi_by_name,
                                st_table_t* copies);
// The AND of a_i XNOR b_i (an output taken through its driver), added to
// the network under `name` unless null; the XNOR nodes are added too. With
// `parts`, the single XNOR node (one pair) or a buffer of each XNOR node
// (several) is added and appended to it. An expired time limit leaves the
// AND short of some pairs (the run then gives up).
node_t* build_equivalence_node(network_t* network, array_t* a_nodes, array_t* b_nodes,
                               const char* name, array_t* parts);
// The next-state outputs in the order find_best_set_order gives their
// supports.
array_t* get_po_ordering(network_t* network, array_t* next_state_pos, verif_options_t* options);
// The variable order: each next-state input right after the inputs its
// function is the first to need; then the inputs of the other outputs,
// then the rest in input-list order. A new table node -> index.
st_table_t* get_pi_ordering(network_t* network, array_t* next_state_pos, array_t* next_state_pis);
// Per node a new var_set_t over input-list positions: the inputs in its
// transitive fanin.
array_t* extract_support_info(network_t* network, array_t* nodes);
// The outputs of the network not in next_state_pos, in output-list order.
array_t* get_remaining_po(network_t* network, array_t* next_state_pos);
// The inputs reached from the roots, at the index order_dfs gives them
// (keeping the roots' order in mode 2); null for no roots.
array_t* order_nodes(array_t* roots, int mode);
// Rewrites the indices of pi_ordering by the input order of
// options->order_network (a next-state input "%s:y%d" by its output's name,
// ':' read as '_'). When a name is missing: "can't find ordering
// information in file\n" on quorerr, the table unchanged, 0; else 1.
int get_manual_order(st_table_t* pi_ordering, verif_options_t* options);

/* ------------------------------------------------------------------------ */
/* Variable arrays                                                           */
/* ------------------------------------------------------------------------ */

// The BDD of each non-null node: its slot's, or its variable by
// pi_ordering, then stored in the slot. The handles stay the nodes'.
array_t* bdd_extract_var_array(bdd_manager_t* manager, array_t* nodes, st_table_t* pi_ordering);
// Present-state input -> next-state input of its latch (pointer table).
st_table_t* extract_input_to_output_table(array_t* pis, array_t* next_state_pis,
                                          array_t* next_state_pos, network_t* network);
// The variables of the present-state inputs (next-state inputs) of
// pi_ordering, by present-state index; new handles.
array_t* extract_state_input_vars(bdd_manager_t* manager, st_table_t* pi_ordering,
                                  st_table_t* present_to_next);
array_t* extract_state_output_vars(bdd_manager_t* manager, st_table_t* pi_ordering,
                                   st_table_t* present_to_next);

// "%s=>%d " per entry by index (names on ties) and a newline on quorout.
void print_node_table(st_table_t* table);
// "%s " per node ("---" for none) and a newline on quorout.
void print_node_array(array_t* nodes);

/* ------------------------------------------------------------------------ */
/* Image methods                                                             */
/* ------------------------------------------------------------------------ */

// The data of one image method, from its alloc_range_data to its
// free_range_data. BDDs of network nodes live in the nodes' slots and are
// not owned here; the variable arrays state_vars and next_vars hold their
// own handles.
struct range_data_t {
    bdd_t* reached;          // states reached so far, set by the traversal
    int kind;                // method code
    bdd_manager_t* manager;  // the manager of the run
    bdd_t* output_fn;        // consistency: "equiv:output" in verification
    bdd_t* init_states;      // the "initial_state" output
    array_t* count_vars;     // variables over which states are counted
    bdd_t* relation;         // consistency: "consistency:output"
    array_t* input_vars;     // variables of the inputs present at extraction
    array_t* state_vars;     // present-state variables by index
    array_t* next_vars;      // next-state variables, paired with state_vars
    array_t* output_fns;     // one per compared output (verification)
    array_t* transition_fns; // product: the parts y_i XNOR f_i; bull: the next-state functions
};

// The product method: the parts y_i XNOR f_i conjoined along a balanced
// tree with early quantification. The alloc functions of every method
// return null when the BDD engine gives up (memory, an expired time
// limit), having released what they built; the image functions then return
// null too.
range_data_t* product_alloc_range_data(network_t* network, verif_options_t* options);
bdd_t* product_compute_next_states(bdd_t* from, range_data_t* data, verif_options_t* options);
bdd_t* product_compute_reverse_image(bdd_t* to, range_data_t* data, verif_options_t* options);
void product_free_range_data(range_data_t* data, verif_options_t* options);
int product_check_output(bdd_t* states, range_data_t* data, int* failed, verif_options_t* options);
void product_bdd_sizes(range_data_t* data, int* transition_size, int* output_size);

// The consistency method: one monolithic relation node.
range_data_t* consistency_alloc_range_data(network_t* network, verif_options_t* options);
bdd_t* consistency_compute_next_states(bdd_t* from, range_data_t* data, verif_options_t* options);
bdd_t* consistency_compute_reverse_image(bdd_t* to, range_data_t* data, verif_options_t* options);
void consistency_free_range_data(range_data_t* data, verif_options_t* options);
int consistency_check_output(bdd_t* states, range_data_t* data, int* failed,
                             verif_options_t* options);
void consistency_bdd_sizes(range_data_t* data, int* transition_size, int* output_size);

// The bull method: the range of the vector of next-state functions by
// recursive output cofactoring, with a process-wide cache of ranges.
range_data_t* bull_alloc_range_data(network_t* network, verif_options_t* options);
bdd_t* bull_compute_next_states(bdd_t* from, range_data_t* data, verif_options_t* options);
bdd_t* bull_compute_reverse_image(bdd_t* to, range_data_t* data, verif_options_t* options);
void bull_free_range_data(range_data_t* data, verif_options_t* options);
int bull_check_output(bdd_t* states, range_data_t* data, int* failed, verif_options_t* options);
void bull_bdd_sizes(range_data_t* data, int* transition_size, int* output_size);

// The existential quantification, over every manager variable not in
// `keep`, of the conjunction of the functions each constrained by `care`:
// the functions are conjoined pairwise along a balanced tree in their
// order, each variable quantified at the first pair after which no other
// function needs it. The constant 1 for no functions; null when the engine
// gives up. With verbose > 2, "[", "(#%d->%d)," per size and "]\n", then a
// report per merge, on quorout.
bdd_t* bdd_incr_and_smooth(array_t* fns, bdd_t* care, array_t* keep, verif_options_t* options);

// Fills the options from "i:m:o:O:t:v:s:V" (see verif_options_t); 0 on
// success, 1 on any error (the caller prints its usage). -O reads its file
// with "read_eqn" into order_network.
int bdd_range_fill_options(verif_options_t* options, int* argc, char*** argv);
// Releases what parsing left in the options: the -s and -O file names and
// the order network.
void bdd_range_free_options(verif_options_t* options);

/* ------------------------------------------------------------------------ */
/* Traversal and its interfaces                                              */
/* ------------------------------------------------------------------------ */

// What breadth_first_stg_traversal returns when the method gave up (an
// expired time limit, exhausted memory); everything it made is released.
constexpr int STG_TRAVERSAL_GAVE_UP = -1;

// Breadth-first traversal of the machine's states from its initial states.
// 1 when an output check failed, 0 otherwise, STG_TRAVERSAL_GAVE_UP when
// the method gave up. The method data goes out through *range_data (null
// when the method could not start); the caller releases it. In range mode
// with keep_network 0, *network becomes the don't-care network of the
// unreachable states.
int breadth_first_stg_traversal(network_t** network, range_data_t** range_data,
                                verif_options_t* options);
// The don't-care network of the unreachable states (keep_network 0) or the
// network itself; null when the initial states cannot be built, when the
// manual order lacks an input, or when the method gave up.
network_t* range_computation_interface(network_t* network, verif_options_t* options);
// 0 when the machines behave the same, 1 otherwise; STG_TRAVERSAL_GAVE_UP
// when the method gave up. network2 becomes the product machine.
int seq_verify_interface(network_t* network1, network_t* network2, verif_options_t* options);
// A cycle through the initial states for retiming: fills latch_values
// (latch -> 0 or 1) with the state n_steps before the cycle closes and
// `vectors` with the n_steps input vectors (byte arrays by
// input_positions, the last applied first). 0 on success; 1 when the
// initial states cannot be built or never return.
int seqbdd_extract_input_sequence(network_t* network, int n_steps, st_table_t* input_positions,
                                  array_t* vectors, st_table_t* latch_values);

/* ------------------------------------------------------------------------ */
/* Commands and don't-care networks                                          */
/* ------------------------------------------------------------------------ */

int com_verify_fsm(network_t** network, int argc, char** argv);
int com_extract_seq_dc(network_t** network, int argc, char** argv);
// The usage text of verify_fsm and extract_seq_dc on quorerr.
void seqbdd_print_usage(const char* name, const char* args);
// Installs the one-output network dc as the don't-care network of
// `network`, its function copied onto one output per output of the
// network; nothing for null dc. Returns network.
network_t* Prl_StoreAsSingleOutputDcNetwork(network_t* network, network_t* dc);
// Frees the don't-care network and clears the field.
void Prl_RemoveDcNetwork(network_t* network);

/* ------------------------------------------------------------------------ */
/* Latch removal and latch output                                            */
/* ------------------------------------------------------------------------ */

int com_latch_output(network_t** network, int argc, char** argv);
int com_extract_env_seq_dc(network_t** network, int argc, char** argv);
// A real input of a network composed with an environment: its name (owned),
// the copy of the environment output of that name that now drives it, and
// the input node (null once replaced).
struct prl_env_input_t {
    char* name;
    node_t* replacement;
    node_t* input;
};
// Frees the records (prl_env_input_t*) with their names, and the array.
void prl_env_inputs_free(array_t* records);
// Adds the environment env to target, matched by names: env's inputs read
// target's outputs or inputs of their names (or new inputs), env's latches
// join target, env's outputs named like target's real inputs drive them
// (records, one per real input of target, filled in input order), the
// others become outputs. 1 after an output name target already uses
// otherwise ("Error: network ... already has a PO named ..."), else 0.
int AddEnvFsm(network_t* target, network_t* env, array_t* records);
// The complement of the states and input values the network shows inside
// the environment becomes its don't-care network (none when all occur);
// 1 when the composition fails.
int Prl_ExtractEnvDc(network_t* network, network_t* env, prl_options_t* options);
int com_env_verify_fsm(network_t** network, int argc, char** argv);
// 0 when network and check give the same outputs (matched by name) in every
// state they reach together inside env, else 1 with "does not pass
// verification" and an input sequence showing the difference; 1 also when
// the composition fails. check becomes the composition.
int Prl_VerifyEnvFsm(network_t* network, network_t* check, network_t* env, prl_options_t* options);
int com_remove_latches(network_t** network, int argc, char** argv);
// The three phases of remove_latches, in place: latches that are functions
// of the others over the reachable states of the don't-care network are
// replaced by their recoding functions (the don't-care network goes), boot
// latches go after moving the initial state (unless remove_boot is 0), then
// local retiming (unless local_retime is 0). Without max_fanin the recoding
// functions are collapsed whatever their support, which may take time
// exponential in the number of latches.
void Prl_RemoveLatches(network_t* network, prl_options_t* options);
// Moves latches forward until each node of the array (real primary outputs)
// is driven by a latch output or a constant; 1 after a node that is no real
// primary output or whose driver depends on a real primary input through
// logic only (earlier changes stay), else 0.
int Prl_LatchOutput(network_t* network, array_t* nodes, int verbose);
// One forward retiming step across `node`, whose fanins are all latch
// outputs: a new latch on the node's output, initialised to the node's
// value under the initial values of its fanins' latches; the fanin latches
// read only by the node go, the others are bypassed by the node.
void move_latches_forward(network_t* network, node_t* node, int verbose);
// Depth first over fanins from `node`: the first internal node all of whose
// fanins are latch outputs (a constant node included), or null. Nodes that
// yield nothing are entered in `visited` (a pointer set).
node_t* get_candidate_node_rec(node_t* node, st_table_t* visited);
// Local retiming: after a sweep, repeatedly moves latches forward across the
// first node in depth-first order whose fanins are all latch outputs, two or
// more of them read only by that node; the network is swept after each step.
void Prl_LocalRetime(network_t* network, int verbose);

// A latch accepted by remove_latches' first phase: its present-state
// variable, the on-set and don't cares of its recoding function, the
// reachable states with its variable quantified out, and the on-set's
// support size. The record owns its BDDs.
struct prl_removal_candidate_t {
    bdd_t* var;
    bdd_t* onset;
    bdd_t* dcset;
    bdd_t* reachable;
    int support_size;
};
void prl_removal_candidate_free(prl_removal_candidate_t* candidate);
// Frees every candidate of the array and the array.
void prl_removal_candidates_free(array_t* candidates);
// The candidates, in the order of state_vars, among the states `reachable`:
// each variable that is a function of the others gets its recoding function
// (with support reduction); one whose support exceeds max_fanin is left
// ("latch support %d too large\n" at verbose > 0), the others are taken
// ("remove latch [%s] of support %d\n" at verbose > 0, named after the
// entry of latch_outputs at the variable's position) and the later
// variables are tested with the taken ones quantified out. Null when the
// engine gave up.
array_t* prl_find_removal_candidates(bdd_t* reachable, array_t* state_vars, array_t* latch_outputs,
                                     prl_options_t* options);
// The distance of a node to the primary outputs: 1 (0 for a primary input)
// plus the largest distance of its fanouts (0 without fanouts), each node
// computed once through `table` (node -> distance).
int get_output_distance_rec(st_table_t* table, node_t* node);
// The largest distance of the latch output's fanouts.
int prl_latch_output_distance(node_t* latch_output);

/* ------------------------------------------------------------------------ */
/* Sequential information of the Prl commands                                */
/* ------------------------------------------------------------------------ */

// The BDD picture of a sequential network under one variable order. The
// record owns its arrays, tables, the strings of var_names, the BDDs it
// made and the manager; the function and don't-care BDDs of network nodes
// are the nodes' own and end with the manager. The last three fields
// belong to the product method.
struct prl_seq_info_t {
    array_t* next_state_fns;     // BDDs of the latch inputs, in po_order order
    array_t* output_fns;         // BDDs of the real outputs, in po_order order
    array_t* po_order;           // latch inputs in the chosen order, then real outputs
    array_t* state_vars;         // present-state variables, in index order
    array_t* input_vars;         // variables of the real inputs, in index order
    array_t* pi_vars;            // variable of every indexed input, in index order
    array_t* pi_nodes;           // the inputs of pi_vars
    bdd_t* init_states;          // the initial-state set
    st_table_t* dc_table;        // outputs <-> don't-care network nodes of equal names
    array_t* next_state_dcs;     // don't care of each next-state function
    array_t* output_dcs;         // don't care of each output function
    bdd_manager_t* manager;      // started by the order function
    st_table_t* leaves;          // input node -> variable index
    array_t* var_names;          // owned name of each variable index
    network_t* network;          // the network
    array_t* next_vars_by_latch; // next-state variable of each latch
    array_t* next_vars_by_state; // next-state variable of each state_vars entry
    array_t* transition_parts;   // y_k XNOR f_k of each latch
};

// The record of the network by the options' method: the order, the
// function and don't-care BDDs, the initial states (an undefined initial
// value is 0, the first with a warning on quorerr). When the time limit
// expires on the way the record has no initial states (and no method data):
// its users give up, and only Prl_SeqInfoFree may follow.
prl_seq_info_t* Prl_SeqInitNetwork(network_t* network, prl_options_t* options);
// Releases the record (the network must still exist).
void Prl_SeqInfoFree(prl_seq_info_t* info, prl_options_t* options);
// The reachable states over the present-state variables (a new BDD).
bdd_t* Prl_ExtractReachableStates(prl_seq_info_t* info, prl_options_t* options);
// The conjunction of every next-state and output don't care (a new BDD;
// null after an expired time limit).
bdd_t* Prl_GetSimpleDc(prl_seq_info_t* info);
// One minterm of a non-empty set over state and input variables: its state
// cube through `state`, its input cube through `input` (each when given);
// returns the input cube (null without `input`).
bdd_t* Prl_GetOneEdge(bdd_t* set, prl_seq_info_t* info, bdd_t** state, bdd_t** input);
// A new table from each node of pi_nodes to its variable of pi_vars.
st_table_t* Prl_GetPiToVarTable(prl_seq_info_t* info);
// Frees every BDD of the array, then the array.
void Prl_FreeBddArray(array_t* bdds);
// Time report on quorout ("use method %s\n", the times, the message);
// nothing at all with verbose 0.
void Prl_ReportElapsedTime(prl_options_t* options, const char* message);
// Deletes the don't-care network's inputs without fanout and sweeps it.
void Prl_CleanupDcNetwork(network_t* network);
// Sets the copy field of source's nodes for copying logic into target.
void Prl_SetupCopyFields(network_t* target, network_t* source);
// The copy in target of node and its transitive fanin, made once.
node_t* Prl_CopySubnetwork(network_t* target, node_t* node);
// A new string: name, with ":dup" appended while a node of the network
// other than self bears it.
char* Prl_DisambiguateName(network_t* network, const char* name, node_t* self);

/* ------------------------------------------------------------------------ */
/* Product method of the Prl commands                                        */
/* ------------------------------------------------------------------------ */

// Fills the options from "o:p:f:t:v:l:riV"; 0 on success, 1 on an error
// (the caller prints its usage). Clears the error buffer.
int Prl_FillOptions(prl_options_t* options, int* argc, char*** argv);
// The usage text of the Prl commands on quorerr.
void Prl_PrintUsage(const char* name, const char* args);

void Prl_ProductBddOrder(prl_seq_info_t* info, prl_options_t* options);
void Prl_ProductInitSeqInfo(prl_seq_info_t* info, prl_options_t* options);
void Prl_ProductFreeSeqInfo(prl_seq_info_t* info, prl_options_t* options);
bdd_t* Prl_ProductComputeNextStates(bdd_t* set, prl_seq_info_t* info, prl_options_t* options);
bdd_t* Prl_ProductReverseImage(bdd_t* set, prl_seq_info_t* info, prl_options_t* options);
// The names of the variables by index, null for next-state variables (the
// strings stay the record's; the caller frees the array).
array_t* Prl_ProductExtractNetworkInputNames(prl_seq_info_t* info);
// The existential quantification of the transition parts, each constrained
// by care, over every variable of var_names not in keep.
bdd_t* BddIncrAndSmooth(prl_seq_info_t* info, bdd_t* care, array_t* keep, prl_options_t* options);
// The order of the sets (a new array of int); any depth below 1 is greedy
// at every level. Reports on standard output.
array_t* Prl_OrderSetHeuristic(set_info_t* info, int verbose, int depth);

/* ------------------------------------------------------------------------ */
/* Prl transformations and their commands                                    */
/* ------------------------------------------------------------------------ */

// Merges the nets equal or complementary on the reachable states of the
// don't-care network; removes the don't-care network.
void Prl_EquivNets(network_t* network, prl_options_t* options);
// Depth and cost of the node and its transitive fanin into the tables.
void compute_node_cost_rec(node_t* node, st_table_t* costs, st_table_t* depths);
// Every fanout of `from` reads `to` instead (nothing when they are equal).
void MoveFanout(node_t* from, node_t* to);
// nodes: a real input, then real outputs that lose their dependence on it.
// 0 on success or with the input alone; 1 for a bad list.
int Prl_RemoveDependencies(network_t* network, array_t* nodes, prl_dep_options_t* options);

int com_equiv_nets(network_t** network, int argc, char** argv);
int com_remove_dependencies(network_t** network, int argc, char** argv);
int com_free_dc(network_t** network, int argc, char** argv);
