// The BDD interface: handles on Boolean functions over the project's BDD
// engine, managers and variables, the Boolean operations, quantification,
// cofactors and substitution, tests and measures, printing, generators of
// cubes and nodes, minterm picking, node-level operations and settings.
//
// Every operation that returns a bdd_t* returns a new handle owning one
// reference, or NULL when the engine returns no node (memory exhausted);
// operands are never consumed, and all operands of one call belong to one
// manager (that of the first operand). Handles are released with bdd_free.
// Phase flags: 1 takes the operand as it is, 0 its complement. Variables
// are engine variable indices, 0 to 65533; the constants have index 65535.
// Arrays are array_t of bdd_t* unless said otherwise.
#pragma once

#include <cstdio>

#include "array/array.h"
#include "avl/avl.h"
#include "bdd/bdd.h"
#include "var_set/var_set.h"

/* ---------------------------------------------------------------- types */

// A manager is the engine's manager itself.
typedef dd_manager_t bdd_manager_t;

// A raw node: the engine's edge word (node number and complement bit, the
// lowest) carried in a pointer-sized value; NULL is no node. The engine's
// nodes are numbers within their manager, so node-level operations that
// read a node take the manager too.
struct bdd_node_t;

// The client's words of a manager, NULL at start: word `network` holds the
// node-BDD bookkeeping; the other two are unused.
struct bdd_external_hooks_t {
    void* network;
    void* unused1;
    void* unused2;
};

// A handle: owns one reference on its node.
struct bdd_t {
    int free;           // 0 when made; bdd_free stops on a handle marked 1
    bdd_node_t* node;   // the edge word, complement bit included
    bdd_manager_t* mgr; // the manager that owns the node
};

// A generator of the cubes or the nodes of a function.
struct bdd_gen_t;

// A group of variables kept for reordering (which never runs).
struct bdd_block_t;

// An extended-precision number: mantissa * 2^exponent, the mantissa in
// [1, 2) or 0 (then the exponent is 0).
struct bdd_epd_t {
    double mantissa;
    int exponent;
};

// Reordering method codes of the interface (8 and 9 are not mapped).
enum {
    BDD_REORDER_SIFT = 0,
    BDD_REORDER_WINDOW = 1,
    BDD_REORDER_SAME = 2,
    BDD_REORDER_RANDOM = 3,
    BDD_REORDER_RANDOM_PIVOT = 4,
    BDD_REORDER_SIFT_CONVERGE = 5,
    BDD_REORDER_SYMM_SIFT = 6,
    BDD_REORDER_SYMM_SIFT_CONV = 7,
    BDD_REORDER_EXACT = 10,
    BDD_REORDER_WINDOW2 = 11,
    BDD_REORDER_WINDOW3 = 12,
    BDD_REORDER_WINDOW4 = 13,
    BDD_REORDER_WINDOW2_CONV = 14,
    BDD_REORDER_WINDOW3_CONV = 15,
    BDD_REORDER_WINDOW4_CONV = 16,
    BDD_REORDER_GROUP_SIFT = 17,
    BDD_REORDER_GROUP_SIFT_CONV = 18,
    BDD_REORDER_ANNEALING = 19,
    BDD_REORDER_GENETIC = 20,
    BDD_REORDER_LAZY_SIFT = 21,
    BDD_REORDER_NONE = 22,
};

// Hook types: before and after garbage collections, before and after
// reorderings.
enum {
    BDD_PRE_GC_HOOK = 0,
    BDD_POST_GC_HOOK = 1,
    BDD_PRE_REORDERING_HOOK = 2,
    BDD_POST_REORDERING_HOOK = 3,
};
// A hook receives the manager, "BDD" and NULL; it returns 1.
typedef int (*bdd_hook_fn_t)(bdd_manager_t* manager, const char* kind, void* data);

// A priority function for bdd_priority_select: pi(x, y, z) over three
// vectors of variable nodes, returned with one reference.
typedef bdd_node_t* (*bdd_priority_fn_t)(bdd_manager_t* manager, int bits, bdd_node_t** x,
                                         bdd_node_t** y, bdd_node_t** z);

/* ------------------------------------------------ managers and variables */

// A manager with the given number of variables and a zeroed hook record.
bdd_manager_t* bdd_start(int variables);
// Releases the hook record and the manager; every handle must be freed.
void bdd_end(bdd_manager_t* mgr);
// 2: the package code of this interface.
int bdd_get_package_name();
int bdd_num_vars(bdd_manager_t* mgr);
// Live nodes: nodes some referenced function needs, leaving out the
// constant and the variables' own nodes that only the manager holds.
long bdd_read_node_count(bdd_manager_t* mgr);
bdd_external_hooks_t* bdd_get_external_hooks(bdd_manager_t* mgr);
// A new variable, index = the variable count, below all others; NULL when
// the manager holds 65534 variables.
bdd_t* bdd_create_variable(bdd_manager_t* mgr);
// A new variable at the level just below variable after_id; NULL when
// after_id is not below the variable count.
bdd_t* bdd_create_variable_after(bdd_manager_t* mgr, int after_id);
// The variable of the index, making the missing variables up to it; NULL
// when index exceeds 65533.
bdd_t* bdd_get_variable(bdd_manager_t* mgr, unsigned int index);
// The same without the bound check (the engine refuses what it can't hold).
bdd_t* bdd_var_with_index(bdd_manager_t* mgr, int index);

