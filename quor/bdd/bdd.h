// The BDD engine: reduced ordered binary decision diagrams with complement
// edges, a unique table, a computed cache and reference counting.
#pragma once

#include <cstdint>

// A manager owns every node of its diagrams. Several managers may be alive at
// once; edges of different managers are never combined.
struct dd_manager_t;

// An edge into a node: the node's number shifted left by one, the lowest bit
// being the complement bit (the edge stands for the complement of the node's
// function when it is 1). Then-edges stored in nodes are never complemented,
// and there is one constant node, the constant one; zero is its complement.
typedef uint32_t dd_edge_t;

// "No edge": what an operation returns when it runs out of memory.
const dd_edge_t DD_NO_EDGE = 0;
const dd_edge_t DD_ONE = 2;
const dd_edge_t DD_ZERO = 3;

// The index reported for the constant node, and the most variables a manager
// holds (indices 0 to DD_MAX_VARS - 1).
const int DD_CONSTANT_INDEX = 0xffff;
const int DD_MAX_VARS = 65534;

// Edge arithmetic, no manager needed.
inline dd_edge_t dd_not(dd_edge_t f) {
    return f ^ 1u;
}
inline dd_edge_t dd_regular(dd_edge_t f) {
    return f & ~1u;
}
inline int dd_is_complement(dd_edge_t f) {
    return (int)(f & 1u);
}
inline int dd_is_constant(dd_edge_t f) {
    return (f >> 1) == 1;
}

// Ownership: every operation below that returns a dd_edge_t hands the caller
// one reference on the result, which the caller gives back with dd_deref;
// operands are never consumed. References on the constants cost nothing.
// The accessors dd_then, dd_else, dd_raw_then and dd_raw_else return edges
// without a reference (valid while their parent is referenced).

// Operations recur once per level of their operands, so their depth is
// bounded by the number of variables.

/* managers */
// A manager with the given number of variables (0 to DD_MAX_VARS), indices
// and levels equal; NULL for a count out of range.
dd_manager_t* dd_manager_new(int var_count);
// Releases the manager and every node it holds.
void dd_manager_free(dd_manager_t* manager);
// One pointer-sized word for the manager's client, NULL at start.
void* dd_client_hook(const dd_manager_t* manager);
void dd_set_client_hook(dd_manager_t* manager, void* hook);

/* variables and order */
int dd_var_count(const dd_manager_t* manager);
// A new variable whose index is the current count, at the lowest level;
// DD_NO_EDGE when the manager already has DD_MAX_VARS variables or memory is
// exhausted. The result is the variable's projection function.
dd_edge_t dd_new_var(dd_manager_t* manager);
// A new variable (index = current count) placed at the given level, 0 to the
// variable count; the variables from that level down move one level lower.
dd_edge_t dd_new_var_at_level(dd_manager_t* manager, int level);
// The projection function of an existing variable (0 <= index < count).
dd_edge_t dd_var(dd_manager_t* manager, int index);
int dd_level_of_index(const dd_manager_t* manager, int index);
int dd_index_at_level(const dd_manager_t* manager, int level);

/* references */
void dd_ref(dd_manager_t* manager, dd_edge_t f);
// Gives a reference back; nodes that nothing references any more become dead
// and are reclaimed by the next garbage collection.
void dd_deref(dd_manager_t* manager, dd_edge_t f);

/* node accessors */
// The variable index of f's top node; DD_CONSTANT_INDEX for the constants.
int dd_index(const dd_manager_t* manager, dd_edge_t f);
// The level of f's top node; DD_CONSTANT_INDEX for the constants.
int dd_level(const dd_manager_t* manager, dd_edge_t f);
// The cofactors of f by its top variable, the complement bit of f applied.
// f must not be a constant.
dd_edge_t dd_then(const dd_manager_t* manager, dd_edge_t f);
dd_edge_t dd_else(const dd_manager_t* manager, dd_edge_t f);
// The children of f's regular node as stored (complement bit of f ignored;
// for a ZDD node, its then- and else-child).
dd_edge_t dd_raw_then(const dd_manager_t* manager, dd_edge_t f);
dd_edge_t dd_raw_else(const dd_manager_t* manager, dd_edge_t f);

/* Boolean operations */
dd_edge_t dd_and(dd_manager_t* manager, dd_edge_t f, dd_edge_t g);
dd_edge_t dd_or(dd_manager_t* manager, dd_edge_t f, dd_edge_t g);
dd_edge_t dd_xor(dd_manager_t* manager, dd_edge_t f, dd_edge_t g);
dd_edge_t dd_xnor(dd_manager_t* manager, dd_edge_t f, dd_edge_t g);
// if f then g else h.
dd_edge_t dd_ite(dd_manager_t* manager, dd_edge_t f, dd_edge_t g, dd_edge_t h);

