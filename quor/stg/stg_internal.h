// Helpers shared by the files of the stg package: the words of the numbered
// slots read and written as what they hold.
#pragma once

#include <cstdint>

#include "st/st.h"
#include "stg/stg.h"

struct clock_rec_t;
struct node_t;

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

/* The label store (stg_labels.cpp). */
// The graph slot after the public ones: the graph's label store, or null.
constexpr int STG_LABEL_STORE = STG_GRAPH_SLOTS;
constexpr int STG_ALL_GRAPH_SLOTS = STG_GRAPH_SLOTS + 1;
struct label_store_t;
// The stored copy of the text: the same pointer for equal texts of one
// store, valid until the store is released (a very long text gets a copy
// of its own instead). Without a store, a text of another store makes that
// store this one too (one more reference), any other text a new store.
char* stored_label(label_store_t** store, const char* text);
// The same in the graph's own store.
char* stored_label(stg_t* stg, const char* text);
// A copy of the text of its own (not shared with equal texts) in the
// graph's store, released with the store; null for null.
char* stored_text(stg_t* stg, const char* text);
// True when the text lies in a chunk of some label store.
bool is_stored_label(const void* text);

// stg_create_state with the name and encoding kept in the graph's label
// store (see stored_text) rather than in allocations of their own: for a
// builder of many states, whose allocations would each take a block freed
// anywhere in a large heap.
vertex_t* create_state_in_store(stg_t* stg, const char* name, const char* encoding);
// One more graph uses the store; null is ignored.
void share_label_store(label_store_t* store);
// One graph less uses the store: the last releases it with every label in
// it. Null is ignored.
void free_label_store(label_store_t* store);

// Releases a clock record with its name; null is ignored.
void free_clock_data(stg_clock_data_t* clock);
// A new record of the clock for the network's current setting.
stg_clock_data_t* clock_data_of(network_t* network, clock_rec_t* clock);
// The first clock of the network, or null.
clock_rec_t* only_clock(network_t* network);

// The command handlers.
int com_stg_extract(network_t** network, int argc, char** argv);
int com_stg_to_network(network_t** network, int argc, char** argv);
int com_stg_state_assign(network_t** network, int argc, char** argv);
int com_stg_state_minimize(network_t** network, int argc, char** argv);
int com_stg_cover(network_t** network, int argc, char** argv);
int com_one_hot(network_t** network, int argc, char** argv);
int com_stg_dump_graph(network_t** network, int argc, char** argv);

/* ------------------------------------------------------------------------ */
/* Outside programs                                                          */
/* ------------------------------------------------------------------------ */

// The two temporary files of one outside-program run (the program's input
// and its standard output), made exclusively and listed while they exist;
// both are removed when the owner goes, on every return path.
struct outside_files_t {
    char* in_name;
    char* out_name;
    outside_files_t();
    ~outside_files_t();
    outside_files_t(const outside_files_t&) = delete;
    outside_files_t& operator=(const outside_files_t&) = delete;
};

// Runs the program named by the first word (looked up along $PATH), with
// the words as its arguments, standard input from `in_name` and standard
// output into `out_name`; 0 after an exit status 0, else -1 (also for a
// program not found or not started).
int run_outside_program(char* const* words, int count, const char* in_name, const char* out_name);
// Rebuilding commands: the new network takes the current one's name and
// replaces it (which is freed with whatever graph it still holds).
void replace_network(network_t** current, network_t* replacement);
// Names, clock and clock connection of a rebuilt network after the graph;
// 0 (with the new network released) when the clock cannot be connected.
int finish_rebuilt_network(network_t* rebuilt, stg_t* stg);

/* ------------------------------------------------------------------------ */
/* State extraction                                                          */
/* ------------------------------------------------------------------------ */

// Recursion depths 0 .. STG_DEPTHS-1; states first reached at the last depth
// are enumerated later from depth 0.
constexpr int STG_DEPTHS = 36;
constexpr int STG_LAST_DEPTH = STG_DEPTHS - 1;
// Three-valued simulation values.
constexpr signed char STG_X = 2;
// Flag bits of one depth: evaluate, the other value has been tried, changed;
// during levelling the depth-0 byte also marks levelled and queued nodes.
constexpr unsigned char STG_EVALUATE = 1;
constexpr unsigned char STG_TRIED = 2;
constexpr unsigned char STG_LEVELLED = 4;
constexpr unsigned char STG_CHANGED = 8;
constexpr unsigned char STG_QUEUED = 16;