/* ---------------------------------------------- handles and accessors */

bdd_t* bdd_dup(bdd_t* f);
// Fatal for NULL and for a handle whose freed flag reads 1.
void bdd_free(bdd_t* f);
// The manager's live handles: made and not yet freed.
long bdd_num_handles(bdd_manager_t* mgr);
// Leaves the manager to its handles: when the last live handle is freed,
// end(mgr) runs (it must end the manager); NULL takes that back.
void bdd_end_with_last_handle(bdd_manager_t* mgr, void (*end)(bdd_manager_t* mgr));
// A handle over a node whose reference the caller hands over; NULL (with
// the reference released) when none can be made.
bdd_t* bdd_construct_bdd_t(bdd_manager_t* mgr, bdd_node_t* node);
bdd_manager_t* bdd_get_manager(bdd_t* f);
int bdd_get_free(bdd_t* f);
// The regular node; *is_complemented gets f's complement bit. No reference.
bdd_node_t* bdd_get_node(bdd_t* f, int* is_complemented);
// The node word as stored, complement bit included.
bdd_node_t* bdd_pointer(bdd_t* f);
bdd_node_t* bdd_extract_node_as_is(bdd_t* f);
bdd_t* bdd_one(bdd_manager_t* mgr);
bdd_t* bdd_zero(bdd_manager_t* mgr);

/* ------------------------------------------------- Boolean operations */

bdd_t* bdd_and(bdd_t* f, bdd_t* g, int f_phase, int g_phase);
bdd_t* bdd_or(bdd_t* f, bdd_t* g, int f_phase, int g_phase);
bdd_t* bdd_not(bdd_t* f);
bdd_t* bdd_xor(bdd_t* f, bdd_t* g);
bdd_t* bdd_xnor(bdd_t* f, bdd_t* g);
bdd_t* bdd_ite(bdd_t* f, bdd_t* g, bdd_t* h, int f_phase, int g_phase, int h_phase);
// f' conjoined with every element' in order (every element takes g_phase).
bdd_t* bdd_and_array(bdd_t* f, array_t* g_array, int f_phase, int g_phase);
// The conjunction (disjunction, exclusive or) of the elements, from the
// constant 1 (0, 0).
bdd_t* bdd_multiway_and(bdd_manager_t* mgr, array_t* array);
bdd_t* bdd_multiway_or(bdd_manager_t* mgr, array_t* array);
bdd_t* bdd_multiway_xor(bdd_manager_t* mgr, array_t* array);
// New arrays of a_i op b_i; NULL (after a message for arrays of different
// lengths) on failure.
array_t* bdd_pairwise_or(bdd_manager_t* mgr, array_t* a, array_t* b);
array_t* bdd_pairwise_and(bdd_manager_t* mgr, array_t* a, array_t* b);
array_t* bdd_pairwise_xor(bdd_manager_t* mgr, array_t* a, array_t* b);

/* ------------------------- quantification, cofactors and substitution */

