// Public interface of the extract package: nodes and networks as sparse
// cube-literal matrices, the shared state of one extraction call, kernels
// and divisors of a node, the choice of a rectangle of a weighted matrix,
// and the extraction of common kernels and cubes over a whole network. The
// package keeps its working state in package-wide variables: its operations
// are not re-entrant, and none may be called from inside the callback of
// another.
#pragma once

#include <cstdint>

#include "array/array.h"
#include "network/network.h"
#include "node/node.h"
#include "sparse/sparse.h"

void init_extract();
void end_extract();

/* ------------------------------------------------------------------------ */
/* Value cells and rectangles                                                */
/* ------------------------------------------------------------------------ */

// The user word of an element of an extraction matrix; one cell may stand
// for several elements, each holding a reference.
struct value_cell_t {
    int value;       // the literals the element stands for
    int node_index;  // index of the node whose cube the element belongs to
    int cube_number; // row of that cube in the matrix it was built in
    int ref_count;
};

// {1, -1, 0, 1}.
value_cell_t* value_cell_alloc();
// Drops one reference; the cell is freed with its last.
void value_cell_free(value_cell_t* cell);
// value_cell_free on the cell of every element of M.
void free_value_cells(sm_matrix_t* M);

// A set of rows and a set of columns of a matrix.
struct rect_t {
    sm_col_t* rows; // row numbers
    sm_row_t* cols; // column numbers
    int value;
};

rect_t* rect_alloc();
void rect_free(rect_t* rect);
rect_t* rect_dup(rect_t* rect);

/* ------------------------------------------------------------------------ */
/* Shared extraction state                                                   */
/* ------------------------------------------------------------------------ */

// The network new divisors are added to (null while one node is examined).
extern network_t* global_network;
// A dense index of every node taking part.
extern nodeindex_t* global_node_index;
// Null, or by node index a copy of each indexed node as it was at set-up.
extern array_t* global_old_fct;
// 1 when a new divisor also divides through its complement.
extern int use_complement;

// Indexes every node of the network but the primary outputs, in list order;
// with save nonzero keeps a copy of each in global_old_fct.
void ex_setup_globals(network_t* network, int save);
// Indexes the node's fanins in fanin order, then the node.
void ex_setup_globals_single(node_t* node);
void ex_free_globals(int save);
// The display name of the node with index i.
const char* ex_map_index_to_name(int i);

/* ------------------------------------------------------------------------ */
/* Nodes and matrices                                                        */
/* ------------------------------------------------------------------------ */

// The literal of the node with index i is column 2i, its complement column
// 2i + 1. A node's cubes are appended as rows from the next free row number,
// in cover order; a cube without literals adds no row. The ex_ form gives
// each element a new value cell {1, the node's index, its row, 1}, the fx_
// form leaves the user words empty.
void ex_node_to_sm(node_t* node, sm_matrix_t* M);
void fx_node_to_sm(node_t* node, sm_matrix_t* M);
// A new matrix with the cubes of every internal node, in node-list order.
sm_matrix_t* ex_network_to_sm(network_t* network);
// A new node in no network: one fanin per node of M's columns, in column
// order, and one cube per row; an empty matrix is the constant 0.
node_t* ex_sm_to_node(sm_matrix_t* M);
node_t* fx_sm_to_node(sm_matrix_t* M);

// Adds the divisor of matrix D to global_network and re-expresses each
// target (node indices, int array) with it; rows, when given, holds by
// target position the cube numbers of its saved function to add back
// before the division. The divisor's node index, or -1 (divisor freed) when
// it divides no target. Diagnostics on quorout from debug level 1 on.
int ex_divide_function_into_network(sm_matrix_t* D, array_t* targets, array_t* rows, int debug);

/* ------------------------------------------------------------------------ */
/* Kernels and divisors                                                      */
/* ------------------------------------------------------------------------ */

// Called for every prime rectangle of a matrix with the sub-matrix of its
// rows without its columns; nonzero asks for the rectangles below it. Both
// stay owned by the caller.
typedef int (*ex_rectangle_fn_t)(sm_matrix_t* sub, rect_t* rect, void* arg);
void gen_all_rectangles(sm_matrix_t* M, ex_rectangle_fn_t fn, void* arg);

