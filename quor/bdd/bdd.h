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
// The children of f's regular node as stored (complement bit of f ignored).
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
