// Helpers shared inside the astg package: the name indexes that serve the
// finders, generated names, and the fatal stop of internal misuse.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "astg/astg.h"
#include "espresso/espresso.h"
#include "util/util_pool.h"

/* name indexes, kept up to date by creation, naming and deletion */
astg_name_index_t* astg_index_new();
void astg_index_free(astg_name_index_t* index);
// Room for `places` places and `transitions` transitions without regrowing.
void astg_index_reserve(astg_graph_t* graph, int places, int transitions);
// Places by name: every named place, in creation (= list) order.
void astg_index_add_place(astg_graph_t* graph, astg_vertex_t* place);
void astg_index_remove_place(astg_graph_t* graph, astg_vertex_t* place);
astg_vertex_t* astg_index_first_place(astg_graph_t* graph, const char* name);
// Transitions by signal, type and copy number, in creation order.
void astg_index_add_trans(astg_graph_t* graph, astg_vertex_t* trans);
void astg_index_remove_trans(astg_graph_t* graph, astg_vertex_t* trans);
astg_vertex_t* astg_index_first_trans(astg_graph_t* graph, astg_signal_t* signal, int type,
                                      int copy);
// Signals by name.
void astg_index_add_signal(astg_graph_t* graph, astg_signal_t* signal);
void astg_index_remove_signal(astg_graph_t* graph, astg_signal_t* signal);
astg_signal_t* astg_index_signal(astg_graph_t* graph, const char* name);

/* names */
// The name of a transition of a signal name, type and copy number ("a+/2");
// fatal "bad trans type" for a type outside 1 to 5.
std::string astg_make_trans_name(const char* sig_name, int type, int copy);
// The name with every character but letters and digits spelled out.
std::string astg_make_alpha_name(const char* name);
// "guard_<place display name>_<transition alpha name>" of an arc.
std::string astg_guard_name(astg_edge_t* edge);

// A vertex record appended to the graph's list (counted, change count
// raised), of the kind, with a copy of the name.
astg_vertex_t* astg_append_vertex(astg_graph_t* graph, int kind, const char* name, int value);

// Vertex and arc records come from pools, so that a graph's records lie
// together in the order they were made.
extern util_pool_t astg_vertex_pool;
extern util_pool_t astg_edge_pool;

// The rest of the current line (comments as blanks) into the stream's
// token, cut like a token; its first character, -1 when the input ended.
int io_line_text(io_t* stream);