/* cubes and quantification */
// The conjunction of the positive variables whose indices are listed (in any
// order, repetitions allowed); the constant one for none. DD_NO_EDGE when an
// index is out of range.
dd_edge_t dd_cube(dd_manager_t* manager, const int* indices, int count);
// Existential and universal quantification of f over the variables of a
// positive cube; DD_NO_EDGE when cube is not a positive cube.
dd_edge_t dd_exist(dd_manager_t* manager, dd_edge_t f, dd_edge_t cube);
dd_edge_t dd_forall(dd_manager_t* manager, dd_edge_t f, dd_edge_t cube);
// Existential quantification of f AND g over the variables of a positive
// cube, without building the conjunction first.
dd_edge_t dd_and_exist(dd_manager_t* manager, dd_edge_t f, dd_edge_t g, dd_edge_t cube);

/* cofactors and substitution */
// The generalised cofactor of f by the care set c: f at the point of c
// nearest to each assignment, distance weighted by level (the top variable
// weighs most); the constant zero when c is zero.
dd_edge_t dd_constrain(dd_manager_t* manager, dd_edge_t f, dd_edge_t c);
// f with g substituted for the variable of the given index.
dd_edge_t dd_compose(dd_manager_t* manager, dd_edge_t f, dd_edge_t g, int index);
// f with every variable i replaced by variable permutation[i] at once; the
// array holds one entry per manager variable, each a valid index.
dd_edge_t dd_permute(dd_manager_t* manager, dd_edge_t f, const int* permutation);

/* tests and measures */
// 1 when f implies g, else 0.
int dd_leq(dd_manager_t* manager, dd_edge_t f, dd_edge_t g);
// The number of satisfying assignments of f over var_count variables (f's
// support taken among them).
double dd_count_minterm(dd_manager_t* manager, dd_edge_t f, int var_count);
// The number of nodes of f, the constant node included.
int dd_dag_size(dd_manager_t* manager, dd_edge_t f);
// The edges under f numbered children first, the then-child before the
// else-child, each node once in each phase it is reached in, the constant 0
// left out (f = 0 has no entries): for each number, the variable index of
// the edge's node (DD_CONSTANT_INDEX for the constant 1) and the numbers of
// its then- and else-cofactor (-1 for the constant 0). f itself has the
// last number. Returns the count; the caller frees *out with dd_free_block.
struct dd_numbered_edge_t {
    int index;
    int then_number;
    int else_number;
};
int dd_number_edges(dd_manager_t* manager, dd_edge_t f, dd_numbered_edge_t** out);
// The same numbering left in memory the manager keeps for the next walk:
// *out stays valid until the next numbering or the manager's end and is
// not freed by the caller. Repeated walks over large diagrams reuse it.
int dd_number_edges_kept(dd_manager_t* manager, dd_edge_t f, const dd_numbered_edge_t** out);
// A cheapest path from f (not constant) to the constant 1, a then-edge
// costing its variable's cost (costs by variable index, cost_count of
// them) and an else-edge else_cost: the path found by numbering the edges
// under f as above and taking, from f down in falling numbers, the first
// edge to reach each edge at its least distance. Writes the variable
// indices of the path's then-edges, from the constant 1 up, to
// then_indices (room for a variable each) and returns their count; -1 when
// costs are missing, or the cheapest cost plus three times the most the
// negative costs of a path can sum to reaches 2^30 (the plain search's
// distances could be cut off there). The costs to
// the constant 1 are kept in the manager from call to call while the costs
// stay the same and no collection runs; the numbering is only done when
// edges reaching an edge of the path equally cheaply are not ordered by one
// reaching the others, and stops once their order is known.
int dd_cheapest_path_kept(dd_manager_t* manager, dd_edge_t f, const int* costs, int cost_count,
                          int else_cost, int* then_indices);
void dd_free_block(void* block);
// Sets in_support[i] to 1 for every variable index i that f depends on and to
// 0 for the others (one entry per manager variable); returns how many are 1.
int dd_support(dd_manager_t* manager, dd_edge_t f, char* in_support);

/* generators */
// Cube generator: the paths of f to the constant one, depth first, else
// branch before then branch. Each cube holds one literal per variable index
// (as many as the manager had variables when the generator started): 0 the
// variable complemented, 1 positive, 2 absent. The generator keeps f alive.
struct dd_cube_gen_t;
dd_cube_gen_t* dd_cube_gen_start(dd_manager_t* manager, dd_edge_t f);
// 1 while the generator stands on a cube, 0 once it is exhausted.
int dd_cube_gen_has_cube(const dd_cube_gen_t* gen);
// The current cube's literals (read only; refilled by every advance).
const int* dd_cube_gen_cube(const dd_cube_gen_t* gen);
// Moves to the next cube; returns 0 when there is none.
int dd_cube_gen_next(dd_cube_gen_t* gen);
void dd_cube_gen_free(dd_cube_gen_t* gen);

