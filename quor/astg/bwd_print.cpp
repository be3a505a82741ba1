// Debug prints of the transitions of a state transition graph.
#include <cstdio>

#include "astg/astg_internal.h"
#include "graph/graph.h"
#include "quor.h"
#include "stg/stg.h"

namespace {

// An unset slot reads as null; printing it through %s would be undefined, so it becomes an empty
// field.
const char* text_slot(gGeneric word) { return word ? (const char*)word : ""; }

} // namespace

// The field order is that of a KISS state table row: input cube, present state, next state,
// output.
void bwd_pedge(edge_t* transition) {
    fprintf(quorout, "%s %s %s %s\n", text_slot(g_get_e_slot_static(transition, STG_INPUT_CUBE)),
            text_slot(g_get_v_slot_static(g_e_source(transition), STG_STATE_NAME)),
            text_slot(g_get_v_slot_static(g_e_dest(transition), STG_STATE_NAME)),
            text_slot(g_get_e_slot_static(transition, STG_OUTPUT_STRING)));
}

// Incoming transitions come first, so a self-loop, being in both lists, prints twice.
void bwd_pstate(vertex_t* state) {
    for (lsHandle_t* item = g_get_in_edges(state)->first; item; item = item->next)
        bwd_pedge((edge_t*)item->data);
    for (lsHandle_t* item = g_get_out_edges(state)->first; item; item = item->next)
        bwd_pedge((edge_t*)item->data);
}
