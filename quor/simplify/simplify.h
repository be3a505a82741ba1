// Public interface of the simplify package.
#pragma once

void init_simplify();
void end_simplify();

#include "array/array.h"

struct network_t;
struct node_t;

/* ------------------------------------------------------------------------ */
/* Node orderings by level                                                   */
/* ------------------------------------------------------------------------ */

// The ordering record, in the node's don't-care slot while an ordering is
// computed.
struct odc_t {
    int index; // position in the from-input order
    int level; // 0 for primary inputs, else 1 + the highest fanin level
    int value; // odc_value
};

// A zero-filled record in the node's slot, and its release.
void odc_alloc(node_t* node);
void odc_free(node_t* node);
// Sets the level of every node that carries a record, inputs first.
void find_odc_level(network_t* network);
// 2^30 for a primary output and for a node feeding only outputs (or
// nothing); else its uses in the factored forms of its other fanouts.
int odc_value(node_t* node);
// Every node but the primary outputs, lowest level first, later in the
// from-input order first; the caller owns the array.
array_t* order_nodes_elim(network_t* network);

// Comparisons over pointers to node pointers whose nodes carry a record.
int level_node_cmp1(const void* a, const void* b); // level, value, index: highest first
int level_node_cmp2(const void* a, const void* b); // level, index: highest first
int level_node_cmp3(const void* a, const void* b); // level lowest, then fewest cubes
int level_elim_cmp(const void* a, const void* b);  // level lowest, then index highest

struct st_table_t;
struct sm_matrix_t;
struct sm_row_t;

/* ------------------------------------------------------------------------ */
/* Simplification codes and the node's record                                */
/* ------------------------------------------------------------------------ */

// The minimiser: node_simplify runs with mode = code + 1.
enum simp_method_t {
    SIM_METHOD_SIMPCOMP = 0,
    SIM_METHOD_ESPRESSO = 1,
    SIM_METHOD_EXACT = 2,
    SIM_METHOD_EXACT_LITS = 3,
    SIM_METHOD_DCSIMP = 4,
    SIM_METHOD_NOCOMP = 5,
    SIM_METHOD_SNOCOMP = 6,
};

// The source of the don't-care set.
enum simp_dctype_t {
    SIM_DCTYPE_NONE = 0,
    SIM_DCTYPE_FANIN = 1,
    SIM_DCTYPE_FANOUT = 2,
    SIM_DCTYPE_INOUT = 3,
    SIM_DCTYPE_ALL = 4,
    SIM_DCTYPE_SUB_FANIN = 5,
    SIM_DCTYPE_LEVEL = 6,
};

// The filter thinning a don't-care set before minimisation (6 is none).
enum simp_filter_t {
    SIM_FILTER_NONE = 0,
    SIM_FILTER_EXACT = 1,
    SIM_FILTER_DISJ_SUPPORT = 2,
    SIM_FILTER_SIZE = 3,
    SIM_FILTER_FDIST = 4,
    SIM_FILTER_SDIST = 5,
    SIM_FILTER_ALL = 7,
};

// When the minimised node replaces the old function.
enum simp_accept_t {
    SIM_ACCEPT_FCT_LITS = 0,
    SIM_ACCEPT_CUBES = 1,
    SIM_ACCEPT_SOP_LITS = 2,
    SIM_ACCEPT_ALWAYS = 3,
};

// How the node was last simplified; 7, 4, 7 when not since it last changed.
struct simp_record_t {
    int method;
    int accept;
    int dctype;
};

// The node's record, made on first use (a node without one reads as not
// simplified since it last changed).
simp_record_t* simp_record_of(node_t* node);
#define SIMP_RECORD(node) simp_record_of(node)

// The record's node daemons (the alloc daemon leaves the slot empty).
void simp_alloc(node_t* node, node_t* unused);
void simp_free(node_t* node, node_t* unused);
void simp_invalid(node_t* node, node_t* unused);
void simp_dup(node_t* old, node_t* copy);

// Process-wide settings, reset by every command.
extern int simp_trace;
extern int simp_debug;
extern int simp_fanin_level;
extern int simp_fanin_fanout_level;

/* ------------------------------------------------------------------------ */
/* Node simplification                                                       */
/* ------------------------------------------------------------------------ */

