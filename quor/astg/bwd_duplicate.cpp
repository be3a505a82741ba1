// The test whether a transition about to be made is already there, or
// would make the graph non-deterministic.
#include <cstdio>
#include <cstring>
#include <string>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "quor.h"
#include "stg/stg_internal.h"
#include "util/util.h"

int duplicate(stg_t* stg, vertex_t* from, vertex_t* to, const char* input, const char* output) {
    /* the outgoing transitions with the same cube; the last one that leads
       elsewhere or has another output */
    int same_cube = 0;
    edge_t* other = nullptr;
    for (lsHandle_t* item = g_get_out_edges(from)->first; item; item = item->next) {
        edge_t* transition = (edge_t*)item->data;
        if (strcmp(bwd_cube(transition), input) != 0)
            continue;
        same_cube++;
        if (g_e_dest(transition) != to || strcmp(bwd_output(transition), output) != 0)
            other = transition;
    }
    if (same_cube == 0)
        return 0;
    if (!other || from != to || g_e_dest(other) != g_e_source(other))
        return 1;

    /* a self-loop takes over every output that the new one changes; equal
       labels are one text in the graph's store, so the edited output is
       stored as a label of its own rather than written over the shared one */
    const char* old_outputs = bwd_output(other);
    std::string edited = old_outputs;
    char* outputs = &edited[0];
    int n_outputs = (int)strlen(output);
    int offset = (int)strlen(input) - n_outputs;
    for (int k = 0; k < n_outputs; k++) {
        if (output[k] == outputs[k])
            continue;
        if (offset + k >= 0 && output[k] == input[offset + k])
            continue;
        if (astg_debug_flag > 2)
            fprintf(quorout, "updating %s %s %s %s\n", input, bwd_state_name(from), outputs,
                    output);
        outputs[k] = output[k];
    }
    if (edited != old_outputs) {
        char* label = stg_internal::stored_label(stg, outputs);
        if (!stg_internal::is_stored_label(old_outputs))
            FREE(old_outputs);
        g_set_e_slot_static(other, STG_OUTPUT_STRING, label);
    }
    return 1;
}