// Called with two new nodes that the callback owns; nonzero continues the
// enumeration inside what was just reported.
typedef int (*ex_kernel_fn_t)(node_t* kernel, node_t* co_kernel, void* arg);
// Every kernel of the node with its co-kernel (constant 1 for the function).
void ex_kernel_gen(node_t* node, ex_kernel_fn_t fn, void* arg);
// Every sub-kernel of the node's kernels (level 0 only unless all is
// nonzero) with the co-kernels of the kernels it is common to.
void ex_subkernel_gen(node_t* node, ex_kernel_fn_t fn, int all, void* arg);

// A kernel handed over as its cubes, each `words` 64-bit words of literal
// columns (column 2i the i-th distinct fanin of the node, 2i + 1 its
// complement), one after another; valid during the callback only.
struct ex_kernel_cubes_t {
    int count;
    int words;
    const uint64_t* bits;
};
// Nonzero continues the enumeration inside what was just reported.
typedef int (*ex_kernel_cubes_fn_t)(const ex_kernel_cubes_t* kernel, void* arg);
// The kernels, or sub-kernels, of ex_kernel_gen and ex_subkernel_gen in the
// same order, as cubes and without co-kernels; nodes are built only by
// ex_kernel_cubes_to_node.
void ex_kernel_cubes_gen(node_t* node, ex_kernel_cubes_fn_t fn, void* arg);
void ex_subkernel_cubes_gen(node_t* node, ex_kernel_cubes_fn_t fn, int all, void* arg);
// ex_kernel_cubes_gen, then ex_subkernel_cubes_gen of level 0, from one
// walk of the node's matrix.
void ex_kernel_and_subkernel_cubes_gen(node_t* node, ex_kernel_cubes_fn_t fn, void* arg);
// The node that ex_kernel_gen or ex_subkernel_gen hands over for these
// cubes of the node's kernel.
node_t* ex_kernel_cubes_to_node(node_t* node, const ex_kernel_cubes_t* kernel);

// Cubes (rows of literal columns) numbered in order of first sight.
struct cubeindex_t {
    st_table_t* table; // cube -> its number
    array_t* cubes;    // number -> the stored copy of the cube
};

cubeindex_t* cubeindex_alloc();
void cubeindex_free(cubeindex_t* table);
// The cube's number; a copy is entered under the next number when new.
int cubeindex_getindex(cubeindex_t* table, sm_row_t* cube);
sm_row_t* cubeindex_getcube(cubeindex_t* table, int index);
int cubeindex_size(cubeindex_t* table);

// The kernel-cube matrix: row k a kernel, column j a distinct kernel cube,
// element (k, j) holding the value cell of the node cube it came from.
extern sm_matrix_t* kernel_cube_matrix;
extern cubeindex_t* kernel_cube_table;
// By kernel row: the co-kernel (a row of literal columns, empty for the
// function itself).
extern array_t* co_kernel_table;
// By row and column of kernel_cube_matrix, after kernel_extract_end.
extern int* global_row_cost;
extern int* global_col_cost;

void kernel_extract_init();
// Records the kernels of one node's matrix M (level 0 only unless all is
// nonzero) in the kernel-cube matrix.
void kernel_extract(sm_matrix_t* M, int node_index, int all);
// Fills the row costs (co-kernel literals + 1) and column costs (kernel cube
// literals).
void kernel_extract_end();
void kernel_extract_free();
// 1 when M has at least 2 rows and no column with more than one element.
int ex_is_level0_kernel(sm_matrix_t* M);

// The node of a rectangle's kernel cubes, and the node of the co-kernels of
// its rows (one cube each), from the kernel-cube matrix state.
node_t* ex_rect_to_kernel(rect_t* rect);
node_t* ex_rect_to_cokernel(rect_t* rect);

// The best sub-kernel of the node by the rectangle choice, or null.
node_t* ex_find_divisor(node_t* node, int all, int choice);
// The node divided by its most frequent literal while one occurs in two
// cubes or more, or null when none does.
node_t* ex_find_divisor_quick(node_t* node);

/* ------------------------------------------------------------------------ */
/* Rectangle selection                                                       */
/* ------------------------------------------------------------------------ */

// Choices of choose_subkernel.
constexpr int CHOOSE_PING_PONG = 0;
constexpr int CHOOSE_BEST_SOP = 1;
constexpr int CHOOSE_BEST_FACTOR = 2;

