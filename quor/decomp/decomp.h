// Public interface of the decomp package: disjoint decomposition of a node's
// cubes into variable-disjoint groups, algebraic decomposition by repeated
// division (quick and good divisors), and technology decomposition into AND
// and OR gates of bounded fanin with inverters.
#pragma once

#include "array/array.h"
#include "network/network.h"
#include "node/node.h"
#include "sparse/sparse.h"

void init_decomp();
void end_decomp();

/* ------------------------------------------------------------------------ */
/* Algebraic decomposition                                                   */
/* ------------------------------------------------------------------------ */

// A divisor of a node as a new node over its fanins, or null for none.
typedef node_t* (*decomp_divisor_t)(node_t* f);

// Decomposes f (a node of no network, changed in place) by dividing it and
// its divisors again and again: a new array holding f in its final form
// first, then every divisor node made on the way.
array_t* decomp_recur(node_t* f, decomp_divisor_t divisor);
// The quick divisor (grown from the most frequent literal) and the best
// sub-kernel of f, or null.
node_t* decomp_quick_kernel(node_t* f);
node_t* decomp_good_kernel(node_t* f);
// f reduced by node_scc, then decomp_recur of a copy of f; the caller owns
// every node of the array.
array_t* decomp_quick(node_t* f);
array_t* decomp_good(node_t* f);
// Decomposes an internal node of the network in place: it keeps its name
// and fanouts and reads the divisor nodes, which join the network. Other
// nodes are left alone.
void decomp_quick_node(network_t* network, node_t* node);
void decomp_good_node(network_t* network, node_t* node);
// The node form on every internal node of the node list.
void decomp_quick_network(network_t* network);
void decomp_good_network(network_t* network);

/* ------------------------------------------------------------------------ */
/* Disjoint decomposition                                                    */
/* ------------------------------------------------------------------------ */

// A new array of new nodes of no network: [copy of node] when its cubes form
// one variable-linked group; else the OR of the group nodes' positive
// literals first, then the group nodes, the group of the first cube first.
array_t* decomp_disj(node_t* node);
// Decomposes an internal node in place (other nodes are left alone); the
// group nodes join the network.
void decomp_disj_node(network_t* network, node_t* node);
void decomp_disj_network(network_t* network);
// 1 with two new matrices, the rows linked to the first row and the other
// rows (numbers and user words kept), when the matrix falls apart; else 0.
int dec_block_partition(sm_matrix_t* M, sm_matrix_t** first, sm_matrix_t** rest);
// The cube matrix of a node: row i cube i, column j fanin j (the fanin node
// as the column's user word), an element per literal with user word 1 for a
// positive literal and 0 for a complemented one.
sm_matrix_t* dec_node_to_sm(node_t* node);
// The OR over the rows of the AND of their literals, as a new node.
node_t* dec_sm_to_node(sm_matrix_t* M);
// The matrix as "1", "0" and "." columns and the column nodes' names, on
// quorout.
void dec_sm_print(sm_matrix_t* M);

/* ------------------------------------------------------------------------ */
/* Technology decomposition                                                  */
/* ------------------------------------------------------------------------ */

// Rewrites every internal node as AND gates of at most and_limit inputs, OR
// gates of at most or_limit inputs and inverters; a limit below 2 means that
// gates of that kind are not wanted (at least one must be wanted).
void decomp_tech_network(network_t* network, int and_limit, int or_limit);
// A new node of no network computing cube i of the node's cover as the AND
// of its literals (the constant 1 for a cube without literals).
node_t* dec_node_cube(node_t* node, int i);
// A tree of fresh nodes over n leaves in which no gate has more than
// `limit` inputs, built with `op` (node_and or node_or): the root, every
// node of the tree (the root first) and the leaves in order, which have no
// function yet. Subtrees take consecutive chunks of (n + limit - 1) / limit
// leaves, the last one smaller. With n <= 0 nothing is built and the
// outputs are left as they were; a limit below 2 over two or more leaves is
// fatal.
void balanced_tree(int n, int limit, node_t* (*op)(node_t*, node_t*), node_t** root,
                   array_t** nodes, array_t** leaves);