/* commands: the interpreter's handler form */
int com_astg_read(network_t** network, int argc, char** argv);
int com_astg_write(network_t** network, int argc, char** argv);
int com_astg_current(network_t** network, int argc, char** argv);
int com_astg_smc(network_t** network, int argc, char** argv);
int com_astg_mgc(network_t** network, int argc, char** argv);
int com_astg_flow(network_t** network, int argc, char** argv);
int com_astg_marking(network_t** network, int argc, char** argv);
int com_astg_print_sg(network_t** network, int argc, char** argv);
int com_astg_print_stat(network_t** network, int argc, char** argv);
int com_astg_persist(network_t** network, int argc, char** argv);
int com_astg_lockgraph(network_t** network, int argc, char** argv);
int com_astg_cycle(network_t** network, int argc, char** argv);
int com_astg_irred(network_t** network, int argc, char** argv);
int com_astg_contract(network_t** network, int argc, char** argv);
int com_bwd_astg_csc(network_t** network, int argc, char** argv);
int com_stg_scc(network_t** network, int argc, char** argv);
int com_bwd_astg_to_stg(network_t** network, int argc, char** argv);
int com_bwd_astg_stg_scr(network_t** network, int argc, char** argv);
int com_bwd_stg_to_astg(network_t** network, int argc, char** argv);
int com_bwd_astg_to_f(network_t** network, int argc, char** argv);
int com_bwd_astg_write_sg(network_t** network, int argc, char** argv);
// The environment's minimum delay from transition x to transition y: the
// external table's value for their signals and directions, d without a
// record, the smallest of the record's values when either transition
// neither rises nor falls.
double min_del(astg_vertex_t* x, astg_vertex_t* y, st_table_t* external, double d);
// The constraint as print_constr writes it, line end included.
std::string lp_constraint_text(const lp_constraint_t* constraint);
int com_bwd_astg_slow_down(network_t** network, int argc, char** argv);
// Reads the commands' only option, "-v debug_level", into *level; false
// after any other option.
bool bwd_debug_option(int argc, char** argv, int* level);
// Whether the hazard removal times an output: every one but a real primary
// output read straight from a primary input.
bool bwd_timed_output(network_t* network, node_t* output);
// Every primary input at the arrival `others`, the source at 0.0, the
// target at the load 1.0: one change to trace.
void bwd_single_change(network_t* network, node_t* source, node_t* target, double others);
// bwd_min_delay_trace over a depth-first order kept by the caller across
// traces of an unedited network: `*order` is found on the first call (null
// until then) and is the caller's to free.
int bwd_min_delay_trace_in_order(network_t* network, int model, array_t** order);
// The library-model trace of such traces over flat per-node arrays, laid
// out along the depth-first `order`; null when some node does not fit (the
// caller traces the network), and a pin record may raise a delay error.
// A run gives the target's arrival and changes no delay record: while the
// terminal settings stay those of the last run, bwd_flat_trace_write_back
// stores that trace's loads, arrivals, required times and slacks in every
// node's record.
struct bwd_flat_trace_t;
bwd_flat_trace_t* bwd_flat_trace_build(network_t* network, array_t* order);
void bwd_flat_trace_free(bwd_flat_trace_t* flat);
delay_time_t bwd_flat_trace_run(bwd_flat_trace_t* flat, node_t* target);
void bwd_flat_trace_write_back(bwd_flat_trace_t* flat);
// The debug lines of such a trace ("min" or "max"): every node's arrival
// above level 3, the delay from source to target above level 2.
void bwd_trace_report(network_t* network, const char* kind, node_t* source, node_t* target,
                      delay_time_t result);
struct library_t;
// The mapper of the minimum-delay decomposition (map_network; tests put
// their own).
extern network_t* (*min_delay_mapper)(network_t* network, library_t* library, double mode,
                                      int inverter_opt, int internal_fanout);
// "%d:" and the state names of every component, wrapped at 80 columns.
void bwd_print_components(array_t* components);

/* the synthesis from the state graph */
// The graph signals the PLA inputs and outputs stand for, in PLA order
// (strings), while a synthesis runs.
extern array_t* real_pi_names;
extern array_t* real_po_names;
// Literals of a PLA input in a cube: the two parts "may be 0" and "may be 1".
enum { SI_LITERAL_ZERO = 1, SI_LITERAL_ONE = 2, SI_LITERAL_FREE = 3 };
int si_input_literal(const unsigned int* cube_set, int input);
// On quorout: "state %d : (a=0 b=1 )", the enabled changes "[a+ b- ]", and
// a cube by signal names "!a b || x ".
void print_state(astg_graph_t* graph, astg_scode code);
void print_enabled(astg_graph_t* graph, astg_scode code, astg_scode enabled);
void fprint_cube(const unsigned int* cube_set);
// "STATE GRAPH" and every state with its enabled changes, after a flow
// without problems.
void print_state_graph(astg_graph_t* graph);
void si_cmds();
// The debug level of the synthesis, and its switches: redundant cubes and
// expansion (else single-output minimisation), and the reduction of
// glitching cubes.
extern int g_debug;
extern int add_red;
extern int do_reduce;
// A state in which several signals may change at once.
struct multi_change_state {
    astg_scode code;
    astg_scode enabled;
    int n_enabled;
    int sort_index;
};
// More enabled signals first.
int compare_fanouts(const void* a, const void* b);
// 1 when cube c may glitch during s's change and no cube of W holds each
// of its outputs across it.
int possible_glitch(const unsigned int* c, const multi_change_state* s, astg_graph_t* graph,
                    set_family_t* W);