// A new rectangle of M chosen by literal savings (element values minus row
// and column costs): ping-pong, or the best prime or single-row rectangle
// by literal savings or by the factored estimate. Any other choice is fatal.
rect_t* choose_subkernel(sm_matrix_t* M, int* row_costs, int* col_costs, int choice);
rect_t* ping_pong(sm_matrix_t* M, int* row_costs, int* col_costs);
// The best rectangle grown from one row (one column) by adding the line of
// highest positive score while it pays; empty when no growth pays.
rect_t* greedy_row(sm_matrix_t* M, int* row_costs, int* col_costs, sm_row_t* row);
rect_t* greedy_col(sm_matrix_t* M, int* col_costs, int* row_costs, sm_col_t* col);

// Exhaustive searches of cube extraction over a cube-literal matrix (their
// argument); the best rectangle so far is best_rect (the caller sets it up
// empty and frees it).
extern rect_t* best_rect;
int best_subcube_helper(sm_matrix_t* sub, rect_t* rect, void* M);
int best_subcube_factored_helper(sm_matrix_t* sub, rect_t* rect, void* M);

/* ------------------------------------------------------------------------ */
/* Network-wide kernel and cube extraction                                   */
/* ------------------------------------------------------------------------ */

// Debug levels of kernel extraction (gkx) and cube extraction (gcx); 0 is
// silent.
extern int kernel_extract_debug;
extern int cube_extract_debug;

// Extracts sub-kernels common to the kernels of the kernel-cube matrix
// (filled for every node of global_network) while the chosen rectangle is
// worth more than the threshold: each becomes a new node that the covered
// nodes are re-expressed with. The total value extracted.
int sparse_kernel_extract(int threshold, int choice);
// The same where extracted factors may share node cubes: each target gets
// its covered cubes back from global_old_fct before the division.
int overlapping_kernel_extract(int threshold, int choice);
// Extracts cubes common to the rows of M, the cube-literal matrix (with
// value cells) of every node of global_network, while the chosen rectangle
// of at least 2 x 2 is worth more than the threshold. Choices as for
// choose_subkernel. The total value extracted.
int sparse_cube_extract(sm_matrix_t* M, int threshold, int choice);

// The distinct node indices of the value cells of the rectangle's elements
// (the nodes it covers), int array in hash-table order.
array_t* find_rectangle_fanout(sm_matrix_t* M, rect_t* rect);
// The same, and in *rows a parallel array with, for each of those nodes, an
// sm_row_t of the cube numbers of its covered cubes.
array_t* find_rectangle_fanout_cubes(sm_matrix_t* M, rect_t* rect, array_t** rows);

/* ------------------------------------------------------------------------ */
/* Fast extraction                                                           */
/* ------------------------------------------------------------------------ */

// Called for each double-cube divisor of a node (an opaque record) with a
// new node of its function, which is freed after the call. Storing the
// divisor in *chosen marks it as the preferred one (a later store replaces
// an earlier); returning 0 ends the enumeration and drops the choice.
typedef int (*fx_2c_fn_t)(void* divisor, node_t* divisor_node, void** chosen, void* arg);
// A new node of the chosen double-cube divisor of an AND, OR or complex
// node, or null (also for any other node and when nothing was chosen).
node_t* fx_2c_kernel_best(node_t* node, fx_2c_fn_t fn, void* arg);
// A double-cube divisor offered as its two cubes of literal columns (as a
// kernel's: column 2i the i-th distinct fanin of the node, 2i + 1 its
// complement), valid during the call; its node only on request.
struct fx_2c_offer_t {
    void* divisor;
    ex_kernel_cubes_t cubes;
};
// As fx_2c_fn_t, for an offer.
typedef int (*fx_2c_offer_fn_t)(const fx_2c_offer_t* offer, void** chosen, void* arg);
// A new node of the offered divisor, as fx_2c_kernel_best hands it over.
node_t* fx_2c_offer_node(const fx_2c_offer_t* offer);
// fx_2c_kernel_best with the divisors offered as cubes, in the same order.
node_t* fx_2c_kernel_best_of_offers(node_t* node, fx_2c_offer_fn_t fn, void* arg);
