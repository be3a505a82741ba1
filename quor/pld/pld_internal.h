// Helpers shared by the FPGA mappers of the pld package: rebuilding nodes
// through a name correspondence, cube and fanin-set utilities, sparse-matrix
// bulk deletion, the table-lookup option record and its switches, union-find
// and the small numeric utilities.
#pragma once

#include <cstdio>
#include <functional>

#include "array/array.h"
#include "network/network.h"
#include "node/node.h"
#include "sparse/sparse.h"
#include "st/st.h"

/* ------------------------------------------------------------------------ */
/* Rebuilding nodes in another network                                       */
/* ------------------------------------------------------------------------ */

// table[input] = the node of `big` with the long name of each primary input
// of `small` (null when absent).
void pld_remap_init_corr(st_table_t* table, network_t* big, network_t* small);
// A new node of no network computing n's function over the table's images
// of n's fanins. An empty literal in a cube ends the process (status 1).
node_t* pld_remap_get_node(node_t* n, st_table_t* table);
// Splices a network with one primary output into `node`: the internal nodes
// feeding the output's driver join node's network under fresh names and
// node takes the driver's function over them. An output driven directly by
// an input makes node a buffer of the node of that input's name. `net` is
// left to the caller.
void pld_replace_node_by_network(node_t* node, network_t* net);
// Splices a network with one primary output, mapped piece by piece, into
// `node` of `big`: small's inputs stand for the nodes of big of the same
// names; its internal nodes before the output's driver join big under fresh
// names, in DFS order (each printed on `trace` unless it is null), and node
// takes the driver's function. `moved(image, part, table)` follows every
// image made, node's last, so that records can move along.
void pld_remap_splice(network_t* big, node_t* node, network_t* small, FILE* trace,
                      const std::function<void(node_t*, node_t*, st_table_t*)>& moved);
// nodes[1..] join node's network, then node takes nodes[0]'s function.
void pld_replace_node_with_array(node_t* node, array_t* nodes);

/* ------------------------------------------------------------------------ */
/* Cubes and nodes                                                           */
/* ------------------------------------------------------------------------ */

// The bit pair of fanin i in a cube: 1 complemented literal, 2 positive
// literal, 3 absent, 0 empty.
inline unsigned int pld_cube_literal(set_t cube, int i) {
    return (cube[(2 * i) / 32 + 1] >> ((2 * i) % 32)) & 3u;
}

// The AND of the cube's literals over n's fanins, as a new node.
node_t* pld_make_node_from_cube(node_t* n, set_t cube);
// A new node per cube of n, from the last cube to the first.
array_t* pld_nodes_from_cubes(node_t* n);
// n's cubes (pointers into its cover), from the last cube to the first.
array_t* pld_cubes_of_node(node_t* n);
// The number of n's fanins that appear as a literal in the cube.
int pld_num_fanin_cube(node_t* n, set_t cube);

/* ------------------------------------------------------------------------ */
/* Fanin sets                                                                */
/* ------------------------------------------------------------------------ */

// A new array of n's fanins in order; null for a primary input.
array_t* pld_get_array_of_fanins(node_t* n);
// A new array of n's fanins, in order, that are not in `nodes`.
array_t* pld_get_non_common_fanins(node_t* n, array_t* nodes);
// 1 when every fanin of a is a fanin of b.
int pld_is_fanin_subset(node_t* a, node_t* b);
int pld_is_node_in_array(node_t* n, array_t* nodes);
// 0 or 1 for a node whose cover is that constant (no cube, or a cube
// without literals) whatever its fanins, else -1.
int pld_constant_value(node_t* node);
// 1 when both are the same constant, else node_equal.
int my_node_equal(node_t* a, node_t* b);
// The number of distinct fanins of x and y together, one less when one of
// them is a fanin of the other.
int xln_num_composite_fanin(node_t* x, node_t* y);
// Those fanins as a new array: x's fanins other than y, then y's fanins
// that are neither fanins of x nor x itself.
array_t* xln_composite_fanin(node_t* x, node_t* y);
// 1 when some fanout of the node is a primary output.
int is_anyfo_PO(node_t* node);

/* ------------------------------------------------------------------------ */
/* Networks                                                                  */
/* ------------------------------------------------------------------------ */

// Simplifies every internal node without don't cares (snocomp, factored
// literals, disjoint-support filter).
void pld_simplify_network_without_dc(network_t* net);
// 1 when no internal node has more than k fanins.
int xln_is_network_feasible(network_t* net, int k);
// A new pointer table holding every internal node as key and value.
st_table_t* pld_insert_intermediate_nodes_in_table(network_t* net);
int pld_delete_array_nodes_from_table(st_table_t* table, array_t* nodes);