// Node generator: every node of f once (regular edges, the constant node
// included), children before parents, else child before then child. The
// current node may be read while the generator has one.
struct dd_node_gen_t;
dd_node_gen_t* dd_node_gen_start(dd_manager_t* manager, dd_edge_t f);
int dd_node_gen_has_node(const dd_node_gen_t* gen);
dd_edge_t dd_node_gen_node(const dd_node_gen_t* gen);
int dd_node_gen_next(dd_node_gen_t* gen);
void dd_node_gen_free(dd_node_gen_t* gen);

/* memory and statistics */
// Frees every dead node now.
void dd_collect_garbage(dd_manager_t* manager);
// Nodes that some referenced function needs: live nodes, neither the
// constant nor a variable's projection node that only the manager holds.
long dd_live_node_count(const dd_manager_t* manager);
// The most live nodes (projection nodes included) the manager ever held.
long dd_peak_live_node_count(const dd_manager_t* manager);
// Bytes of node storage, unique tables and computed cache, now and at peak.
long dd_memory_in_use(const dd_manager_t* manager);
long dd_peak_memory(const dd_manager_t* manager);

/* ======================================================================
   Further operations: node making, restriction and safe minimisation,
   cofactors by cubes, vector substitution, more abstractions, tests and
   measures, cubes, paths and projections, minterm picking, arithmetic
   relations, printing and collection settings. The same conventions hold:
   one reference handed out with every edge returned, DD_NO_EDGE when
   memory runs out (the manager stays consistent), operands not consumed.
   ====================================================================== */

#include <cstdio>

/* node making */
// The node of variable `index` with children t and e, which must both lie
// below the variable's level (else DD_NO_EDGE): found or made.
dd_edge_t dd_unique_node(dd_manager_t* manager, int index, dd_edge_t t, dd_edge_t e);

/* restriction and safe minimisation */
// Restrict: a function that agrees with f wherever c holds, usually
// smaller. The variables of c that f does not depend on are quantified from
// c first; when the result has more nodes than f, f itself is returned. The
// constant zero when c is zero.
dd_edge_t dd_restrict(dd_manager_t* manager, dd_edge_t f, dd_edge_t c);
// Safe minimisation: a function that agrees with f wherever c holds and is
// never larger than f. Level by level from the top, each node of f is
// replaced by a constant, one of its children (or their complements) or one
// of the first sixteen nodes kept on its level, the first that agrees with
// it on the node's care set; the replacement takes on that care set too.
// The care set of f's root is c; a kept node passes its care set,
// cofactored, to its children. The constant zero when c is zero.
dd_edge_t dd_li_compaction(dd_manager_t* manager, dd_edge_t f, dd_edge_t c);
// A small function between l and u (l must imply u, else DD_NO_EDGE): the
// recursive interval method, dropping a variable wherever the intervals of
// its two cofactors meet (one function then serves both), a constant
// wherever the interval holds one. Never larger than the smaller of l and u.
dd_edge_t dd_squeeze(dd_manager_t* manager, dd_edge_t l, dd_edge_t u);

/* cubes and cofactors by cubes */
// 1 when f is a cube: a nonzero conjunction of literals (the constant one
// included), else 0.
int dd_is_cube(dd_manager_t* manager, dd_edge_t f);
// f with the literals of the cube fixed; DD_NO_EDGE when cube is not a cube.
dd_edge_t dd_cofactor(dd_manager_t* manager, dd_edge_t f, dd_edge_t cube);
// The Boolean difference of f by a variable: f(x=1) XOR f(x=0).
dd_edge_t dd_boolean_diff(dd_manager_t* manager, dd_edge_t f, int index);
// The cube of the variables f depends on.
dd_edge_t dd_support_cube(dd_manager_t* manager, dd_edge_t f);
// The largest cube that f implies: the literals every assignment of f
// holds; the constant zero for f zero.
dd_edge_t dd_find_essential(dd_manager_t* manager, dd_edge_t f);

/* substitution */
// f with every variable i replaced by functions[i] at once (one entry per
// manager variable).
dd_edge_t dd_vector_compose(dd_manager_t* manager, dd_edge_t f, const dd_edge_t* functions);
// f with variables x[i] and y[i] exchanged for every i (indices, distinct).
dd_edge_t dd_swap_variables(dd_manager_t* manager, dd_edge_t f, const int* x, const int* y,
                            int count);

/* more abstractions */
// Existential quantification of f XOR g over the variables of a positive
// cube.
dd_edge_t dd_xor_exist(dd_manager_t* manager, dd_edge_t f, dd_edge_t g, dd_edge_t cube);
// Existential quantification of f AND g over a positive cube, with the
// recursion cut at max_depth levels: below the cut the result is zero for
// an under-approximation (direction 0) and one for an over-approximation
// (any other direction). Exact when the recursion stays above the cut.
dd_edge_t dd_clipping_and_exist(dd_manager_t* manager, dd_edge_t f, dd_edge_t g, dd_edge_t cube,
                                int max_depth, int direction);

