// Helpers of the state transition graph tests: graphs built from tables of
// states and transitions, transitions written straight into the slots (as
// readers do), and the graph read back as text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "command/command.h"
#include "network/network.h"
#include "stg/stg.h"
#include "util/util.h"

namespace stg_test {

struct StateRow {
    const char* name;     // null: a state without a name
    const char* encoding; // null: not encoded
};

struct TransitionRow {
    int from; // positions in the state table
    int to;
    const char* cube;
    const char* outputs;
};

inline int int_slot(stg_t* stg, int slot) {
    return (int)(std::intptr_t)g_get_g_slot_static(stg, slot);
}
inline void set_int_slot(stg_t* stg, int slot, int value) {
    g_set_g_slot_static(stg, slot, (gGeneric)(std::intptr_t)value);
}

inline vertex_t* state_at(stg_t* stg, int position) {
    lsHandle_t* item = g_get_vertices(stg)->first;
    for (int i = 0; i < position; i++)
        item = item->next;
    return (vertex_t*)item->data;
}

// A transition filled in directly, without the checks of
// stg_create_transition.
inline edge_t* add_raw_transition(vertex_t* from, vertex_t* to, const char* cube,
                                  const char* outputs) {
    edge_t* transition = g_add_edge_static(from, to);
    g_set_e_slot_static(transition, STG_INPUT_CUBE, util_strsav(cube));
    g_set_e_slot_static(transition, STG_OUTPUT_STRING, util_strsav(outputs));
    stg_t* stg = g_vertex_graph(from);
    set_int_slot(stg, STG_NUM_TRANSITIONS, int_slot(stg, STG_NUM_TRANSITIONS) + 1);
    return transition;
}

// A graph with the given widths, states and transitions (through
// stg_create_transition, or straight into the slots when `raw`), starting
// and standing in its first state when it has one.
inline stg_t* machine(int inputs, int outputs, const std::vector<StateRow>& states,
                      const std::vector<TransitionRow>& transitions, bool raw = false) {
    stg_t* stg = stg_alloc();
    set_int_slot(stg, STG_NUM_INPUTS, inputs);
    set_int_slot(stg, STG_NUM_OUTPUTS, outputs);
    std::vector<vertex_t*> vertices;
    for (const StateRow& row : states)
        vertices.push_back(stg_create_state(stg, row.name, row.encoding));
    for (const TransitionRow& row : transitions) {
        if (raw)
            add_raw_transition(vertices[row.from], vertices[row.to], row.cube, row.outputs);
        else
            stg_create_transition(vertices[row.from], vertices[row.to], row.cube, row.outputs);
    }
    if (!vertices.empty()) {
        stg_set_start(stg, vertices[0]);
        stg_set_current(stg, vertices[0]);
    }
    return stg;
}

inline std::string text_or_none(const void* text) { return text ? (const char*)text : "(none)"; }

// "name/encoding" of every state, blank separated.
inline std::string states_text(stg_t* stg) {
    std::string text;
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next) {
        vertex_t* state = (vertex_t*)item->data;
        text += (text.empty() ? "" : " ") +
                text_or_none(g_get_v_slot_static(state, STG_STATE_NAME)) + "/" +
                text_or_none(g_get_v_slot_static(state, STG_STATE_ENCODING));
    }
    return text;
}

// "from-cube/outputs->to" of every transition in edge order, blank separated.
inline std::string transitions_text(stg_t* stg) {
    std::string text;
    for (lsHandle_t* item = g_get_edges(stg)->first; item; item = item->next) {
        edge_t* edge = (edge_t*)item->data;
        text += (text.empty() ? "" : " ") +
                text_or_none(g_get_v_slot_static(g_e_source(edge), STG_STATE_NAME)) + "-" +
                text_or_none(g_get_e_slot_static(edge, STG_INPUT_CUBE)) + "/" +
                text_or_none(g_get_e_slot_static(edge, STG_OUTPUT_STRING)) + "->" +
                text_or_none(g_get_v_slot_static(g_e_dest(edge), STG_STATE_NAME));
    }
    return text;
}

// The strings of a name array, blank separated; "(none)" without an array.
inline std::string names_text(array_t* names) {
    if (!names)
        return "(none)";
    std::string text;
    for (int i = 0; i < array_length(names); i++)
        text += (i ? " " : "") + std::string(array_item(char*, names, i));
    return text;
}

// A new array of copies of the names.
inline array_t* name_array(const std::vector<const char*>& names) {
    array_t* array = array_make(char*, (int)names.size());
    for (const char* name : names)
        array_store_last(char*, array, util_strsav(name));
    return array;
}

// "name cycle rise-nominal fall-nominal rise-min fall-min rise-max fall-max"
// of the clock record, "(none)" without one.
inline std::string clock_text(stg_t* stg) {
    auto* clock = (stg_clock_data_t*)g_get_g_slot_static(stg, STG_CLOCK_DATA);
    if (!clock)
        return "(none)";
    char text[200];
    snprintf(text, sizeof text, "%s %g %g %g %g %g %g %g", clock->name, clock->cycle_time,
             clock->rise_nominal, clock->fall_nominal, clock->rise_min, clock->fall_min,
             clock->rise_max, clock->fall_max);
    return text;
}

// Runs the command lines, one at a time, on a new network (released after
// the standard output is flushed); the status of the last line.
inline int run_lines(const std::vector<std::string>& lines) {
    network_t* network = network_alloc();
    int status = 0;
    for (const std::string& line : lines)
        status = com_execute(&network, line.c_str());
    fflush(stdout);
    network_free(network);
    return status;
}

} // namespace stg_test
