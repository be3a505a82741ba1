// Public interface of the phase package: inverter insertion and phase
// assignment (choosing for every node whether to implement it or its
// complement so that the fewest inverters, or the least area, is needed).
#pragma once

#include <vector>

#include "network/network.h"
#include "node/node.h"
#include "sparse/sparse.h"

void init_phase();
void end_phase();

// Makes every non-output fanout of the node that uses its positive phase
// read it through one shared inverter (an existing inverter fanout, else a
// new one added to the network); 1 when a fanout changed.
int add_inv_node(network_t* network, node_t* node);
// add_inv_node on every node of the network in depth-first order.
void add_inv_network(network_t* network);

/* ------------------------------------------------------------------------ */
/* Phase assignment                                                          */
/* ------------------------------------------------------------------------ */

// Trace of single inversions and the consistency check after every change;
// cleared by init_phase and by every phase command.
extern int phase_trace;
extern int phase_check;

// The record of one row of the phase matrix (the row's user word).
struct phase_node_t {
    int pos;        // fanout elements of phase 1 or 2 (taking the complement)
    int neg;        // fanout elements of phase 0 or 2
    int save;       // inverters saved by inverting the node
    int marked;     // inverted during the current escape of the good search
    int invertible; // the node may be inverted
    int inverted;   // the node is currently inverted
    node_t* node;
    double area;      // area of the node's gate (library mode), else 0
    double dual_area; // area of the smallest dual gate (library mode), else 0
};

// One search state. Element (n, g) of the matrix: g reads n directly or
// through buffers and inverters; its user word is the element phase, 0 (g
// takes n), 1 (g takes n's complement) or 2 (both).
struct phase_t {
    sm_matrix_t* matrix;
    std::vector<sm_row_t*> rows; // in the network's node-list order
    std::vector<node_t*> nodes;  // the node of each row and column number
    double cost;
};

// The phase element of a matrix element.
inline int phase_of(sm_element_t* element) { return (int)(long)element->user_word; }
inline phase_node_t* phase_record_of(sm_row_t* row) { return (phase_node_t*)row->user_word; }

// Settles the library mode: a current library, every internal node bound
// to a gate and an inverter class in the library.
void phase_lib_setup(network_t* network);
// 1 in library mode.
int phase_keep_mapped();

phase_t* phase_setup(network_t* network);
void phase_free(phase_t* phase);
phase_t* phase_dup(phase_t* phase);
// a takes b's contents; a's old contents and b itself are released.
void phase_replace(phase_t* a, phase_t* b);

double phase_value(sm_row_t* row);
// The invertible, unmarked row of largest value (the first among equals),
// or null.
sm_row_t* phase_get_best(phase_t* phase);
void phase_invert(phase_t* phase, sm_row_t* row);
double network_cost(phase_t* phase);
void phase_mark(sm_row_t* row);
void phase_unmark_all(phase_t* phase);
// Inverts each invertible row with probability one half.
void phase_random_assign(phase_t* phase);

void phase_quick(network_t* network);
void phase_good(network_t* network);
void phase_random_greedy(network_t* network, int n);

// Implements the assignment on the network.
void phase_record(network_t* network, phase_t* phase);
// The matrix and records on quorout.
void phase_print(phase_t* phase);

// The consistency check: recorded cost and saves against recomputed ones;
// messages on quorerr. 1 when sound.
int phase_consistent(phase_t* phase);
// Set once a consistency check failed; cleared by every phase command. The
// searches stop without recording once it is set.
extern int phase_check_failed;
// Test hook: the next phase_setup adds one to the recorded save of the
// row of the node named `name` (null disarms).
void phase_corrupt_next_save(const char* name);