/* tests and measures (no nodes made) */
// 1 when f implies g OR d.
int dd_leq_unless(dd_manager_t* manager, dd_edge_t f, dd_edge_t g, dd_edge_t d);
// 1 when f is positive (negative) unate in the variable: its negative
// cofactor implies its positive one (or the other way).
int dd_is_increasing(dd_manager_t* manager, dd_edge_t f, int index);
int dd_is_decreasing(dd_manager_t* manager, dd_edge_t f, int index);
// 1 when the other variables determine the variable within f: no
// assignment of them satisfies f with both values of it.
int dd_var_is_dependent(dd_manager_t* manager, dd_edge_t f, int index);
// The fraction of all assignments on which f and g agree.
double dd_correlation(dd_manager_t* manager, dd_edge_t f, dd_edge_t g);
// The number of distinct nodes of several functions together, the
// constant node included once.
int dd_sharing_size(dd_manager_t* manager, const dd_edge_t* functions, int count);

/* cubes, paths and projections */
// A cube of f whose minterms all lie at the least Hamming distance from g,
// that distance in *distance; the constant zero and INT_MAX when f or g is
// zero. A distance of 0 means the cube lies in f AND g.
dd_edge_t dd_closest_cube(dd_manager_t* manager, dd_edge_t f, dd_edge_t g, int* distance);
// The cheapest path from f to the constant one, as the cube of its
// literals: a then-arc out of a node of variable i costs weights[i] (1 for
// every variable when weights is NULL), an else-arc nothing. Its cost goes
// to *length (INT_MAX when f is zero, with the constant zero as result);
// when support is not NULL, support[i] becomes 1 for each variable of the
// path and 0 for the others (one entry per manager variable).
dd_edge_t dd_shortest_path(dd_manager_t* manager, dd_edge_t f, const int* weights, int* support,
                           int* length);
// The compatible projection of the relation r onto the variables of the
// cube y, whose literals form the reference minterm: for every assignment
// of the other variables, of the y-values r admits the one nearest the
// reference (distance weighted by level, the top variable weighing most)
// is kept. DD_NO_EDGE when y is not a cube.
dd_edge_t dd_cprojection(dd_manager_t* manager, dd_edge_t r, dd_edge_t y);

/* minterm picking, deterministic: cubes in the cube generator's order,
   absent variables taken 0 first */
// The first cube of f, one entry per variable index (0, 1, or 2 absent);
// 0 for f zero, else 1.
int dd_pick_one_cube(dd_manager_t* manager, dd_edge_t f, char* cube);
// A minterm of f over the variables listed (which should hold f's
// support): the first cube with its absent variables taken 0.
dd_edge_t dd_pick_one_minterm(dd_manager_t* manager, dd_edge_t f, const int* vars, int count);
// k distinct minterms of f over the variables listed, in cube order, into
// minterms[0..k-1]; 0 (nothing written) when f has fewer than k minterms
// over them or depends on a variable not listed, else 1.
int dd_pick_minterms(dd_manager_t* manager, dd_edge_t f, const int* vars, int count, int k,
                     dd_edge_t* minterms);
// A subset of f around one of its cubes. Weights: for each variable listed
// in vars, the minterms (over those variables) of f with it at 1 minus
// those with it at 0. From the top of f a path is followed, taking the then
// branch where the variable's weight is positive and the else branch
// otherwise, but never a zero branch.
// The path's literals of mask variables, with absent mask variables fixed
// positive when their weight is positive and negative otherwise, form a
// cube; the result is f AND that cube.
dd_edge_t dd_subset_with_mask_vars(dd_manager_t* manager, dd_edge_t f, const int* vars,
                                   int var_count, const int* mask_vars, int mask_count);
// A subset of s with exactly `minterms` minterms over the variables listed
// (which must hold s's support), taking then-branches first; DD_NO_EDGE when
// s has fewer.
dd_edge_t dd_split_set(dd_manager_t* manager, dd_edge_t s, const int* vars, int count,
                       double minterms);
// For every variable i: the fraction of assignments satisfying f among
// those with variable i at 1; entry var_count: the fraction satisfying f.
// fractions holds var_count + 1 entries. 1, or 0 when memory runs out.
int dd_cof_minterm(dd_manager_t* manager, dd_edge_t f, double* fractions);

/* arithmetic relations of bit vectors (variable indices, bit 0 the most
   significant) */
dd_edge_t dd_xeqy(dd_manager_t* manager, int bits, const int* x, const int* y);
dd_edge_t dd_xgty(dd_manager_t* manager, int bits, const int* x, const int* y);
// d(x, y) > d(x, z) with d the bitwise difference read as a number.
dd_edge_t dd_dxygtdxz(dd_manager_t* manager, int bits, const int* x, const int* y, const int* z);
// Selects from the relation r(x, y) the pairs with no preferred partner:
// r(x, y) AND NOT exists z (r(x, z) AND pi(x, y, z)), where pi(x, y, z)
// says that z is preferred to y for x; z holds `bits` spare variables.
dd_edge_t dd_priority_select(dd_manager_t* manager, dd_edge_t r, const int* x, const int* y,
                             const int* z, dd_edge_t pi, int bits);