/* ------------------------------------------------------------------------ */
/* Sparse matrices: arrays hold row (column) headers                         */
/* ------------------------------------------------------------------------ */

int sm_delete_rows_in_array(sm_matrix_t* m, array_t* rows);
int sm_delete_cols_in_array(sm_matrix_t* m, array_t* cols);
// New arrays of the rows holding an element of the column (empty for a null
// column), and of the columns holding an element of the row.
array_t* sm_get_rows_covered_by_col(sm_matrix_t* m, sm_col_t* col);
array_t* sm_get_cols_covered_by_row(sm_matrix_t* m, sm_row_t* row);
int sm_delete_rows_covered_by_col(sm_matrix_t* m, sm_col_t* col);
int sm_delete_cols_covered_by_row(sm_matrix_t* m, sm_row_t* row);

/* ------------------------------------------------------------------------ */
/* Table-lookup mapping options                                              */
/* ------------------------------------------------------------------------ */

// The option record of the table-lookup engines; a command fills the fields
// its engine reads.
struct xln_options_t {
    int support;                  // block inputs; more fanins is infeasible
    int MAX_FANIN;                // fanins of a node that may share a block
    int MAX_COMMON_FANIN;         // common fanins of such a pair
    int MAX_UNION_FANIN;          // union of the fanins of such a pair
    int heuristic;                // engine-specific choice of method
    int lower_common_bound;       // least common fanins of a pair
    int cube_support_lower_bound; // least fanins of a cube taking part
    int lit_bound;                // more literals: good decomposition first
    int cover_node_limit;         // exact covering up to this many nodes
    int flag_decomp_good;         // 0 off, 1 first, 2 as an alternative
    int all_decomp;               // try the further mapping scripts
    int move_fanins_after_decomp; // move fanins after the good decomposition
    int DESP;                     // recorded, not consulted
    int REC;                      // recursive Roth-Karp decomposition
    int MAX_FANINS_K_DECOMP;      // exhaustive Roth-Karp up to this many fanins
    int cost_limit;               // costlier nodes are not collapsed
    int MOVE_FANINS;              // move fanins when a collapse fails
    int MAX_FANINS;               // only for nodes with at most this many
    int max_alphas;               // encoding functions when moving for delay
    int collapse_input_limit;     // whole-network collapse up to these inputs
    int traversal_method;         // 1 topological, 0 by levels
};

// A record with every field 0; freed with xln_options_free.
xln_options_t* xln_options_alloc();
// The value of a -M option: the fanin limit, capped at 31 with a warning.
int xln_max_fanins_arg(const char* arg);
void xln_options_free(xln_options_t* options);

// Trace level of the table-lookup engines (0 off) and the switch of
// recursive improvement.
extern int XLN_DEBUG;
extern int XLN_BEST;

/* ------------------------------------------------------------------------ */
/* Union-find and numeric utilities                                          */
/* ------------------------------------------------------------------------ */

// An element of a union-find forest; a root is its own parent and holds the
// size of its tree.
struct uf_element_t {
    int value; // the element's number, for messages
    uf_element_t* parent;
    int size;
};

// Joins two roots by size (the second under the first on a tie); a non-root
// argument ends the process (status 8). Returns a.
uf_element_t* unionop(uf_element_t* a, uf_element_t* b);
void make_son(uf_element_t* a, uf_element_t* b);
// The root of a's tree; a alone is pointed straight at it.
uf_element_t* find_tree(uf_element_t* a);

// 0 for 1, else the smallest k with 2^k >= a; fatal below 1.
int intlog2(int a);
// The value in `length` binary digits, most significant first; a value too
// long for them ends the process (status 1).
void xl_binary1(int value, int length, char* text);
// A new int array (FREE) of each array node's fanin position in `node`, -1
// when it is not a fanin.
int* xln_array_to_indices(array_t* nodes, node_t* node);
// A new array of the same elements in random order (util_random).
array_t* pld_shuffle(array_t* nodes);
// The variable order of the cone under the roots: the leaves deepest in the
// factored forms first; flag 0 also lists each cone node after its leaves.
array_t* pld_order_nodes(array_t* roots, int flag);
// The primary inputs below the nodes, deepest first.
array_t* p_alap_order_nodes(array_t* nodes);

// The number of nets: the fanin counts of all nodes other than primary
// inputs and outputs, added up.
int estimate_net_no(network_t* network);

/* ------------------------------------------------------------------------ */
/* Commands                                                                  */
/* ------------------------------------------------------------------------ */

int com__node_value(network_t** network, int argc, char** argv);
int com__count_nets(network_t** network, int argc, char** argv);

// Start-up and end of the ITE mapping, run by init_pld and end_pld.
void init_ite();
void end_ite();
