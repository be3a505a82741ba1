// Helpers shared inside the speed package.
#pragma once

#include <vector>

#include "network/network.h"
#include "node/node.h"
#include "speed/speed.h"

/* ------------------------------------------------------------------------ */
/* Selection of local transformations                                        */
/* ------------------------------------------------------------------------ */

// The selection of local transformations: with argc 0 the current one (made
// on the first call), otherwise only the named ones active.
array_t* sp_get_local_trans(int argc, char** names);
// Frees the selection and clears the pointer; null is ignored.
void sp_free_local_trans(array_t** selection);

/* ------------------------------------------------------------------------ */
/* Arrival times                                                             */
/* ------------------------------------------------------------------------ */

// "Setting negative arrival time ..." followed by the node.
void speed_print_negative_arrival(node_t* node, delay_time_t arrival);
// The arrival of a node from its fanins' arrivals (in fanin order) by the
// phase of each fanin; a constant arrives at (0, 0). `warning` is printed
// under debugging for a negative pin delay.
delay_time_t speed_combine_fanin_arrivals(node_t* node, const std::vector<delay_time_t>& arrivals,
                                          speed_options_t* options, const char* warning,
                                          int report_unknown_phase);

/* ------------------------------------------------------------------------ */
/* Library gates                                                             */
/* ------------------------------------------------------------------------ */

// The smallest-area gate of the library's class of the one-output function
// written as equations; null without a library or such a class.
lib_gate_t* speed_smallest_gate(library_t* library, const char* equations);

/* ------------------------------------------------------------------------ */
/* Timing-driven decomposition                                               */
/* ------------------------------------------------------------------------ */

// Under debugging, the node and the arrivals of its fanins.
void speed_print_decomp_header(node_t* node, speed_options_t* options);
// The arrival below which an input of the node counts as early in decomposition
// attempt `attempt`; 10000 when the inputs arrive within 0.001 of each other.
double speed_criticality_limit(node_t* node, speed_options_t* options, int attempt);
// The fallback of both divisor searches: AND-OR decomposition, then (without
// explicit inverters) a node left with one fanin is collapsed away.
void speed_and_or_fallback(network_t* network, node_t* node, speed_options_t* options,
                           const char* file, int line, const char* message);