// The on-set F with every glitching cube reduced where a valid literal
// exists (F is released, the result replaces it); D the don't cares.
set_family_t* si_reduce_glitches(astg_graph_t* graph, set_family_t* F, set_family_t* D);
// The hazard-aware two-level logic of a network from _astg_flow, with its
// latches and the graph moved onto it; null without a PLA form.
network_t* astg_min(network_t* network);
int com_astg_syn(network_t** network, int argc, char** argv);

// Shows component k (from 1) of a family as the selection, with its strong
// pieces when it is not strongly connected.
void select_comp(astg_graph_t* graph, array_t* component, const char* word, int k);
// Component callback: "\n %d)" and the piece's vertices from last to first.
int astg_print_component_pieces(array_t* piece, int number, void* data);

// The number of allocations of the SM (sm set) or MG components: the
// product of the choice degrees, in 64 bits (held at 2^62).
long long astg_allocation_bound(astg_graph_t* graph, int sm);

// Takes a signal off the signal list (counts and index too) while its
// transitions may still name it; it is released with the graph.
void astg_detach_sig(astg_graph_t* graph, astg_signal_t* signal);

// Releases the state table with its states and markings; none is left.
void astg_free_state_table(astg_graph_t* graph);

// The hash of a marking under which its state finds it: the code's hash
// plus a hash of every nonzero counter with its index, so that firing can
// keep it up to date one counter at a time.
uint64_t astg_code_hash(astg_scode code);
uint64_t astg_counter_hash(int index, int count);
// The sum of the counter hashes of every nonzero counter (either form).
uint64_t astg_counters_hash(const astg_ba_t* counts);
// 1 when the state holds a marking equal to `marking` (a full counter
// block with `nonzero` nonzero counters) whose hash is `hash`.
int astg_state_has_full_marking(astg_state_t* state, size_t hash, astg_marking_t* marking,
                                int nonzero);
// The copy of a marking that a state keeps: its counters compact when that
// is smaller.
astg_marking_t* astg_stored_marking(astg_marking_t* marking);
// A marking record in one block with its counter array and `words` counter
// words right after it (the array's counts point there; its other fields
// and the record's are the caller's to fill). astg_delete_marking releases
// it as one; its counter array is never released on its own.
astg_marking_t* astg_marking_block(int words);
// A copy of a marking in one block, its counters in the same form.
astg_marking_t* astg_marking_block_copy(astg_marking_t* marking);
// Explores from the working marking as flow_state does, keeping which
// transitions are enabled up to date as tokens move instead of testing
// every transition at every marking; false (nothing done) for graphs or
// settings it does not serve: guards on input arcs, the capacity check, or
// debug levels that trace the exploration.
bool astg_flow_incremental(astg_flow_t* flow, astg_scode code);

// The cube of the code over the non-dummy signals (two parts each, the
// current cube size), with the signals of `free` at both values.
void bwd_code_cube(astg_graph_t* graph, unsigned int* cube, astg_scode code, astg_scode free);
// The title, then one line per cube of the cover, on quorout.
void bwd_print_cover(const char* title, set_family_t* cover);

// The sets that the addition search tries, in its order: by increasing
// number of cheap signals, then of costly ones, then by value, only the
// nonempty subsets of the candidates; true at the first set `try_set`
// accepts.
bool bwd_addition_sets(astg_scode cheap, astg_scode costly,
                       const std::function<bool(astg_scode)>& try_set);

// The number of strong components of the whole graph, and in `connected`
// the number of connected ones, leaving every vertex as
// astg_connected_comp and then astg_strong_comp (both without callback)
// leave it, in fewer walks.
int astg_strong_and_connected(astg_graph_t* graph, int* connected);

// The marks of the graph algorithms in a vertex's walk_flags.
inline bool astg_has_mark(astg_vertex_t* v, int bit) { return (v->walk_flags & bit) != 0; }
inline void astg_set_mark(astg_vertex_t* v, int bit, bool on) {
    if (on)
        v->walk_flags |= bit;
    else
        v->walk_flags &= ~bit;
}

// The unit named by the fatal reports of the graph model.
constexpr const char* astg_core_unit = "astg/astg_core.c";
// The unit named by the fatal reports of markings and the token game.
constexpr const char* astg_flow_unit = "astg/astg_flow.c";