// Existential quantification over the variables (cube built by level).
bdd_t* bdd_smooth(bdd_t* f, array_t* vars);
bdd_t* bdd_smooth_with_cube(bdd_t* f, bdd_t* cube);
// Existential quantification of f AND g.
bdd_t* bdd_and_smooth(bdd_t* f, bdd_t* g, array_t* vars);
bdd_t* bdd_and_smooth_with_cube(bdd_t* f, bdd_t* g, bdd_t* cube);
// The same with the recursion cut at max_depth: below it 0 for direction 0
// (an under-approximation), 1 otherwise (an over-approximation).
bdd_t* bdd_clipping_and_smooth(bdd_t* f, bdd_t* g, array_t* vars, int max_depth, int direction);
// Existential quantification of f XOR g.
bdd_t* bdd_xor_smooth(bdd_t* f, bdd_t* g, array_t* vars);
// Universal quantification.
bdd_t* bdd_consensus(bdd_t* f, array_t* vars);
// The compatible projection of f onto the variables, the reference being
// their all-one minterm; fatal for a NULL f or an empty array.
bdd_t* bdd_cproject(bdd_t* f, array_t* vars);
// The generalised cofactor of f by the care set g.
bdd_t* bdd_cofactor(bdd_t* f, bdd_t* g);
bdd_t* bdd_cofactor_array(bdd_t* f, array_t* g_array);
// The cofactor of f by the cube g (NULL when g is not a cube).
bdd_t* bdd_var_cofactor(bdd_t* f, bdd_t* g);
// g substituted for the variable v in f.
bdd_t* bdd_compose(bdd_t* f, bdd_t* v, bdd_t* g);
// The functions substituted for the variables at once.
bdd_t* bdd_vector_compose(bdd_t* f, array_t* vars, array_t* funcs);
// f with each variable old_i renamed new_i (arrays of equal lengths).
bdd_t* bdd_substitute(bdd_t* f, array_t* old_array, array_t* new_array);
// f with variable i renamed permutation[i] (one entry per variable).
bdd_t* bdd_substitute_with_permut(bdd_t* f, int* permutation);
array_t* bdd_substitute_array(array_t* f_array, array_t* old_array, array_t* new_array);
array_t* bdd_substitute_array_with_permut(array_t* f_array, int* permutation);
// Restrict: agrees with f wherever c holds, never larger than f.
bdd_t* bdd_minimize(bdd_t* f, bdd_t* c);
bdd_t* bdd_minimize_array(bdd_t* f, array_t* c_array);
// Safe minimisation: agrees with f wherever the care set g holds, never
// larger than f.
bdd_t* bdd_compact(bdd_t* f, bdd_t* g);
// A small function within [l, u], never larger than the smaller bound.
bdd_t* bdd_squeeze(bdd_t* l, bdd_t* u);
// A function within [f_min, f_max]: the restrict of f_min by the care set
// f_min OR NOT f_max when it is smaller than f_max, else f_max.
bdd_t* bdd_between(bdd_t* f_min, bdd_t* f_max);
// The positive cube of the variables of an array of int indices; NULL for
// a NULL or empty array.
bdd_t* bdd_compute_cube(bdd_manager_t* mgr, array_t* var_ids);
// The cofactors of f by its top variable (f not a constant).
bdd_t* bdd_then(bdd_t* f);
bdd_t* bdd_else(bdd_t* f);
// The variable at the top of f; a constant gives itself.
bdd_t* bdd_top_var(bdd_t* f);
// f AND g: below both, nonzero exactly when they intersect.
bdd_t* bdd_intersects(bdd_t* f, bdd_t* g);
// A cube of f at the least Hamming distance from g, that distance in
// *distance (the constant 0 and INT_MAX when f or g is 0).
bdd_t* bdd_closest_cube(bdd_t* f, bdd_t* g, int* distance);
// The cheapest path of f to 1 as a cube: then-arcs of variable i cost
// weights[i] (1 each when weights is NULL), else-arcs nothing; support[i]
// (when given) marks the path's variables; its cost in *length.
bdd_t* bdd_shortest_path(bdd_t* f, int* weights, int* support, int* length);
// The largest cube that f implies.
bdd_t* bdd_find_essential_cube(bdd_t* f);

/* ------------------------------------------------------ approximations */

// Direction 0 asks for a superset (over-approximation), 1 for a subset
// (under-approximation); any other direction gives NULL. threshold bounds
// the result's node count; num_vars only scales minterm counts. The
// methods are the engine's (bdd/bdd.h): heavy branch, short paths (with or
// without the hard limit), replacement by zero (safe: exact impacts),
// remapping, biased remapping (quality0 for changes that lose nothing of
// the bias, quality1 for the others) and compression.
bdd_t* bdd_approx_hb(bdd_t* f, int approx_dir, int num_vars, int threshold);
bdd_t* bdd_approx_sp(bdd_t* f, int approx_dir, int num_vars, int threshold, int hard_limit);
bdd_t* bdd_approx_ua(bdd_t* f, int approx_dir, int num_vars, int threshold, int safe,
                     double quality);
bdd_t* bdd_approx_remap_ua(bdd_t* f, int approx_dir, int num_vars, int threshold, double quality);
bdd_t* bdd_approx_biased_rua(bdd_t* f, int approx_dir, bdd_t* bias, int num_vars, int threshold,
                             double quality1, double quality0);
bdd_t* bdd_approx_compress(bdd_t* f, int approx_dir, int num_vars, int threshold);

/* ------------------------------------------------------ decompositions */

// Type 0 conjunctive, 1 disjunctive, any other type returns 0. The
// components (two when both are smaller than f, else f alone) are new
// handles in a new vector (released with FREE after the handles), their
// number returned; 0 when the engine fails.
int bdd_gen_decomp(bdd_t* f, int partition_type, bdd_t*** components);
int bdd_var_decomp(bdd_t* f, int partition_type, bdd_t*** components);
int bdd_approx_decomp(bdd_t* f, int partition_type, bdd_t*** components);
int bdd_iter_decomp(bdd_t* f, int partition_type, bdd_t*** components);

/* ------------------------------------------------- tests and measures */