/* printing */
// The nodes of f on `file`, children before parents, one line each:
// "%u: constant 1\n" for the constant node and
// "%u: index %d, then %u, else %s%u\n" for the others (the node's number,
// its variable index, its children's numbers, "!" before a complemented
// else edge); then "root %s%u\n" for f itself ("!" when complemented).
void dd_print(dd_manager_t* manager, dd_edge_t f, FILE* file);
// The manager's statistics, one "name: value" line each.
void dd_print_info(dd_manager_t* manager, FILE* file);
// Number of garbage collections so far.
long dd_collection_count(const dd_manager_t* manager);

/* collection settings */
// Automatic garbage collection on (the default) or off; when off, dead nodes
// are only collected on request, or when storage can grow no further.
void dd_set_garbage_collection(dd_manager_t* manager, int enabled);
// The most nodes that may be alive at once (dead ones apart), 0 for no
// bound: an operation that would pass it gives up with no result, as when
// memory is exhausted, and the manager stays consistent.
void dd_set_live_node_limit(dd_manager_t* manager, long limit);
// The most computed-cache entries per live node the cache may grow to while
// its hit rates say a doubling pays (one at start): for managers whose
// operations meet far more pairs of nodes than they keep, where a miss
// repeats a whole sub-operation. With more than one, the cache also keeps
// at least half that many entries per live node, growing with the nodes.
void dd_set_cache_entries_per_node(dd_manager_t* manager, int entries);
int dd_garbage_collection_enabled(const dd_manager_t* manager);
// Called at the start (after 0) and end (after 1) of every collection; it
// must neither make nodes nor change references.
typedef void (*dd_collection_hook_t)(dd_manager_t* manager, int after);
void dd_set_collection_hook(dd_manager_t* manager, dd_collection_hook_t hook);

/* consistency */
// 0 when the manager's nodes are consistent (regular then-edges, reduced,
// children below their parents, counts and references agreeing), else 1
// after describing the first fault on standard error.
int dd_debug_check(dd_manager_t* manager);

/* ======================================================================
   Algebraic decision diagrams (ADDs): diagrams over the same variables
   whose terminals carry doubles. One terminal per value, values closer
   than the epsilon (DD_ADD_EPSILON) taken as one; the constant one is the
   terminal 1.0, and the terminal 0.0 (dd_add_zero) is a node of its own,
   not the complement of one. Any value that is not a number (0/0 ...) is
   taken as 0. ADD edges are never complemented and ADD nodes are reduced
   when both children are equal; they share references and garbage
   collection with the BDDs. BDD operations must never be given an ADD
   (dd_is_constant does not know its terminals), nor ADD operations a
   BDD, except where said. Results carry one reference, DD_NO_EDGE when
   memory runs out, as above.
   ====================================================================== */

const double DD_ADD_EPSILON = 1e-12;

/* terminals */
// The terminal of the value, found or made.
dd_edge_t dd_add_const(dd_manager_t* manager, double value);
// 1 when f is an ADD terminal (the constant one included).
int dd_is_add_terminal(const dd_manager_t* manager, dd_edge_t f);
// The value of a terminal.
double dd_add_value(const dd_manager_t* manager, dd_edge_t f);
// The terminals 0.0 and +infinity: made once, kept by the manager for
// good (their references cost nothing).
dd_edge_t dd_add_zero(dd_manager_t* manager);
dd_edge_t dd_add_plus_infinity(dd_manager_t* manager);
// The background value, the zero terminal until set; the manager holds a
// reference on it.
dd_edge_t dd_add_background(dd_manager_t* manager);
void dd_add_set_background(dd_manager_t* manager, dd_edge_t background);

/* apply and its operators */
// An operator receives the manager, the addresses of both operands and the
// context given to apply. It returns the result (with one reference) when
// it can decide it from the operands (both terminals, or an identity case),
// else DD_NO_EDGE to make apply recur on the top variable. A commutative
// operator may exchange its operands so that one cache entry serves both
// orders. Apply caches its results under the operator and context.
typedef dd_edge_t (*dd_add_operator_t)(dd_manager_t* manager, dd_edge_t* f, dd_edge_t* g,
                                       const void* context);
dd_edge_t dd_add_apply(dd_manager_t* manager, dd_add_operator_t op, const void* context,
                       dd_edge_t f, dd_edge_t g);
