// What the files of the BDD interface share: the record kept in a
// manager's client hook word, edges and handles, and the fatal stops.
#pragma once

#include <cstdint>
#include <vector>

#include "cuPort/cuPort.h"
#include "st/st.h"

// Grouping states of a variable for lazy reordering.
enum bdd_grouping_t { GROUP_NONE, GROUP_SOFT, GROUP_HARD, GROUP_UNGROUP };
// Variable types.
enum bdd_var_type_t { VAR_PRIMARY_INPUT, VAR_PRESENT_STATE, VAR_NEXT_STATE };

// A variable's attributes; all zero until set.
struct bdd_var_attributes_t {
    int type;
    int pair_index;
    int grouping;
    int bound;
};

struct bdd_block_t {
    int low; // the first variable index
    long size;
};

// Settings recorded by bdd_set_parameters that the engine has no use for.
struct bdd_stored_settings_t {
    long max_cache_hard;
    long min_hit;
    long loose_up_to;
    long sift_max_var;
    long sift_max_swap;
    double max_growth;
    int zdd_reordering;
    int zdd_method;
    int zdd_realignment;
    int count_dead;
    long group_check;
    long recombination;
    long symmetry_violation;
    long arc_violation;
    long population_size;
    long crossovers;
};

// The record behind a manager's client hook word. The client's hook words
// come first, so the record is also the bdd_external_hooks_t.
struct bdd_port_t {
    bdd_external_hooks_t hooks;
    int reordered; // the retry flag of variable creation
    /* reordering, recorded only */
    int reordering_enabled;
    int reordering_method; // the engine's method number, 4 (sifting) at start
    int reordering_reports;
    int realignment; // of BDDs to ZDDs; that of ZDDs is in the settings
    unsigned int next_reordering;
    bdd_stored_settings_t settings;
    /* hooks by type */
    array_t* hook_lists[4]; // of bdd_hook_fn_t
    /* per variable, by index */
    array_t* attributes;    // of bdd_var_attributes_t, grown as set
    array_t* blocks;        // of bdd_block_t*
    st_table_t* next_links; // node word -> node word
    /* handles */
    long live_handles;                     // made and not yet freed
    void (*end_with_last_handle)(bdd_manager_t*); // run when they reach 0
};

bdd_port_t* bdd_port(bdd_manager_t* mgr);

/* edges, nodes and handles */
inline dd_edge_t bdd_edge(const bdd_t* f) { return (dd_edge_t)(uintptr_t)f->node; }
inline dd_edge_t bdd_node_edge(const bdd_node_t* node) { return (dd_edge_t)(uintptr_t)node; }
inline bdd_node_t* bdd_edge_node(dd_edge_t edge) { return (bdd_node_t*)(uintptr_t)edge; }
// f as it is (phase nonzero) or its complement (phase 0).
inline dd_edge_t bdd_phased(const bdd_t* f, int phase) {
    return phase ? bdd_edge(f) : dd_not(bdd_edge(f));
}
// A new handle taking over the reference of an edge the engine handed out;
// NULL for no edge.
bdd_t* bdd_handle(bdd_manager_t* mgr, dd_edge_t owned);

/* arrays of handles */
inline bdd_t* bdd_element(array_t* array, int i) { return array_item(bdd_t*, array, i); }
// The conjunction of the elements in array order, from 1; owned.
dd_edge_t bdd_conjoin_array(bdd_manager_t* mgr, array_t* vars);
// The top variable indices of the elements.
std::vector<int> bdd_indices_of(array_t* vars);
// The variable indices of an array of variable nodes.
std::vector<int> bdd_indices_of_nodes(bdd_manager_t* mgr, bdd_node_t** vars, int n);
// The edges of an array of nodes.
std::vector<dd_edge_t> bdd_edges_of_nodes(bdd_node_t** nodes, int n);
// f narrowed by each element in order with an engine operation.
bdd_t* bdd_successively(bdd_t* f, array_t* array,
                        dd_edge_t (*op)(dd_manager_t*, dd_edge_t, dd_edge_t));
// A new array of handles on owned edges; NULL (the edges released) when
// one of them is no edge.
array_t* bdd_handle_array(bdd_manager_t* mgr, const std::vector<dd_edge_t>& owned);

/* fatal stops of the interface */
[[noreturn]] void bdd_port_fail(int line, const char* message);
[[noreturn]] void bdd_iter_fail(int line, const char* message);