// 1 when both hold the same node word.
int bdd_equal(bdd_t* f, bdd_t* g);
// Phase nonzero: f is 1; phase 0: f is 0.
int bdd_is_tautology(bdd_t* f, int phase);
// 1 when f' implies g'.
int bdd_leq(bdd_t* f, bdd_t* g, int f_phase, int g_phase);
// g_phase nonzero: f' implies every element (1 for none); g_phase 0: f'
// implies the complement of at least one element (0 for none).
int bdd_leq_array(bdd_t* f, array_t* g_array, int f_phase, int g_phase);
// f and g are equal wherever care holds.
int bdd_equal_mod_care_set(bdd_t* f, bdd_t* g, bdd_t* care);
// f' implies g' wherever care holds.
int bdd_lequal_mod_care_set(bdd_t* f, bdd_t* g, int f_phase, int g_phase, bdd_t* care);
// The minterms of f over as many variables as the array holds.
double bdd_count_onset(bdd_t* f, array_t* var_array);
// The same exactly, as an extended-precision number; 0 on success.
int bdd_epd_count_onset(bdd_t* f, array_t* var_array, bdd_epd_t* count);
// Nodes of f, the constant included.
int bdd_size(bdd_t* f);
// Nodes of all the functions together.
int bdd_size_multiple(array_t* array);
// The index (level) of f's top variable; 65535 for a constant.
int bdd_top_var_id(bdd_t* f);
int bdd_top_var_level(bdd_manager_t* mgr, bdd_t* f);
// The variable at a level; -1 for a level out of range.
int bdd_get_id_from_level(bdd_manager_t* mgr, long level);
// A new set with one element per manager variable: those f depends on.
var_set_t* bdd_get_support(bdd_t* f);
// 1 when f depends on the variable, 0 when not, -1 on failure.
int bdd_is_support_var(bdd_t* f, bdd_t* var);
int bdd_is_support_var_id(bdd_t* f, int index);
// The top variable index of each element (an array of int).
array_t* bdd_get_varids(array_t* var_array);
// 1 when the other variables determine the variable within f.
int bdd_var_is_dependent(bdd_t* f, bdd_t* var);
// 1 when f is a cube; fatal for NULL or a handle marked freed.
int bdd_is_cube(bdd_t* f);
// The fraction of assignments on which f and g agree.
double bdd_correlation(bdd_t* f, bdd_t* g);
// The size of f's cofactor by the variable (phase 1) or its complement.
int bdd_estimate_cofactor(bdd_t* f, bdd_t* var, int phase);
// Phase nonzero: f is positive unate in the variable; phase 0: negative.
int bdd_test_unate(bdd_t* f, int index, int phase);
// The nodes of f on standard output, in the engine's node format.
void bdd_print(bdd_t* f);
// One line per cube of f: 0, 1 or - per variable, then " 1".
void bdd_print_minterm(bdd_t* f);
// The minterms of f over `variables` variables, exactly, in exponential
// notation with `precision` significant digits.
void bdd_print_apa_minterm(FILE* file, bdd_t* f, int variables, int precision);
// Compares minterms(f1) / count1 with minterms(f2) / count2 (minterms over
// `variables` variables, exactly): 1, 0 or -1 when the first is larger,
// equal or smaller.
int bdd_apa_compare_ratios(int variables, bdd_t* f1, bdd_t* f2, int count1, int count2);
// The engine's statistics, then four lines about their documentation.
void bdd_print_stats(bdd_manager_t* mgr, FILE* file);
// Compare and hash functions of tables keyed by handles: 0 for handles on
// the same node word; (node word >> 2) mod size.
int bdd_ptrcmp(const char* f, const char* g);
int bdd_ptrhash(const char* f, int size);

/* --------------------------------------------------- manager settings */

// Reordering is recorded but never run: methods are stored and reported
// through the interface's codes.
void bdd_dynamic_reordering(bdd_manager_t* mgr, int method, int verbosity);
void bdd_dynamic_reordering_disable(bdd_manager_t* mgr);
// Leaves the order as it is.
void bdd_reorder(bdd_manager_t* mgr);
// 1 when reordering is enabled; the method's code in *method.
int bdd_reordering_status(bdd_manager_t* mgr, int* method);
int bdd_is_lazy_sift(bdd_manager_t* mgr);
void bdd_enable_reordering_reporting(bdd_manager_t* mgr);
void bdd_disable_reordering_reporting(bdd_manager_t* mgr);
// 2 when reporting is on, 1 when off.
int bdd_reordering_reporting(bdd_manager_t* mgr);
// no_gc nonzero turns automatic garbage collection off, 0 on.
void bdd_set_gc_mode(bdd_manager_t* mgr, int no_gc);
// The most BDD nodes in use at once (0: no bound); an operation that would
// pass it fails (returns null) and the manager stays consistent.
void bdd_set_node_limit(bdd_manager_t* mgr, long limit);
// Hooks by type (0 to 3): collection hooks run around every collection,
// reordering hooks never. Adding: 1, or 2 when present; removing: 1, or 0
// when absent; another type: a message and 0.
int bdd_add_hook(bdd_manager_t* mgr, bdd_hook_fn_t procedure, int type);
int bdd_remove_hook(bdd_manager_t* mgr, bdd_hook_fn_t procedure, int type);
// A group of n variables from f's top variable; NULL for a constant.
bdd_block_t* bdd_new_var_block(bdd_t* f, long n);
void bdd_discard_all_var_groups(bdd_manager_t* mgr);
// Applies the entries named "BDD.<setting>" of a table of option names to
// value strings, warning on `file` about values of the wrong form and
// names not recognised; returns 1.
int bdd_set_parameters(bdd_manager_t* mgr, avl_tree_t* value_table, FILE* file);
// ZDD reordering, recorded as for BDDs (code 21 is not mapped here).
void bdd_dynamic_reordering_zdd(bdd_manager_t* mgr, int method, int verbosity);
void bdd_dynamic_reordering_zdd_disable(bdd_manager_t* mgr);
int bdd_reordering_zdd_status(bdd_manager_t* mgr, int* method);
// Realignment of ZDDs to BDDs and of BDDs to ZDDs: flags stored and
// reported (the engine never reorders).
void bdd_zdd_realign_enable(bdd_manager_t* mgr);
void bdd_zdd_realign_disable(bdd_manager_t* mgr);
int bdd_zdd_realignment_enabled(bdd_manager_t* mgr);
void bdd_realign_enable(bdd_manager_t* mgr);
void bdd_realign_disable(bdd_manager_t* mgr);
int bdd_realignment_enabled(bdd_manager_t* mgr);