// f + g (a zero operand gives the other), f - g (equal operands give zero,
// a zero second operand the first), f * g (a zero operand gives zero, a
// one the other), f / g (a one divisor gives the dividend; terminals
// divided as in IEEE arithmetic, 0/0 taken as 0), and f XNOR g (1 where
// the operands are equal, else 0). The context is not used.
dd_edge_t dd_add_plus(dd_manager_t* manager, dd_edge_t* f, dd_edge_t* g, const void* context);
dd_edge_t dd_add_minus(dd_manager_t* manager, dd_edge_t* f, dd_edge_t* g, const void* context);
dd_edge_t dd_add_times(dd_manager_t* manager, dd_edge_t* f, dd_edge_t* g, const void* context);
dd_edge_t dd_add_divide(dd_manager_t* manager, dd_edge_t* f, dd_edge_t* g, const void* context);
dd_edge_t dd_add_xnor(dd_manager_t* manager, dd_edge_t* f, dd_edge_t* g, const void* context);

/* conversions and building */
// The 0-1 ADD of a BDD.
dd_edge_t dd_bdd_to_add(dd_manager_t* manager, dd_edge_t f);
// f a 0-1 ADD: g where f is 1, h where it is 0.
dd_edge_t dd_add_ite(dd_manager_t* manager, dd_edge_t f, dd_edge_t g, dd_edge_t h);
// 1 where f is 0, 0 wherever f is anything else.
dd_edge_t dd_add_cmpl(dd_manager_t* manager, dd_edge_t f);
// 1 where the variable is 1, else 0.
dd_edge_t dd_add_ith_var(dd_manager_t* manager, int index);
// The product of the literals of the variables listed: x for phase 1, 1 - x
// for phase 0 (all positive when phases is NULL).
dd_edge_t dd_add_compute_cube(dd_manager_t* manager, const int* indices, const int* phases,
                              int count);

/* substitution */
// f with the 0-1 ADD g in place of the variable.
dd_edge_t dd_add_compose(dd_manager_t* manager, dd_edge_t f, dd_edge_t g, int index);
// f with functions[i] (a 0-1 ADD, one per manager variable) in place of
// every variable i at once.
dd_edge_t dd_add_vector_compose(dd_manager_t* manager, dd_edge_t f, const dd_edge_t* functions);
// Every node of variable i becomes on[i] * (its new then) + off[i] * (its
// new else), all at once (one entry per manager variable).
dd_edge_t dd_add_general_vector_compose(dd_manager_t* manager, dd_edge_t f, const dd_edge_t* on,
                                        const dd_edge_t* off);
// One variable after another, from the deepest level up, so that later
// substitutions see earlier ones; entries that are the variable's own ADD
// change nothing.
dd_edge_t dd_add_nonsim_compose(dd_manager_t* manager, dd_edge_t f, const dd_edge_t* functions);
// Variable i renamed permutation[i] (one entry per manager variable).
dd_edge_t dd_add_permute(dd_manager_t* manager, dd_edge_t f, const int* permutation);
dd_edge_t dd_add_swap_variables(dd_manager_t* manager, dd_edge_t f, const int* x, const int* y,
                                int count);

/* abstraction, measures and thresholds */
// The sum of f over the variables of cube, a 0-1 ADD product of positive
// variables (a variable f does not depend on doubles the value);
// DD_NO_EDGE for any other cube.
dd_edge_t dd_add_exist_abstract(dd_manager_t* manager, dd_edge_t f, dd_edge_t cube);
// The largest terminal of f.
dd_edge_t dd_add_find_max(dd_manager_t* manager, dd_edge_t f);
// The BDDs of f >= value and of f > value.
dd_edge_t dd_add_bdd_threshold(dd_manager_t* manager, dd_edge_t f, double value);
dd_edge_t dd_add_bdd_strict_threshold(dd_manager_t* manager, dd_edge_t f, double value);
// Every terminal rounded half up to `places` decimal places.
dd_edge_t dd_add_roundoff(dd_manager_t* manager, dd_edge_t f, int places);
// 1 when |f - g| <= tolerance everywhere, else 0; with print above 0 the
// first pair of terminals found apart is printed on standard output as
// "Offending nodes: %g %g\n" (their values).
int dd_equal_sup_norm(dd_manager_t* manager, dd_edge_t f, dd_edge_t g, double tolerance, int print);

/* arithmetic */
// Over the variables top .. top + bits - 1 (made when missing): the number
// they encode modulo `modulus`, in 0 .. modulus - 1. Variable top is the
// least significant bit unless option bit 0 (value 1) is set, which makes
// it the most significant; option bit 1 (value 2) reads the number as two's
// complement. DD_NO_EDGE for bits below 1 or modulus below 2. At most
// `modulus` nodes per level.
dd_edge_t dd_add_residue(dd_manager_t* manager, int bits, int modulus, int options, int top);
// The number of positions j < count where variables x[j] and y[j] differ.
dd_edge_t dd_add_hamming(dd_manager_t* manager, const int* x, const int* y, int count);
// The sum over the z variables of a * b.
dd_edge_t dd_add_matrix_multiply(dd_manager_t* manager, dd_edge_t a, dd_edge_t b, const int* z,
                                 int count);

