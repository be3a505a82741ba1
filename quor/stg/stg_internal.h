// Helpers shared by the files of the stg package: the words of the numbered
// slots read and written as what they hold.
#pragma once

#include <cstdint>

#include "stg/stg.h"

namespace stg_internal {

// Source unit named in the package's fatal errors.
constexpr const char stg_file[] = "stg/stg.c";

inline int get_int(stg_t* stg, int slot) {
    return (int)(std::intptr_t)g_get_g_slot_static(stg, slot);
}
inline void set_int(stg_t* stg, int slot, int value) {
    g_set_g_slot_static(stg, slot, (gGeneric)(std::intptr_t)value);
}

inline vertex_t* get_state(stg_t* stg, int slot) {
    return (vertex_t*)g_get_g_slot_static(stg, slot);
}
inline array_t* get_names(stg_t* stg, int slot) { return (array_t*)g_get_g_slot_static(stg, slot); }
inline stg_clock_data_t* get_clock(stg_t* stg) {
    return (stg_clock_data_t*)g_get_g_slot_static(stg, STG_CLOCK_DATA);
}

// A state's name as text: the empty name when it has none, and for no state.
inline const char* name_text(vertex_t* state) {
    const char* name = state ? (const char*)g_get_v_slot_static(state, STG_STATE_NAME) : nullptr;
    return name ? name : "";
}
inline const char* encoding_of(vertex_t* state) {
    return (const char*)g_get_v_slot_static(state, STG_STATE_ENCODING);
}
inline const char* cube_of(edge_t* transition) {
    return (const char*)g_get_e_slot_static(transition, STG_INPUT_CUBE);
}
inline const char* outputs_of(edge_t* transition) {
    return (const char*)g_get_e_slot_static(transition, STG_OUTPUT_STRING);
}

// 1 when at every position of `pattern` the pattern has '-', or `other`
// has the same character or '-'; an `other` that ends early meets only '-'.
inline int cube_meets(const char* pattern, const char* other) {
    int other_ended = 0;
    for (int i = 0; pattern[i]; i++) {
        other_ended = other_ended || !other[i];
        char c = other_ended ? '\0' : other[i];
        if (pattern[i] != '-' && c != pattern[i] && c != '-')
            return 0;
    }
    return 1;
}

// Releases a clock record with its name; null is ignored.
void free_clock_data(stg_clock_data_t* clock);

} // namespace stg_internal
