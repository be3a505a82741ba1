// The KISS2 writer: a state transition graph as its header counts, its
// reset state and one line per transition, grouped by the state it leaves.
#include <cstdint>
#include <cstdio>

#include "io/io.h"
#include "quor.h"
#include "stg/stg.h"

namespace {

int count_of(stg_t* stg, int slot) { return (int)(std::intptr_t)g_get_g_slot_static(stg, slot); }

// A state's name; a missing name, or no state, writes as the empty name.
const char* state_name(vertex_t* state) {
    const char* name = state ? (const char*)g_get_v_slot_static(state, STG_STATE_NAME) : nullptr;
    return name ? name : "";
}

} // namespace

int write_kiss(FILE* file, stg_t* stg) {
    if (!stg) {
        fprintf(quorerr, "write_kiss: no stg specified\n");
        return 0;
    }

    /* header */
    fprintf(file, ".i %d\n.o %d\n.p %d\n.s %d\n", count_of(stg, STG_NUM_INPUTS),
            count_of(stg, STG_NUM_OUTPUTS), count_of(stg, STG_NUM_TRANSITIONS),
            count_of(stg, STG_NUM_STATES));
    fprintf(file, ".r %s\n", state_name((vertex_t*)g_get_g_slot_static(stg, STG_START_STATE)));

    /* the transitions of every state in graph order */
    for (lsHandle_t* vertex = g_get_vertices(stg)->first; vertex; vertex = vertex->next) {
        vertex_t* state = (vertex_t*)vertex->data;
        for (lsHandle_t* edge = g_get_out_edges(state)->first; edge; edge = edge->next) {
            edge_t* transition = (edge_t*)edge->data;
            fprintf(file, "%s %s %s %s\n",
                    (const char*)g_get_e_slot_static(transition, STG_INPUT_CUBE), state_name(state),
                    state_name(g_e_dest(transition)),
                    (const char*)g_get_e_slot_static(transition, STG_OUTPUT_STRING));
        }
    }
    return 1;
}