/* ======================================================================
   Zero-suppressed decision diagrams (ZDDs): families of sets over a second
   space of variables, the ZDD variables (indices 0 upwards, with their own
   order). No complement edges; a node whose then-child is the empty family
   is never made. The empty family is the zero terminal (dd_add_zero), the
   family holding only the empty set the constant one. Covers are families
   of cubes over two ZDD variables per BDD variable i: 2i for its positive
   literal and 2i + 1 for its complemented one. ZDD nodes share references
   and collection with the rest; dd_dag_size counts them.
   ====================================================================== */

int dd_zdd_var_count(const dd_manager_t* manager);
int dd_zdd_level_of_index(const dd_manager_t* manager, int index);
int dd_zdd_index_at_level(const dd_manager_t* manager, int level);
// The ZDD variable index of f's top node; DD_CONSTANT_INDEX for terminals.
int dd_zdd_index(const dd_manager_t* manager, dd_edge_t f);
// The children of a ZDD node: the sets holding its variable (the variable
// removed) and those without it. No reference.
dd_edge_t dd_zdd_then(const dd_manager_t* manager, dd_edge_t f);
dd_edge_t dd_zdd_else(const dd_manager_t* manager, dd_edge_t f);
// The node of ZDD variable `index` with children t and e, which must lie
// below it (else DD_NO_EDGE); e itself when t is the empty family. The
// missing variables up to the index are made first, at the bottom.
dd_edge_t dd_zdd_node(dd_manager_t* manager, int index, dd_edge_t t, dd_edge_t e);
// Makes the missing ZDD variables so that there are `multiplicity` per BDD
// variable, variable multiplicity * i + j (j < multiplicity) ordered as
// BDD variable i is. 1 on success; 0 (nothing changed) when the ZDD
// variables there are already stand in another order.
int dd_zdd_vars_from_bdd_vars(dd_manager_t* manager, int multiplicity);

/* families */
dd_edge_t dd_zdd_union(dd_manager_t* manager, dd_edge_t f, dd_edge_t g);
dd_edge_t dd_zdd_diff(dd_manager_t* manager, dd_edge_t f, dd_edge_t g);
dd_edge_t dd_zdd_intersect(dd_manager_t* manager, dd_edge_t f, dd_edge_t g);
// The number of sets.
double dd_zdd_count(dd_manager_t* manager, dd_edge_t f);

/* covers */
// The cubes of f holding the positive literal of the pair of ZDD variable
// `index` (the literal removed), those holding its complemented literal
// (removed), and those holding neither; a cube holding both lies in none.
// 1 on success, 0 when memory runs out (nothing returned).
int dd_zdd_cofactors3(dd_manager_t* manager, dd_edge_t f, int index, dd_edge_t* f1, dd_edge_t* f0,
                      dd_edge_t* fd);
// Every union of a cube of f and a cube of g that does not hold both
// literals of one variable (no containment reduction).
dd_edge_t dd_zdd_product(dd_manager_t* manager, dd_edge_t f, dd_edge_t g);
// The algebraic quotient f / g: the intersection over the cubes d of g of
// {c minus d : c a cube of f containing d}; f when g holds only the empty
// cube, the empty family when g is empty.
dd_edge_t dd_zdd_weak_div(dd_manager_t* manager, dd_edge_t f, dd_edge_t g);
// An irredundant sum of products between the BDDs l and u (l must imply
// u): its BDD is returned and its cover goes to *cover (one reference
// each). The ZDD variables of the literals are made when missing.
dd_edge_t dd_zdd_isop(dd_manager_t* manager, dd_edge_t l, dd_edge_t u, dd_edge_t* cover);
// The BDD of the function a cover denotes (DD_NO_EDGE when a literal names
// a BDD variable the manager lacks).
dd_edge_t dd_make_bdd_from_zdd_cover(dd_manager_t* manager, dd_edge_t cover);
// An irredundant cover of the complement of the function a cover denotes.
dd_edge_t dd_zdd_complement(dd_manager_t* manager, dd_edge_t cover);

/* ======================================================================
   Approximations of BDDs: subsets (under-approximations, f implied by
   nothing they add) and supersets, each the complement of the subset of
   the complement of f. Size is the DAG size, the constant counted; a
   threshold bounds it. Every method returns f itself when f has at most
   `threshold` nodes. var_count only scales minterm counts, so it does not
   change the result: the methods work with fractions of all assignments.

   The methods decide per function node: a node reached from f's root
   through an even number of complemented edges is its own function, through
   an odd number its complement, so one diagram node may stand for two
   function nodes. The result is built bottom-up with at most one node per
   kept function node, so kept function nodes plus one bound its size.
   Density: minterm fraction per function node, the constant counted.
   ====================================================================== */

// Heavy branch: from the top, the edge to the lighter child (fewer
// minterms, the else child on a tie) of each node is cut while more than
// threshold - 1 function nodes remain; the constant zero when that is not
// enough, or when threshold is below 2 (f not constant). Never more than
// the threshold's nodes.
dd_edge_t dd_subset_heavy_branch(dd_manager_t* manager, dd_edge_t f, int var_count, int threshold);
dd_edge_t dd_superset_heavy_branch(dd_manager_t* manager, dd_edge_t f, int var_count,
                                   int threshold);
