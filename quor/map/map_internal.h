// Package-internal state and helpers of the map package: the current
// library and the registered gate types, the terminal settings of the
// current mapping run, and the texts of the gate type codes.
#pragma once

#include "map/map.h"

/* ------------------------------------------------------------------------ */
/* Library state                                                             */
/* ------------------------------------------------------------------------ */

// The current library, null before any library was read.
extern library_t* lib_current_library;
// Model name (a new copy) to gate type (a new int), for every model the
// loader reads; created by init_map, released by end_map.
extern st_table_t* network_type_table;
// Cache of the library's default inverter; cleared by every load.
extern lib_gate_t* default_inverter;
// Cache of the patterns of a class (class to array of patterns); released
// by every load.
extern st_table_t* lib_prim_table;

// "ah", "al", "re", "fe", "comb", "as"; "unknown" for any other code.
const char* lib_gate_type_short_text(int type);
// " [type=ACTIVE_HIGH]\n" ... " [type=ASYNCH]\n"; " [type=UNKNOWN]\n" for
// any other code.
const char* lib_gate_type_dump_text(int type);

/* ------------------------------------------------------------------------ */
/* Terminal settings of the current mapping run                              */
/* ------------------------------------------------------------------------ */

struct pipo_settings_t {
    lib_gate_t* default_inverter;
    delay_time_t pi_arrival;
    delay_time_t pi_drive;
    double po_load;
    double pi_load_limit;
    delay_time_t po_required;
    int po_required_missing; // the network gives no default required time
    double fanout_loads[20]; // estimated extra load of fanout counts 0 to 19
};

// All zero.
extern const pipo_settings_t DEFAULT_PIPO_SETTINGS;

// Prepared at the start of every run; they stay after it.
extern network_t* map_current_network;
extern pipo_settings_t pipo_settings;
namespace pipo {
// The run's options.
extern map_options_t global;
} // namespace pipo

/* ------------------------------------------------------------------------ */
/* Command handlers                                                          */
/* ------------------------------------------------------------------------ */

int com_replace(network_t** network, int argc, char** argv);
int com_reduce_depth(network_t** network, int argc, char** argv);
