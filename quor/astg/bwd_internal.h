// Helpers shared by the files of the conversion between signal transition
// graphs and state transition graphs.
#pragma once

#include <cstdint>
#include <vector>

#include "astg/astg.h"
#include "graph/graph.h"
#include "stg/stg.h"

// Enters a state made after the name cache of its graph was built.
void bwd_cache_new_state(stg_t* stg, vertex_t* state);
// Releases the tables of the previous conversion (with their lists and
// markings) and makes them anew.
void bwd_renew_tables();
// A list of `count` places for the transitions fired along a move, kept in
// global_edge_trans: the record and its places lie in one block of a store
// released with the tables, so it is filled up to `count` and never grown
// or released on its own.
array_t* bwd_new_fired_list(int count);
// Releases a list of global_edge_trans (one of the store stays there until
// the tables are renewed).
void bwd_free_fired_list(array_t* list);
// Notes that the graph was just found strongly connected; the note goes
// when the graph is released, when another graph is noted, and when it is
// taken: true when the noted graph is this one (the graph unchanged since,
// as the caller knows).
void bwd_note_connected(stg_t* stg);
bool bwd_take_connected(stg_t* stg);
// Groups the states of a freshly converted graph into classes, keeps the
// graph as the conversion's unreduced graph and returns the graph of one
// state per class.
stg_t* bwd_class_reduction(stg_t* stg, int pre_minimize);
// A table for the many lookups of a conversion: at most one entry per bin
// on average (short chains; the tables are only walked to release them).
inline st_table_t* bwd_lookup_table(st_compare_t compare, st_hash_t hash) {
    return st_init_table_with_params(compare, hash, 11, 1, 2.0, 0);
}
// Releases a name list of the class table (an array of owned strings).
void bwd_free_name_list(array_t* names);
// Releases a class table (owned names -> name lists) with its lists.
void bwd_release_class_members(st_table_t* members);

// An integer slot of a graph (a count or a width).
inline int bwd_int_slot(stg_t* stg, int slot) {
    return (int)(std::intptr_t)g_get_g_slot_static(stg, slot);
}
inline void bwd_set_int_slot(stg_t* stg, int slot, int value) {
    g_set_g_slot_static(stg, slot, (gGeneric)(std::intptr_t)value);
}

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

// The index of a state in the class record, -1 for a state outside it.
inline int bwd_state_index(bwd_classes_t* record, vertex_t* state) {
    int index = -1;
    st_lookup_int(record->index, (const char*)state, &index);
    return index;
}

// Pieces of the partition test shared with the marking pairs: " name" per
// transition of a pointer table and a newline; the ASTG transitions fired
// along a move (null without a list); whether a move fires a transition of
// the table; the states of a group of merged states (kept state first).
void bwd_print_transitions(st_table_t* transitions);
array_t* bwd_fired_along(edge_t* move, st_table_t* edge_trans);
bool bwd_carries_excluded(edge_t* move, st_table_t* edge_trans, st_table_t* excluded);
std::vector<vertex_t*> bwd_group_states(stg_t* stg, array_t* names);
// Forgets the liveness warnings given for a graph that goes away (a later
// graph at the same address hears them again).
void bwd_forget_warnings(astg_graph_t* astg);