// Short paths: keeps the function nodes on the shortest paths to one (the
// largest cubes), up to the shortest length L at which they number at
// least threshold - 1. With hard_limit nonzero never more than the
// threshold's nodes (the constant zero for a threshold below 2); without,
// every shortest path of f is kept and the nodes of paths of length L may
// exceed the threshold.
dd_edge_t dd_subset_short_paths(dd_manager_t* manager, dd_edge_t f, int var_count, int threshold,
                                int hard_limit);
dd_edge_t dd_superset_short_paths(dd_manager_t* manager, dd_edge_t f, int var_count, int threshold,
                                  int hard_limit);
// Replacement by zero: top-down, a function node is replaced by zero when
// the density after the replacement is at least quality times the density
// before, until at most threshold - 1 function nodes remain. With safe
// nonzero the impacts of the remaining nodes (the shares of all
// assignments whose paths pass them) are brought up to date after every
// replacement; with safe 0 those of f are used throughout (faster, the
// density estimate may drift). Quality 0 keeps within max(threshold, 1)
// nodes; quality 1 with safe set never lowers the density.
dd_edge_t dd_under_approx(dd_manager_t* manager, dd_edge_t f, int var_count, int threshold,
                          int safe, double quality);
dd_edge_t dd_over_approx(dd_manager_t* manager, dd_edge_t f, int var_count, int threshold, int safe,
                         double quality);
// Remapping: as replacement with exact impacts, but a node may also be
// replaced by its then-child when that implies its else-child, or by its
// else-child when that implies its then-child, whichever candidate gives
// the highest density.
dd_edge_t dd_remap_under_approx(dd_manager_t* manager, dd_edge_t f, int var_count, int threshold,
                                double quality);
dd_edge_t dd_remap_over_approx(dd_manager_t* manager, dd_edge_t f, int var_count, int threshold,
                               double quality);
// Biased remapping: a candidate that loses no minterm of bias is judged
// with quality0, any other with quality1, so that the approximation works
// where bias is 0 and keeps f where it is 1 (the over form: the same bias
// for the complement). The bias reaching each function node is kept as a
// BDD (the disjunction over its paths of the bias cofactored by the path),
// which costs a few BDD operations per edge.
dd_edge_t dd_biased_under_approx(dd_manager_t* manager, dd_edge_t f, dd_edge_t bias, int var_count,
                                 int threshold, double quality1, double quality0);
dd_edge_t dd_biased_over_approx(dd_manager_t* manager, dd_edge_t f, dd_edge_t bias, int var_count,
                                int threshold, double quality1, double quality0);
// Compression: the short-path subset with the hard limit, then remapped
// with quality 1 (never larger, never less dense).
dd_edge_t dd_subset_compress(dd_manager_t* manager, dd_edge_t f, int var_count, int threshold);
dd_edge_t dd_superset_compress(dd_manager_t* manager, dd_edge_t f, int var_count, int threshold);

/* ======================================================================
   Decompositions: f as the conjunction (disjunction) of two components,
   each with one reference, into components[0] and [1]; the number of
   components is returned. Two only when both are smaller than f; else one,
   f itself (also for a constant f). 0 when memory runs out. The
   disjunctive form complements the conjuncts of the decomposition of NOT f.
   ====================================================================== */

// (f OR v) AND (f OR NOT v) for the support variable v whose components
// have the smallest larger size, then the smallest sum, then the topmost
// level.
int dd_var_conj_decomp(dd_manager_t* manager, dd_edge_t f, dd_edge_t* components);
int dd_var_disj_decomp(dd_manager_t* manager, dd_edge_t f, dd_edge_t* components);
// Decomposition points: the function nodes but the root whose longest path
// to a constant is a positive multiple of 5. Bottom-up each function node
// gets a pair (g, h) with g AND h = its function: a point (itself, 1), any
// other node the straight or the crossed pair of its children's pairs,
// whichever has the smaller larger size (then sum; straight on a tie).
int dd_gen_conj_decomp(dd_manager_t* manager, dd_edge_t f, dd_edge_t* components);
int dd_gen_disj_decomp(dd_manager_t* manager, dd_edge_t f, dd_edge_t* components);
// g: the remapping superset of f at half its size with quality 1; h: the
// restrict of f by g.
int dd_approx_conj_decomp(dd_manager_t* manager, dd_edge_t f, dd_edge_t* components);
int dd_approx_disj_decomp(dd_manager_t* manager, dd_edge_t f, dd_edge_t* components);
// From the pair of the approximation method: g := restrict(f, h), h :=
// restrict(f, g), at most 5 rounds, while the larger size decreases.
int dd_iter_conj_decomp(dd_manager_t* manager, dd_edge_t f, dd_edge_t* components);
int dd_iter_disj_decomp(dd_manager_t* manager, dd_edge_t f, dd_edge_t* components);
