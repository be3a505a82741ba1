// One input vector through a state transition graph: the transitions of the
// current state that the vector meets are taken, and without one those of
// the wildcard state "ANY" or "*".
#include <cstdint>
#include <cstring>
#include <string>

#include "sim/sim_internal.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

// 1 when every character of the label is '-' or the vector's character.
int label_matches(const char* label, const std::string& vector) {
    for (std::size_t i = 0; label[i]; i++)
        if (label[i] != '-' && (i >= vector.size() || label[i] != vector[i]))
            return 0;
    return 1;
}

// Takes every transition of `from` that the vector meets, in edge order:
// each moves the current state and appends its first `outputs` output
// characters (a shorter label padded with '-'). 1 when one matched.
int take_matching(stg_t* stg, vertex_t* from, const std::string& vector, int outputs,
                  array_t* result, vertex_t** state) {
    int matched = 0;
    for (lsHandle_t* item = g_get_out_edges(from)->first; item; item = item->next) {
        edge_t* transition = (edge_t*)item->data;
        if (!label_matches((const char*)g_get_e_slot_static(transition, STG_INPUT_CUBE), vector))
            continue;
        matched = 1;
        *state = g_e_dest(transition);
        stg_set_current(stg, *state);
        const char* label = (const char*)g_get_e_slot_static(transition, STG_OUTPUT_STRING);
        std::size_t length = label ? strlen(label) : 0;
        for (int i = 0; i < outputs; i++)
            array_store_last(char, result, (std::size_t)i < length ? label[i] : '-');
    }
    return matched;
}

} // namespace

array_t* simulate_stg(stg_t* stg, array_t* values, vertex_t** state) {
    /* the vector as text */
    std::string vector;
    for (int i = 0; i < array_length(values); i++) {
        int value = array_item(int, values, i);
        if (value != 0 && value != 1)
            fail(sim_interpret_file, 118, "simulate_stg: bad value in simulation\n");
        vector += (char)('0' + value);
    }

    /* the current state's transitions, else a wildcard state's */
    int outputs = (int)(std::intptr_t)g_get_g_slot_static(stg, STG_NUM_OUTPUTS);
    array_t* result = array_make(char, outputs);
    *state = nullptr;
    vertex_t* current = (vertex_t*)g_get_g_slot_static(stg, STG_CURRENT_STATE);
    if (current && take_matching(stg, current, vector, outputs, result, state))
        return result;
    vertex_t* wildcard = stg_get_state_by_name(stg, "ANY");
    if (!wildcard)
        wildcard = stg_get_state_by_name(stg, "*");
    if (wildcard)
        take_matching(stg, wildcard, vector, outputs, result, state);
    return result;
}
