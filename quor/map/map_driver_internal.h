// Internal steps of the mapping driver shared by the whole flow, its partial
// interfaces and the mapping commands, and the named steps of the covering
// and fanout stages the driver calls.
#pragma once

#include "map/map.h"

// Step 1 of the flow: inverter, a two-input base gate and both constants.
// 1, or 0 with the message in the error buffer.
int map_check_library(library_t* library);
// Step 2: every latch of the network has a latch of its kind in the library;
// latches of unknown type take the library's default kind. 1, or 0 with the
// message in the error buffer.
int map_check_latches(network_t* network, library_t* library, const map_options_t& options);
// Steps 5 to 8 of the flow: decomposition (or inverters only), the form
// check, inverter pairs, constants merged and premapping. 1, or 0 with the
// message in the error buffer.
int map_subject_graph(network_t* network, const map_options_t& options);
// Steps 10 to 12: the mapped network built from an annotated one, inverters
// removed and statistics printed as the options ask. Null when building
// fails.
network_t* map_build_and_clean(network_t* network, const map_options_t& options);
// The `map` usage text on quorerr.
void map_print_usage();

/* named steps of later stages */
// The current fanout algorithm array, made on first use.
void* map_fanout_algorithms();
// Delay-oriented covering. 1, or 0 with the message in the error buffer.
int bin_delay_tree_match(network_t* network, library_t* library, map_options_t options);
// Area-recovering delay covering: refused with a message on quorerr; 0.
int bin_delay_area_tree_match(network_t* network, library_t* library, map_options_t options);
// Fanout optimisation of an annotated network. 1, or 0 with the message in
// the error buffer.
int fanout_optimization(network_t* network, map_options_t options);
