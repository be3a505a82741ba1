// Helpers shared by the files of the sim package: the command handlers and
// the source unit named in the package's fatal errors.
#pragma once

#include "sim/sim.h"
#include "stg/stg.h"

struct network_t;

// Source unit named in the package's fatal errors.
constexpr const char sim_interpret_file[] = "sim/interpret";

int com_simulate(network_t** network, int argc, char** argv);
int com_set_state(network_t** network, int argc, char** argv);
int com_print_state(network_t** network, int argc, char** argv);
int com_sim_verify(network_t** network, int argc, char** argv);

// A state's name and encoding as printed: a missing one (or no state) as
// the empty text.
inline const char* sim_state_name(vertex_t* state) {
    const char* name = state ? (const char*)g_get_v_slot_static(state, STG_STATE_NAME) : nullptr;
    return name ? name : "";
}
inline const char* sim_state_encoding(vertex_t* state) {
    const char* code =
        state ? (const char*)g_get_v_slot_static(state, STG_STATE_ENCODING) : nullptr;
    return code ? code : "";
}

// The options of simulate and set_state: -s the graph alone, -i the network
// alone; both count as neither. 1, or 0 at any other option.
int sim_read_part_options(int argc, char** argv, int* graph_only, int* network_only);