// Minimises an internal node against a don't-care set from the network;
// `levels` (node to level) is read for the level type only.
void simplify_node(node_t* node, int method, int dctype, int accept, int filter,
                   st_table_t* levels);
// Gives node the candidate's function when it is strictly smaller by the
// accept code (consuming the candidate), else frees the candidate.
void simp_accept(node_t* node, node_t* candidate, int accept);

/* ------------------------------------------------------------------------ */
/* Don't-care generators (new nodes the caller owns)                         */
/* ------------------------------------------------------------------------ */

node_t* simp_tfanin_dc(node_t* node, int fanin_levels, int fanout_levels);
node_t* simp_fanout_dc(node_t* node);
node_t* simp_inout_dc(node_t* node, int fanin_levels, int fanout_levels);
node_t* simp_all_dc(node_t* node);
node_t* simp_sub_fanin_dc(node_t* node);
node_t* simp_level_dc(node_t* node, st_table_t* levels);
// Candidates of the support don't cares (new array): the node's fanins and
// the internal nodes of their transitive fanouts (the node aside) whose
// fanins are all fanins of the node; the qualifying fanins first, in fanin
// order, then the others as the fanins' fanout lists give them.
array_t* get_sub_list(node_t* node);
// One node's satisfiability don't care: node XOR its positive literal.
node_t* simp_DI(node_t* node);
node_t* unused_simp_fanin_dc(node_t* node);

/* ------------------------------------------------------------------------ */
/* Filters and the filter matrix                                             */
/* ------------------------------------------------------------------------ */

// Row user words of the filter matrix.
constexpr long SIMP_F_ROW = 1;
constexpr long SIMP_D_ROW = 2;

// Consumes dc and returns the filtered don't-care node.
node_t* simp_dc_filter(node_t* f, node_t* dc, int filter);
node_t* simp_obssatdc_filter(node_t* dc, node_t* f, int max_outside);
node_t* simp_obsdc_filter(node_t* dc, st_table_t* allowed, int max_outside, node_t* extra);
void node_d2merge(node_t* node);

sm_matrix_t* simp_node_to_sm(node_t* f, node_t* dc);
node_t* simp_sm_to_node(sm_matrix_t* matrix);
void simp_sm_print(sm_matrix_t* matrix);
// Clear flags, one per column number up to the highest in use.
int* sm_col_count_init(int ncols);
// The longest column with a clear flag (first among equals), or -1.
int sm_get_long_col(sm_matrix_t* matrix, int* flags);
int dist_check(sm_matrix_t* matrix, sm_row_t* f_row, sm_row_t* d_row, int limit);
void fdc_sm_bp_1(sm_matrix_t* matrix, int excluded_col);
void fdc_sm_bp_2(sm_matrix_t* matrix);
void fdc_sm_bp_4(sm_matrix_t* matrix);
void fdc_sm_bp_6(sm_matrix_t* matrix, int limit);
void fdc_sm_bp_7(sm_matrix_t* matrix, int limit);
void fobsdc_sm_bp_1(sm_matrix_t* matrix, int max_outside);

/* ------------------------------------------------------------------------ */
/* Commands' helpers                                                         */
/* ------------------------------------------------------------------------ */

// Node to level for every node but the primary inputs; the caller frees it.
st_table_t* find_node_level(network_t* network);
// Larger factored forms first; returns the array.
array_t* simp_order(array_t* nodes);
// The `simplify` command's run: the listed nodes (every node of the
// network for null), larger factored forms first, each simplified with the
// method, don't-care type and filter; simplify's own run uses
// SIM_METHOD_SNOCOMP, SIM_DCTYPE_SUB_FANIN and SIM_FILTER_EXACT.
void simplify_network(network_t* network, array_t* nodes, int method, int dctype, int filter);

/* ------------------------------------------------------------------------ */
/* Full simplification: don't cares computed with BDDs over the network      */
/* ------------------------------------------------------------------------ */

struct bdd_t;
struct dd_manager_t;
typedef dd_manager_t bdd_manager_t;
struct var_set_t;

// A fanin's observability don't care at a node and its complement (the
// observability care); new nodes over the node's fanins.
struct simp_odc_pair_t {
    node_t* odc;
    node_t* care;
};

