// Public interface of the factor package: factored forms of nodes (the tree
// in the node's factored-form slot, its daemons, traversal, literal counts,
// conversion back to nodes and printing), algebraic factoring, node values
// and elimination.
#pragma once

#include <cstdio>

#include "array/array.h"

struct network_t;
struct node_t;

void init_factor();
void end_factor();
// Sets the expression printer's line width to 60 columns.
void set_line_width();

/* ------------------------------------------------------------------------ */
/* Factored-form trees                                                       */
/* ------------------------------------------------------------------------ */

enum ft_type_t {
    FT_ZERO = 0, // constant 0
    FT_ONE = 1,  // constant 1
    FT_AND = 2,  // conjunction of the operands
    FT_OR = 3,   // disjunction of the operands
    FT_INV = 4,  // complement of the single operand (always a leaf)
    FT_LEAF = 5, // the fanin at `index`, positive phase
};

// One node of a factored-form tree; it owns its operand subtree and its
// sibling chain.
struct ft_t {
    int type;      // ft_type_t
    int index;     // FT_LEAF: position of the fanin; -1 otherwise
    int len;       // printed length of the subtree, by ft_len_init
    ft_t* child;   // first operand
    ft_t* sibling; // next operand of the same parent
};

// Node daemons of the factored-form slot (node->factor_slot, null when the
// node is not factored).
void factor_alloc(node_t* node, node_t* unused = nullptr);
void factor_free(node_t* node, node_t* unused = nullptr);
// Drops the node's cached factored form.
void factor_invalid(node_t* node, node_t* unused = nullptr);
void factor_dup(node_t* old, node_t* copy);

// Releases a tree with its operands and siblings; null is ignored.
void ft_free(ft_t* ft);

// The tree of an intermediate node tree (unassigned-type nodes are
// sub-expressions, other nodes fanins of `node`), and its release.
ft_t* factor_nt_to_ft(node_t* node, node_t* nt);
void factor_nt_free(node_t* nt);

/* ------------------------------------------------------------------------ */
/* Traversal, counts, conversion                                             */
/* ------------------------------------------------------------------------ */

typedef int (*ft_traverse_fn_t)(node_t* node, ft_t* ft, void* arg);

// Visits the node's factored form (factoring it first when needed), order 0
// pre-order, 1 post-order; a callback result 1 stops the traversal.
void factor_traverse(node_t* node, ft_traverse_fn_t fn, void* arg, int order);
// Leaves of the node's factored form; 0 for primary inputs and outputs.
int factor_num_literal(node_t* node);
// Factored-form literals of all the network's nodes (0 for no network).
int network_factored_literals(network_t* network);
// Leaves of the node's factored form that name `fanin`, in either phase.
int factor_num_used(node_t* node, node_t* fanin);
// New AND, OR and inverter nodes computing the node's function: element 0
// computes it, the others are the intermediate nodes it reads.
array_t* factor_to_nodes(node_t* node);

/* ------------------------------------------------------------------------ */
/* Printing                                                                  */
/* ------------------------------------------------------------------------ */

// The factored form as an expression, without a newline.
void factor_print(FILE* fp, node_t* node);
// The subtree as an outline with depth numbers, on quorout.
void ft_print(node_t* node, ft_t* ft, int depth);
// Fills the len field of every tree node of the node's factored form.
void ft_len_init(node_t* node);

/* ------------------------------------------------------------------------ */
/* Factoring                                                                 */
/* ------------------------------------------------------------------------ */

// A divisor of an intermediate node, or null; the caller frees it.
typedef node_t* (*factor_divisor_fn_t)(node_t* nt);

// Quick factoring unless the node already has a factored form.
void factor(node_t* node);
// Quick and good factoring, replacing any cached form.
void factor_quick(node_t* node);
void factor_good(node_t* node);
// The recursive step on an intermediate node.
void factor_recur(node_t* f, factor_divisor_fn_t divisor_fn);
// The literal of cube node c that occurs in the most cubes of f, as a new
// literal node.
node_t* factor_best_literal(node_t* f, node_t* c);
node_t* factor_quick_kernel(node_t* nt);
node_t* factor_best_kernel(node_t* nt);

/* ------------------------------------------------------------------------ */
/* Node value and elimination                                                */
/* ------------------------------------------------------------------------ */

// The value of a node that must not be eliminated.
constexpr int VALUE_INFINITY = 1073741824;

// Factored literals saved by collapsing the node into its fanouts, negated.
int node_value(node_t* node);
void value_print(FILE* fp, node_t* node);
// array_sort comparisons over pointers to node pointers.
int value_cmp_inc(const void* a, const void* b);
int value_cmp_dec(const void* a, const void* b);
// Collapses every node whose value is at most threshold into its fanouts
// while no fanout is estimated to exceed `limit` cubes.
void eliminate(network_t* network, int threshold, int limit);
