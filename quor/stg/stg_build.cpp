// Building a state transition graph: states and transitions, their names and
// encodings, the start and current state, the name arrays, and the lookups
// of a state by name or encoding.
#include <cstring>

#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "util/util.h"

using namespace stg_internal;

namespace {

// The state slot of the graph := state, fatal for a state of another graph.
void set_state_slot(stg_t* stg, int slot, vertex_t* state, const char* message) {
    // A null state skips the ownership test, so passing null clears the slot. A state of another
    // graph is refused because the slot holds a bare vertex pointer.
    if (state && g_vertex_graph(state) != stg)
        fail(stg_file, __LINE__, message);
    g_set_g_slot_static(stg, slot, state);
}

// One graph, cube and output string of its widths; fatal otherwise.
void check_transition(vertex_t* from, vertex_t* to, const char* input, const char* output,
                      const char* inputs_message, const char* outputs_message) {
    stg_t* stg = g_vertex_graph(from);
    if (stg != g_vertex_graph(to))
        fail(stg_file, __LINE__, "Vertices to and from belong to different stgs");
    // The widths come from the graph's slots, so they must be set before the first transition is
    // added. With 3 inputs, "1-0" passes and "10" is fatal; while a count is still 0, only the
    // empty string fits.
    if ((int)strlen(input) != get_int(stg, STG_NUM_INPUTS))
        fail(stg_file, __LINE__, inputs_message);
    if ((int)strlen(output) != get_int(stg, STG_NUM_OUTPUTS))
        fail(stg_file, __LINE__, outputs_message);
}

// The transition with its labels from the graph's store, counted.
edge_t* add_transition(vertex_t* from, vertex_t* to, const char* input, const char* output) {
    stg_t* stg = g_vertex_graph(from);
    edge_t* transition = g_add_edge_static(from, to);
    // The edge points at a label the graph keeps once per text, so other edges may share it. It
    // must not be changed or freed through this edge.
    g_set_e_slot_static(transition, STG_INPUT_CUBE, stored_label(stg, input));
    g_set_e_slot_static(transition, STG_OUTPUT_STRING, stored_label(stg, output));
    // The count is kept by hand. save_edge calls g_add_edge_static directly and tallies its edges
    // in the extraction record instead.
    set_int(stg, STG_NUM_TRANSITIONS, get_int(stg, STG_NUM_TRANSITIONS) + 1);
    return transition;
}

// A new state holding the given texts as its name and code, counted.
vertex_t* add_state(stg_t* stg, char* name, char* encoding) {
    // Both pointers are stored as given, without copying, so the caller must pass either strings
    // the state may own or texts from this graph's store.
    vertex_t* state = g_add_vertex_static(stg);
    g_set_v_slot_static(state, STG_STATE_NAME, name);
    g_set_v_slot_static(state, STG_STATE_ENCODING, encoding);
    set_int(stg, STG_NUM_STATES, get_int(stg, STG_NUM_STATES) + 1);
    return state;
}

} // namespace

vertex_t* stg_create_state(stg_t* stg, const char* name, const char* encoding) {
    return add_state(stg, util_strsav(name), util_strsav(encoding));
}

vertex_t* stg_internal::create_state_in_store(stg_t* stg, const char* name, const char* encoding) {
    return add_state(stg, stored_text(stg, name), stored_text(stg, encoding));
}

edge_t* stg_create_transition(vertex_t* from, vertex_t* to, const char* input, const char* output) {
    check_transition(from, to, input, output,
                     "In stg_create_transition: Invalid number of inputs specified",
                     "In stg_create_transition: Invalid number of outputs specified");

    /* no overlap with a transition to another state */
    for (lsHandle_t* item = g_get_out_edges(from)->first; item; item = item->next) {
        edge_t* existing = (edge_t*)item->data;
        // An existing "1-" to state A and a new "10" to state B both match input 10, so the new
        // one is refused. Overlap with an edge to the same state passes here even if the outputs
        // differ; stg_check reports that case.
        if (g_e_dest(existing) != to && cube_meets(cube_of(existing), input))
            fail(stg_file, __LINE__, "stg_create_transition: Same transition to different states");
    }
    return add_transition(from, to, input, output);
}

edge_t* stg_create_nfa_transition(vertex_t* from, vertex_t* to, const char* input,
                                  const char* output) {
    // Only the graph and width rules apply here, so overlapping cubes may lead to different states
    // until stg_check tests determinism.
    check_transition(from, to, input, output,
                     "In stg_create_nfa_transition: Invalid number of inputs specified",
                     "In stg_create_nfa_transition: Invalid number of outputs specified");
    return add_transition(from, to, input, output);
}

vertex_t* stg_get_state_by_name(stg_t* stg, const char* name) {
    // Null and "" search alike, and both find a state whose name is missing. Names need not be
    // unique; the earliest in the vertex list wins.
    const char* wanted = name ? name : "";
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next)
        if (strcmp(name_text((vertex_t*)item->data), wanted) == 0)
            return (vertex_t*)item->data;
    return nullptr;
}

vertex_t* stg_get_state_by_encoding(stg_t* stg, const char* encoding) {
    // Unlike a null name, a null encoding matches nothing, not even a state that has no code.
    if (!encoding)
        return nullptr;
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next) {
        const char* own = encoding_of((vertex_t*)item->data);
        if (own && strcmp(own, encoding) == 0)
            return (vertex_t*)item->data;
    }
    return nullptr;
}

namespace {

// Releases a state's old name or encoding unless its graph's store holds it.
void release_state_text(char* text) {
    // A stored text may serve several holders, so freeing it here would leave the others with a
    // dangling pointer.
    if (!is_stored_label(text))
        FREE(text);
}

} // namespace

void stg_set_state_name(vertex_t* state, const char* name) {
    char* old = (char*)g_get_v_slot_static(state, STG_STATE_NAME);
    // The copy is made before the old text is released, because the argument may be the state's
    // own current name.
    char* copy = util_strsav(name);
    release_state_text(old);
    g_set_v_slot_static(state, STG_STATE_NAME, copy);
}

void stg_set_state_encoding(vertex_t* state, const char* encoding) {
    char* old = (char*)g_get_v_slot_static(state, STG_STATE_ENCODING);
    // Copying first matters here too: the new code may point into the old one.
    char* copy = util_strsav(encoding);
    release_state_text(old);
    g_set_v_slot_static(state, STG_STATE_ENCODING, copy);
}

void stg_set_start(stg_t* stg, vertex_t* state) {
    set_state_slot(stg, STG_START_STATE, state, "State is not part of the give stg");
}

void stg_set_current(stg_t* stg, vertex_t* state) {
    set_state_slot(stg, STG_CURRENT_STATE, state, "State is not part of the given stg");
}

void stg_reset(stg_t* stg) {
    // Without a start state this clears the current state as well.
    if (stg)
        g_set_g_slot_static(stg, STG_CURRENT_STATE, get_state(stg, STG_START_STATE));
}

void stg_set_names(stg_t* stg, array_t* names, int inputs) {
    // The graph takes over the array itself, and stg_free later releases it with its strings, so
    // the caller must not free it. Its length is not compared with the count here; stg_check warns
    // of a mismatch.
    g_set_g_slot_static(stg, inputs ? STG_INPUT_NAMES : STG_OUTPUT_NAMES, names);
}

array_t* stg_get_names(stg_t* stg, int inputs) {
    return get_names(stg, inputs ? STG_INPUT_NAMES : STG_OUTPUT_NAMES);
}