// The simulation record of one node of the working copy.
struct stg_node_data_t {
    node_t* node;
    stg_node_data_t* queue_next; // the levelling queue
    stg_node_data_t* wave_next;  // the nodes levelled in the current wave
    // bit i set when fanin i (in `fanins` order) is a positive literal of the
    // gate's cube; 1 for a node without cubes
    int phase_bits;
    signed char values[STG_DEPTHS]; // 0, 1, or STG_X
    unsigned char flags[STG_DEPTHS];
    int level;
    // the fanins' records in evaluation order (ascending level once
    // rearranged), and the records of the fanouts that are no outputs
    int num_fanin;
    stg_node_data_t** fanins;
    int num_fanout;
    stg_node_data_t** fanouts;
};

// The working state of one extraction.
struct stg_extraction_t {
    network_t* copy = nullptr;                 // swept, clock logic removed, single-cube gates
    st_table_t* node_to_ndata_table = nullptr; // node -> stg_node_data_t*
    int nlatch = 0;
    int npi = 0; // real inputs
    int npo = 0; // real outputs
    // the real inputs in input order, then the internal nodes in level order
    array_t* varying_node = nullptr;
    // per latch, in the order of the latch outputs among the inputs: the
    // present-state record, the initial (later the enumerated) value, and
    // the record of the next-state function
    stg_node_data_t** stg_pstate = nullptr;
    int* stg_estate = nullptr;
    stg_node_data_t** stg_nstate = nullptr;
    array_t* real_po = nullptr;   // drivers of the real outputs, in output order
    array_t* pi_data = nullptr;   // records of every input, in input order
    array_t* po_driver = nullptr; // drivers of every output, in output order
    // the gates waiting for evaluation in one simulation, per level 1 ..
    // max_level (room for every gate of the level)
    int max_level = 0;
    stg_node_data_t*** pending = nullptr;
    int* pending_count = nullptr;
    int total_no_of_states = 0;
    int total_no_of_edges = 0;
    // the packed states: the scratch state, the states seen with the next
    // entry of the unfinished list, the head of that list
    unsigned* hashed_state = nullptr;
    st_table_t* slist = nullptr;
    unsigned* unfinish_head = nullptr;
    st_table_t* state_table = nullptr; // state string -> vertex
    // the store of packed states: chunks of 1000 states
    unsigned** stg_hash_space = nullptr;
    int stg_num_chunks = 0;
    int stg_position_in_chunk = 0;
    int stg_sizeof_chunk = 0;
    st_table_t* stg_storelist = nullptr;
    char* instring = nullptr;
    char* outstring = nullptr;
    int* next_values = nullptr; // per depth: the next state being followed
};

// 32 latch values per word; words per packed state of the running extraction.
constexpr int stg_bits_per_long = 32;
extern int stg_longs_per_state;

// The record of a node of the copy, or null; enters a record.
stg_node_data_t* nptr(stg_extraction_t* x, node_t* node);
void setnptr(stg_extraction_t* x, node_t* node, stg_node_data_t* data);

// Levels the copy's nodes in waves from the inputs, fills the records and
// the latch and input arrays; 0 after a loop or a node that cannot be
// levelled (messages on standard error). Then sorts every gate's fanins by
// level.
int level_circuit(stg_extraction_t* x);
void rearrange_gate_inputs(stg_extraction_t* x);
// Releases every record and the table.
void free_node_data(stg_extraction_t* x);

// Event-driven three-valued simulation of one depth.
void stg_sc_sim(stg_extraction_t* x, int depth);
// Backtraces from an undetermined record to a real input and gives it the
// value v; the input's record, or null.
stg_node_data_t* find_pi_assignment(stg_extraction_t* x, int depth, stg_node_data_t* data, int v);
// Every input cube of the present state at this depth, each saved as a
// transition; next states not seen before are enumerated at depth + 1, or
// deferred at the last depth.
void enumerate(stg_extraction_t* x, int depth, const int* present, stg_t* graph);
// Every state of the latches, each with its transitions only.
void ctable_enum(stg_extraction_t* x, stg_t* graph);
// The transition of the complete assignment at this depth.
void save_edge(stg_extraction_t* x, int depth, stg_t* graph);

// The store of packed states.
void stg_init_state_hash(stg_extraction_t* x);
void stg_end_state_hash(stg_extraction_t* x);
unsigned* stg_get_state_hash(stg_extraction_t* x);
// The canonical stored copy of the packed values (one per latch).
unsigned* shashcode(stg_extraction_t* x, const int* values);
void stg_translate_hashed_code(stg_extraction_t* x, const unsigned* packed, int* values);
// Packed states compared from the last word down as unsigned numbers;
// hashed by their first word.
int stg_statecmp(const char* a, const char* b);
int stg_statehash(const char* a, int modulus);

} // namespace stg_internal
