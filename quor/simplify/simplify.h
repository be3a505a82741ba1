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
