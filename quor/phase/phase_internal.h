// Helpers shared inside the phase package.
#pragma once

#include "map/map.h"
#include "phase/phase.h"

// Registers add_inverter.
void phase_register_add_inverter();
// Registers phase (and its test hook).
void phase_register_phase();

// Library mode: the inverter gate (null without library mode), the
// smallest gate of the dual class of a node's gate (null when none).
lib_gate_t* phase_inv_gate();
lib_gate_t* phase_dual_gate(node_t* node);
// The node implemented inverted with gates: inverters on its fanins, the
// dual gate over them, and the node re-bound to the inverter over that.
void phase_lib_node_invert(network_t* network, node_t* node);

// The save of a row and the cost of the state, computed from scratch.
int phase_compute_save(phase_t* phase, sm_row_t* row);
double phase_compute_cost(phase_t* phase);
// The row record's pos and neg counted over the row's elements.
void phase_count_comp(sm_row_t* row);
// The row numbered like a column, or null.
inline sm_row_t* phase_row_of(phase_t* phase, int number) {
    return number < phase->matrix->rows_size ? phase->matrix->rows[number] : nullptr;
}
// Applies the armed test hook of phase_corrupt_next_save, disarming it.
void phase_apply_save_hook(phase_t* phase);

// The searches on a state, without recording: the descent (inverting the
// best row while its value is positive), the good search (the state ends at
// its result), and random greedy (the best state found, a new one).
void phase_quick_descent(phase_t* phase);
void phase_good_search(phase_t* phase);
phase_t* phase_random_greedy_search(phase_t* phase, int n);