/* ---------------------------------------------------------- generators */

// Loop protocol: start with bdd_first_cube (bdd_first_node); while
// bdd_gen_read_status is 1, use the current cube (node) and advance with
// bdd_next_cube (bdd_next_node); then bdd_gen_free. The cube array (int
// per variable index: 0 complemented, 1 positive, 2 absent) belongs to the
// generator; *cube is written only while there is a cube.
bdd_gen_t* bdd_first_cube(bdd_t* f, array_t** cube);
int bdd_next_cube(bdd_gen_t* gen, array_t** cube);
// Nodes of f, each once (regular, the constant included), children first.
bdd_gen_t* bdd_first_node(bdd_t* f, bdd_node_t** node);
int bdd_next_node(bdd_gen_t* gen, bdd_node_t** node);
int bdd_gen_read_status(bdd_gen_t* gen);
// Releases the generator and its cube array; returns 0.
int bdd_gen_free(bdd_gen_t* gen);

/* ------------------------------------- minterms and essential variables */

// Minterms are picked in cube order, absent variables taken 0 first.
// A minterm of f over the variables (which should hold f's support); NULL
// for f zero.
bdd_t* bdd_pick_one_minterm(bdd_t* f, array_t* var_array);
// k minterms of f over the first n variables of the array; NULL when f has
// fewer or depends on other variables; an empty array for k <= 0.
array_t* bdd_bdd_pick_arbitrary_minterms(bdd_t* f, array_t* var_array, int n, int k);
// A subset of f around one cube chosen by the minterm weights of the
// variables, fixed on the mask variables.
bdd_t* bdd_subset_with_mask_vars(bdd_t* f, array_t* var_array, array_t* mask_array);
// The variables of f's essential cube, each positive, from the top.
array_t* bdd_find_essential(bdd_t* f);
// Per variable i the fraction of assignments with variable i at 1 that
// satisfy f, then the fraction satisfying f: a new vector of doubles (one
// more than the variable count), released with FREE; NULL on failure.
double* bdd_cof_minterm(bdd_t* f);

/* ------------------------------------------------ node-level operations */

