// Helpers shared by the files of the conversion between signal transition
// graphs and state transition graphs.
#pragma once

#include "astg/astg.h"
#include "graph/graph.h"
#include "stg/stg.h"

// Enters a state made after the name cache of its graph was built.
void bwd_cache_new_state(stg_t* stg, vertex_t* state);
// Releases a name list of the class table (an array of owned strings).
void bwd_free_name_list(array_t* names);

// The labels of a transition and the name of a state, as text.
inline const char* bwd_cube(edge_t* transition) {
    return (const char*)g_get_e_slot_static(transition, STG_INPUT_CUBE);
}
inline const char* bwd_output(edge_t* transition) {
    return (const char*)g_get_e_slot_static(transition, STG_OUTPUT_STRING);
}
inline const char* bwd_state_name(vertex_t* state) {
    const char* name = (const char*)g_get_v_slot_static(state, STG_STATE_NAME);
    return name ? name : "";
}
