// One simulation step of a state transition graph from its current state.
#include "quor.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"

using namespace stg_internal;

void stg_sim(stg_t* stg, const char* vector) {
    vertex_t* current = get_state(stg, STG_CURRENT_STATE);

    /* the first transition of the current state whose cube the vector meets */
    edge_t* taken = nullptr;
    if (current)
        for (lsHandle_t* item = g_get_out_edges(current)->first; item && !taken; item = item->next)
            if (cube_meets(cube_of((edge_t*)item->data), vector ? vector : ""))
                taken = (edge_t*)item->data;
    if (!taken) {
        fprintf(quorerr, "in stg_sim: next state is undeterminable\n");
        return;
    }

    /* print it and move */
    vertex_t* next = g_e_dest(taken);
    fprintf(quorout, "%s %s %s %s\n", cube_of(taken), name_text(current), name_text(next),
            outputs_of(taken));
    g_set_g_slot_static(stg, STG_CURRENT_STATE, next);
}