// Nodes come as engine edges; an operation returning a node hands the
// caller one reference (released with bdd_recursive_deref), NULL when
// memory runs out. Variable vectors are arrays of variable nodes.
bdd_node_t* bdd_bdd_and(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
bdd_node_t* bdd_bdd_or(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
bdd_node_t* bdd_bdd_xor(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
bdd_node_t* bdd_bdd_xnor(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
bdd_node_t* bdd_bdd_ite(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g, bdd_node_t* h);
bdd_node_t* bdd_bdd_and_abstract(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g,
                                 bdd_node_t* cube);
bdd_node_t* bdd_bdd_exist_abstract(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* cube);
bdd_node_t* bdd_bdd_univ_abstract(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* cube);
bdd_node_t* bdd_bdd_constrain(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* c);
bdd_node_t* bdd_bdd_restrict(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* c);
// The cofactor by a cube.
bdd_node_t* bdd_bdd_cofactor(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* cube);
bdd_node_t* bdd_bdd_permute(bdd_manager_t* mgr, bdd_node_t* f, int* permutation);
bdd_node_t* bdd_bdd_swap_variables(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** x,
                                   bdd_node_t** y, int n);
// vector[i] substituted for variable i (one entry per variable).
bdd_node_t* bdd_bdd_vector_compose(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** vector);
// The cube of the variables, phase[i] 1 positive, 0 negative (all positive
// for a NULL phase).
bdd_node_t* bdd_bdd_compute_cube(bdd_manager_t* mgr, bdd_node_t** vars, int* phase, int n);
bdd_node_t* bdd_indices_to_cube(bdd_manager_t* mgr, int* indices, int n);
// f's first cube into string (0, 1, 2 per variable index); 0 for f zero.
int bdd_bdd_pick_one_cube(bdd_manager_t* mgr, bdd_node_t* f, char* string);
bdd_node_t* bdd_bdd_pick_one_minterm(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** vars, int n);
// The compatible projection of R onto the variables of the cube Y, whose
// literals give the reference minterm.
bdd_node_t* bdd_bdd_cprojection(bdd_manager_t* mgr, bdd_node_t* R, bdd_node_t* Y);
bdd_node_t* bdd_bdd_boolean_diff(bdd_manager_t* mgr, bdd_node_t* f, int x);
int bdd_bdd_leq(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
// The support of f as a cube, and its size.
bdd_node_t* bdd_bdd_support(bdd_manager_t* mgr, bdd_node_t* f);
int bdd_bdd_support_size(bdd_manager_t* mgr, bdd_node_t* f);
bdd_node_t* bdd_bdd_vector_support(bdd_manager_t* mgr, bdd_node_t** F, int n);
int bdd_bdd_vector_support_size(bdd_manager_t* mgr, bdd_node_t** F, int n);
// The variable of the index (made when missing), a new variable, zero.
bdd_node_t* bdd_bdd_ith_var(bdd_manager_t* mgr, int i);
bdd_node_t* bdd_bdd_new_var(bdd_manager_t* mgr);
bdd_node_t* bdd_read_logic_zero(bdd_manager_t* mgr);
double bdd_count_minterm(bdd_manager_t* mgr, bdd_node_t* f, int n);
int bdd_node_size(bdd_manager_t* mgr, bdd_node_t* f);
// A subset of S with m minterms over the n variables (which hold S's
// support); NULL when S has fewer.
bdd_node_t* bdd_split_set(bdd_manager_t* mgr, bdd_node_t* S, bdd_node_t** xVars, int n, double m);
// x = y, x > y, and d(x, y) > d(x, z) of N-bit vectors (bit 0 the most
// significant; d the bitwise difference read as a number).
bdd_node_t* bdd_xeqy(bdd_manager_t* mgr, int N, bdd_node_t** x, bdd_node_t** y);
bdd_node_t* bdd_xgty(bdd_manager_t* mgr, int N, bdd_node_t** x, bdd_node_t** y);
bdd_node_t* bdd_dxygtdxz(bdd_manager_t* mgr, int N, bdd_node_t** x, bdd_node_t** y, bdd_node_t** z);
// The pairs of R(x, y) with no preferred partner: R(x, y) AND NOT exists z
// (R(x, z) AND Pi(x, y, z)), Pi saying z is preferred to y. Pi is given, or
// made by Pifunc when NULL; z holds n spare variables, or new variables are
// made when it is NULL.
bdd_node_t* bdd_priority_select(bdd_manager_t* mgr, bdd_node_t* R, bdd_node_t** x, bdd_node_t** y,
                                bdd_node_t** z, bdd_node_t* Pi, int n, bdd_priority_fn_t Pifunc);
// BLIF text of n functions: ".model", ".inputs" (every variable, named by
// inames or by its index), ".outputs" (onames, or "f<i>"), one multiplexer
// table per node (".names" of the variable, the then and the else node,
// then the node "n<number>"; the constant is "one"), one buffer or
// inverter per output, ".end". The body omits the header lines and ".end".
// 1 on success, 0 when writing failed.
int bdd_dump_blif(bdd_manager_t* mgr, int n, bdd_node_t** f, char** inames, char** onames,
                  char* model, FILE* fp);
int bdd_dump_blif_body(bdd_manager_t* mgr, int n, bdd_node_t** f, char** inames, char** onames,
                       FILE* fp);

/* recursive steps */
// The engine's conjunction, the node of a variable with two children
// below it, and the same for children anywhere (through if-then-else).
bdd_node_t* bdd_bdd_and_recur(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
bdd_node_t* bdd_unique_inter(bdd_manager_t* mgr, int index, bdd_node_t* T, bdd_node_t* E);
bdd_node_t* bdd_unique_inter_ivo(bdd_manager_t* mgr, int index, bdd_node_t* T, bdd_node_t* E);

/* references and manager data */
void bdd_ref(bdd_manager_t* mgr, bdd_node_t* f);
void bdd_deref(bdd_manager_t* mgr, bdd_node_t* f);
void bdd_recursive_deref(bdd_manager_t* mgr, bdd_node_t* f);
// Nodes still referenced by clients (the live-node count).
int bdd_check_zero_ref(bdd_manager_t* mgr);
// The level of a variable; 65535 for the constant index, -1 out of range.
int bdd_get_level_from_id(bdd_manager_t* mgr, int id);
// The order stays; 0, the failure result.
int bdd_shuffle_heap(bdd_manager_t* mgr, int* permutation);
// 0: no reordering ever ran.
int bdd_read_reorderings(bdd_manager_t* mgr);
unsigned int bdd_read_next_reordering(bdd_manager_t* mgr);
void bdd_set_next_reordering(bdd_manager_t* mgr, unsigned int next);
// The memory in use (bytes), the peak of live nodes.
long bdd_read_peak_memory(bdd_manager_t* mgr);
int bdd_read_peak_live_node(bdd_manager_t* mgr);
// 0 when the manager is consistent, else 1 (after a message).
int bdd_debug_check(bdd_manager_t* mgr);
int bdd_node_read_index(bdd_manager_t* mgr, bdd_node_t* f);

/* per-variable attributes, stored: setters give 1, or 0 for an index out
   of range; queries 1 or 0, or -1 out of range */
int bdd_set_pi_var(bdd_manager_t* mgr, int index);
int bdd_set_ps_var(bdd_manager_t* mgr, int index);
int bdd_set_ns_var(bdd_manager_t* mgr, int index);
int bdd_is_pi_var(bdd_manager_t* mgr, int index);
int bdd_is_ps_var(bdd_manager_t* mgr, int index);
int bdd_is_ns_var(bdd_manager_t* mgr, int index);
int bdd_set_pair_index(bdd_manager_t* mgr, int index, int pair_index);
// The pair index (0 until set), -1 out of range.
int bdd_read_pair_index(bdd_manager_t* mgr, int index);
int bdd_set_var_to_be_grouped(bdd_manager_t* mgr, int index);
int bdd_reset_var_to_be_grouped(bdd_manager_t* mgr, int index);
int bdd_is_var_to_be_grouped(bdd_manager_t* mgr, int index);
int bdd_set_var_hard_group(bdd_manager_t* mgr, int index);
int bdd_is_var_hard_group(bdd_manager_t* mgr, int index);
int bdd_set_var_to_be_ungrouped(bdd_manager_t* mgr, int index);
int bdd_is_var_to_be_ungrouped(bdd_manager_t* mgr, int index);
int bdd_bind_var(bdd_manager_t* mgr, int index);
int bdd_unbind_var(bdd_manager_t* mgr, int index);

/* node and manager accessors */
bdd_node_t* bdd_regular(bdd_node_t* f);
int bdd_is_complement(bdd_node_t* f);
bdd_node_t* bdd_not_bdd_node(bdd_node_t* f);
// (A test without the manager: it knows the BDD constants only; an ADD
// terminal is a node whose bdd_node_read_index is 65535.)
int bdd_is_constant(bdd_node_t* f);
// The children of the regular node as stored.
bdd_node_t* bdd_bdd_T(bdd_manager_t* mgr, bdd_node_t* f);
bdd_node_t* bdd_bdd_E(bdd_manager_t* mgr, bdd_node_t* f);
// A link per node kept for the client (the engine's unique table has no
// chains): the node last set, NULL until then.
bdd_node_t* bdd_read_next(bdd_manager_t* mgr, bdd_node_t* f);
void bdd_set_next(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* next);
bdd_node_t* bdd_read_one(bdd_manager_t* mgr);
// The retry flag of variable creation.
int bdd_read_reordered_field(bdd_manager_t* mgr);
void bdd_set_reordered_field(bdd_manager_t* mgr, int n);

/* ADD operations (bdd/bdd.h describes them): terminals carry doubles, the
   constant one is 1.0 and bdd_read_zero the terminal 0.0 */
// An operator receives the manager and the addresses of both operands; it
// returns the result (with one reference) when it can decide it from them,
// else NULL to make apply recur. It may exchange the operands.
typedef bdd_node_t* (*bdd_add_operator_t)(bdd_manager_t* mgr, bdd_node_t** f, bdd_node_t** g);
bdd_node_t* bdd_add_apply(bdd_manager_t* mgr, bdd_add_operator_t op, bdd_node_t* f, bdd_node_t* g);
bdd_node_t* bdd_add_apply_recur(bdd_manager_t* mgr, bdd_add_operator_t op, bdd_node_t* f,
                                bdd_node_t* g);
bdd_node_t* bdd_add_plus(bdd_manager_t* mgr, bdd_node_t** f, bdd_node_t** g);
bdd_node_t* bdd_add_minus(bdd_manager_t* mgr, bdd_node_t** f, bdd_node_t** g);
bdd_node_t* bdd_add_times(bdd_manager_t* mgr, bdd_node_t** f, bdd_node_t** g);
bdd_node_t* bdd_add_divide(bdd_manager_t* mgr, bdd_node_t** f, bdd_node_t** g);
bdd_node_t* bdd_add_xnor(bdd_manager_t* mgr, bdd_node_t** f, bdd_node_t** g);
bdd_node_t* bdd_bdd_to_add(bdd_manager_t* mgr, bdd_node_t* f);
bdd_node_t* bdd_add_ite(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g, bdd_node_t* h);
bdd_node_t* bdd_add_cmpl(bdd_manager_t* mgr, bdd_node_t* f);
bdd_node_t* bdd_add_const(bdd_manager_t* mgr, double c);
// The variable's ADD, the variables up to i made when missing.
bdd_node_t* bdd_add_ith_var(bdd_manager_t* mgr, int i);
bdd_node_t* bdd_add_compose(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g, int v);
bdd_node_t* bdd_add_vector_compose(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** vector);
bdd_node_t* bdd_add_general_vector_compose(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** on,
                                           bdd_node_t** off);
bdd_node_t* bdd_add_nonsim_compose(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** vector);
bdd_node_t* bdd_add_permute(bdd_manager_t* mgr, bdd_node_t* f, int* permutation);
bdd_node_t* bdd_add_swap_variables(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** x,
                                   bdd_node_t** y, int n);
bdd_node_t* bdd_add_exist_abstract(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* cube);
bdd_node_t* bdd_add_find_max(bdd_manager_t* mgr, bdd_node_t* f);
bdd_node_t* bdd_add_residue(bdd_manager_t* mgr, int n, int m, int options, int top);
bdd_node_t* bdd_add_hamming(bdd_manager_t* mgr, bdd_node_t** x, bdd_node_t** y, int n);
bdd_node_t* bdd_add_matrix_multiply(bdd_manager_t* mgr, bdd_node_t* A, bdd_node_t* B,
                                    bdd_node_t** z, int nz);
bdd_node_t* bdd_add_compute_cube(bdd_manager_t* mgr, bdd_node_t** vars, int* phase, int n);
bdd_node_t* bdd_add_bdd_threshold(bdd_manager_t* mgr, bdd_node_t* f, double value);
bdd_node_t* bdd_add_bdd_strict_threshold(bdd_manager_t* mgr, bdd_node_t* f, double value);
bdd_node_t* bdd_add_roundoff(bdd_manager_t* mgr, bdd_node_t* f, int N);
int bdd_equal_sup_norm(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g, double tolerance, int pr);
// The terminals +infinity and 0.0 and the background, each with a
// reference (which costs nothing on the first two).
bdd_node_t* bdd_read_plus_infinity(bdd_manager_t* mgr);
bdd_node_t* bdd_read_zero(bdd_manager_t* mgr);
void bdd_set_background(bdd_manager_t* mgr, bdd_node_t* bg);
bdd_node_t* bdd_read_background(bdd_manager_t* mgr);
double bdd_add_value(bdd_manager_t* mgr, bdd_node_t* f);
double bdd_read_epsilon(bdd_manager_t* mgr);

/* ZDD operations (bdd/bdd.h describes them): families of sets over the ZDD
   variables; the empty family is bdd_read_zero, the family of the empty
   set the constant one; covers use ZDD variables 2i and 2i + 1 for the
   literals of BDD variable i */
bdd_node_t* bdd_zdd_get_node(bdd_manager_t* mgr, int id, bdd_node_t* T, bdd_node_t* E);
bdd_node_t* bdd_zdd_product(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
bdd_node_t* bdd_zdd_product_recur(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
bdd_node_t* bdd_zdd_union(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
bdd_node_t* bdd_zdd_union_recur(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
bdd_node_t* bdd_zdd_weak_div(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
bdd_node_t* bdd_zdd_weak_div_recur(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
// The cover between L and U as a BDD (returned) and a ZDD (*zdd_I).
bdd_node_t* bdd_zdd_isop(bdd_manager_t* mgr, bdd_node_t* L, bdd_node_t* U, bdd_node_t** zdd_I);
bdd_node_t* bdd_zdd_isop_recur(bdd_manager_t* mgr, bdd_node_t* L, bdd_node_t* U,
                               bdd_node_t** zdd_I);
// 1 on success, 0 when memory ran out.
int bdd_zdd_get_cofactors3(bdd_manager_t* mgr, bdd_node_t* f, int v, bdd_node_t** f1,
                           bdd_node_t** f0, bdd_node_t** fd);
bdd_node_t* bdd_zdd_diff(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
bdd_node_t* bdd_zdd_diff_recur(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g);
double bdd_zdd_count(bdd_manager_t* mgr, bdd_node_t* f);
bdd_node_t* bdd_zdd_complement(bdd_manager_t* mgr, bdd_node_t* node);
bdd_node_t* bdd_make_bdd_from_zdd_cover(bdd_manager_t* mgr, bdd_node_t* node);
int bdd_zdd_vars_from_bdd_vars(bdd_manager_t* mgr, int multiplicity);
void bdd_recursive_deref_zdd(bdd_manager_t* mgr, bdd_node_t* f);
int bdd_num_zdd_vars(bdd_manager_t* mgr);
// The level of a ZDD variable; 65535 for the constant index, -1 out of
// range.
int bdd_read_zdd_level(bdd_manager_t* mgr, int index);