// The per-node record of a full simplification, in the node's don't-care
// slot while the command runs; every field owned by the record.
struct cspf_t {
    node_t* exdc;        // a primary output's external don't care (else null)
    array_t* pairs;      // of simp_odc_pair_t, one per fanin, once simplified
    bdd_t* dc;           // the node's don't-care BDD over the primary inputs
    var_set_t* support;  // variables of the global BDD (internal, with fanouts)
};

#define CSPF(node) ((cspf_t*)(node)->dc_slot)

// The settings of one full simplification.
struct full_simplify_options_t {
    int method;     // simp_method_t code
    int dctype;     // 4: with observability don't cares, 1: without
    int level_code; // 1 any local don't cares, 6 lower levels only, 7 all
    int ordering;   // 0 depth-first from the outputs, else by levels
    int time_limit; // seconds, 0 or less for none
};

// Set by full_simplify -v: totals, output sizes and progress marks.
extern int hsimp_debug;
// The most BDD nodes the manager of the last full simplification held,
// sampled after the global BDDs and after every node.
extern long full_simplify_peak_nodes;

// The node ceiling of the observability engines, 480000 like the ceiling of
// the global BDDs: past it in a node's don't-care BDDs, or in the products of
// its compatible don't-care covers, that node is simplified with fewer don't
// cares (or none) and the run goes on.
extern long full_simplify_odc_ceiling;
// Set when compute_cspf cut a don't care down at the ceiling.
extern int simp_odc_bounded;

// Simplifies every internal node of the network against its care set; the
// messages of a time-out or of too large BDDs are printed here, and the
// network is left consistent with no record or BDD at any node.
void full_simplify(network_t* network, const full_simplify_options_t* options);

// The record (zero-filled) in the node's slot, and its release with every
// field; cspf_free on a node without a record does nothing.
void cspf_alloc(node_t* node);
void cspf_free(node_t* node);
// A copy of the node's dc BDD; without one, "cspf does not exist\n" on
// quorerr and the constant 0.
bdd_t* cspf_bdd_dc(node_t* node, bdd_manager_t* manager);

// The don't-care network's copy over the network's inputs: a record for each
// of its nodes, holding the node's counterpart. 0 (nothing copied) when the
// network has no don't-care network.
int copy_dcnetwork(network_t* network);
// The first don't-care input without a primary input of the same name, or
// null.
node_t* dcnetwork_unmatched_input(network_t* network);
// A new node computing the output's external don't care from the pairing of
// attach_dcnetwork_to_network (null: none): constant 0 without a partner.
node_t* find_node_exdc(node_t* output, st_table_t* pairing);
void free_dcnetwork_copy(network_t* network);

// The two engines; 1 when done, 0 when the BDD engine gave up (time-out).
int simplify_without_odc(network_t* network, int accept, int method, int dctype, int level_code,
                         st_table_t* level_table, bdd_manager_t* manager,
                         st_table_t* order_table);
int simplify_with_odc(network_t* network, int accept, int method, int dctype, int level_code,
                      st_table_t* level_table, bdd_manager_t* manager, st_table_t* order_table);
// The observability pairs of every fanin of the node, by position (new
// array of simp_odc_pair_t); (0, 1) for a primary input and for every fanin
// of a node of more than 15 fanins with fanins x cubes above 299.
array_t* simp_fanin_odc_pairs(node_t* node);
void simp_free_odc_pairs(array_t* pairs);
// odc made compatible with the sibling fanin's care (odc consumed; a new
// node returned).
node_t* compute_cspf(node_t* odc, node_t* sibling, node_t* sibling_care, st_table_t* allowed_a,
                     node_t* extra, st_table_t* allowed_b);

// Simplifies one internal node whose dc BDD is set against its care set
// expressed over its fanins; 1 when done, 0 when the BDD engine gave up.
int simplify_cspf_node(node_t* node, int method, int dctype, int accept, int level_code,
                       st_table_t* level_table, bdd_manager_t* manager, st_table_t* order_table);
// The range of the function vector as a new node over the variable nodes
// (both arrays and the BDDs consumed); null when the BDD engine gave up.
node_t* simp_bull_cofactor(array_t* functions, array_t* variables, bdd_manager_t* manager,
                           st_table_t* order_table);
// Fanins: primary inputs first, then fewer support variables first.
int set_size_sort(const void* a, const void* b);
