// Internal interface of the ITE mapping: if-then-else DAGs and the node
// records holding them, their covering with basic blocks, the construction
// from a cover, the mapping driver, the package's settings and commands.
#pragma once

#include <cstdio>
#include <functional>

#include "network/network.h"
#include "pld/act_internal.h"
#include "sparse/sparse.h"
#include "st/st.h"

/* ------------------------------------------------------------------------ */
/* Vertices and node records                                                 */
/* ------------------------------------------------------------------------ */

// Values of a vertex.
constexpr int ITE_ZERO = 0;
constexpr int ITE_ONE = 1;
constexpr int ITE_LITERAL = 2;
constexpr int ITE_VERTEX = 3;

// The list cell every vertex carries (never filled).
struct ite_list_cell_t {
    char* item;
    ite_list_cell_t* next;
};

// A vertex: if IF then THEN else ELSE; constants and literals have no
// children. Sub-DAGs may be shared.
struct ite_vertex_t {
    ite_vertex_t* if_child;
    ite_vertex_t* then_child;
    ite_vertex_t* else_child;
    ite_list_cell_t* fanout_list;
    int index;    // a literal's column in the cover matrix
    int value;    // ITE_ZERO, ITE_ONE, ITE_LITERAL or ITE_VERTEX
    int id;       // shown by the covering trace
    int mark;     // walk mark; the print number while printed
    int printed;  // 1 once printed in the current print
    int size;     // literal count of the sub-DAG
    node_t* node; // the node implementing the vertex
    node_t* fanin; // a literal's variable
    char* name;    // a literal's variable name (not owned)
    int multiple_fo; // parents beyond the first
    int cost;        // blocks of the tree rooted here
    double arrival_time;
    int pattern_num; // block pattern, -1 none
    int mapped;      // cost and pattern valid
    int phase;       // a literal's phase: 1 positive, 0 complemented
};

// A node's ITE mapping; it owns its ITE, ACT, match and block network.
struct ite_cost_t {
    node_t* node;
    int cost;
    double arrival_time;
    ite_vertex_t* ite;
    act_vertex_t* act;
    act_match_t* match;
    network_t* network;
};

// The node's record, made on first use with every field zero.
ite_cost_t* ite_record_of(node_t* node);

// Constants of the DAG under construction (keys 0 and 1), the current
// constant pair, the root of the tree being costed.
extern st_table_t* ite_end_table;
extern ite_vertex_t* ite_0;
extern ite_vertex_t* ite_1;
extern ite_vertex_t* PRESENT_ITE;

inline bool ite_is_constant(const ite_vertex_t* v) {
    return v->value == ITE_ZERO || v->value == ITE_ONE;
}
// Whether a vertex is a key of a table of vertices.
inline bool ite_in_table(st_table_t* table, ite_vertex_t* v) {
    char* value;
    return st_lookup(table, (char*)v, &value);
}

ite_vertex_t* ite_alloc();
// A new constant vertex of the value ITE_ZERO or ITE_ONE.
ite_vertex_t* ite_new_constant(int value);
// Opens a construction: two new constants, kept in ite_end_table.
void ite_open_constants(ite_vertex_t** zero, ite_vertex_t** one);
// Ends it: the table goes, and the constants the DAG under `root` does not
// use are freed.
void ite_close_constants(ite_vertex_t* root, ite_vertex_t* zero, ite_vertex_t* one);
ite_vertex_t* ite_literal(int index, char* name, node_t* fanin);
ite_vertex_t* ite_new_literal(node_t* fanin);
ite_vertex_t* my_shannon_ite(ite_vertex_t* i, ite_vertex_t* t, ite_vertex_t* e);
ite_vertex_t* ite_buffer(node_t* n);
ite_vertex_t* ite_inv(node_t* n);
ite_vertex_t* ite_get_vertex(node_t* n);
ite_vertex_t* ite_new_OR(ite_vertex_t* a, ite_vertex_t* b);
ite_vertex_t* ite_new_OR_with_inv(ite_vertex_t* a, ite_vertex_t* b);
int ite_is_buffer(ite_vertex_t* v);
int ite_is_inv(ite_vertex_t* v);
int act_vertex_ite_complemented(ite_vertex_t* v);

void my_traverse_ite(ite_vertex_t* v, st_table_t* table);
st_table_t* ite_my_traverse_ite(ite_vertex_t* root);
node_t* ite_get_node_literal_of_vertex(ite_vertex_t* v);

void ite_my_free_vertex(ite_vertex_t* v);
void ite_my_free(ite_vertex_t* root);
ite_cost_t* act_free_ite_node(node_t* node);
void act_free_ite_network(network_t* network);
void ite_free_cost_struct(ite_cost_t* record);

void act_ite_cost_struct_replace(node_t* node, node_t* other, int partial_matching);
// Calls `visit` on every literal vertex of the DAG, each once.
void ite_foreach_literal(ite_vertex_t* root, const std::function<void(ite_vertex_t*)>& visit);
void act_ite_remap_put_node_names_in_ite(ite_vertex_t* root, st_table_t* table,
                                         network_t* network);
void act_ite_remap_update_ite_fields(st_table_t* table, network_t* network, node_t* node);

// Prints a DAG on standard output, every vertex once, then clears the
// numbers.
void ite_print_dag(ite_vertex_t* root);
void ite_print_out(ite_vertex_t* root);
void ite_assgn_num(ite_vertex_t* v, int* counter, int* count);
void ite_print(ite_vertex_t* v, int* count);
void ite_clear_dag(ite_vertex_t* v);

// The node daemons: a record per node, released with its contents.
void act_ite_alloc(node_t* node, node_t* unused);
void act_ite_free(node_t* node, node_t* unused);

/* ------------------------------------------------------------------------ */
/* Covering with basic blocks                                                */
/* ------------------------------------------------------------------------ */

void act_initialize_ite_area(ite_vertex_t* v, array_t* roots);
int act_map_ite(ite_vertex_t* v);
// The block count of the node's ITE.
// Covers each tree of an ITE, the last root listed first; the blocks used.
int act_ite_map_trees(array_t* roots);
int act_ite_make_tree_and_map(node_t* node);
// Covers the node's ITE and keeps the blocks, the node and the ITE's arrival
// time in its record; the blocks.
int act_ite_map_and_record(node_t* node);

/* ------------------------------------------------------------------------ */
/* Construction from the cover                                               */
/* ------------------------------------------------------------------------ */

int make_ite(node_t* node);
ite_vertex_t* urp_F(sm_matrix_t* F, node_t* node);
void ite_split_F(sm_matrix_t* F, int col, sm_matrix_t** Fdc, sm_matrix_t** F1, sm_matrix_t** F0);
sm_matrix_t* act_sm_complement_special_case(sm_matrix_t* F, int count, int c1, int c2);
ite_vertex_t* unate_ite(sm_matrix_t* F, node_t* node);
ite_vertex_t* ite_for_cube_F(sm_matrix_t* F, node_t* node);
ite_vertex_t* ite_check_for_single_literal_cubes(sm_matrix_t* F, network_t* network);
ite_vertex_t* my_ite_and(sm_element_t* element, ite_vertex_t* G, char* name, node_t* fanin);
ite_vertex_t* my_or_ite_F(array_t* ites, sm_row_t* cover, array_t* subs, network_t* network);
ite_vertex_t* ite_OR_itevec(array_t* ites);
int act_mux_inputs_special_case(sm_matrix_t* F, int* c1, int* c2);
node_t* act_make_node_from_row(sm_row_t* row, sm_matrix_t* F, network_t* network);
st_table_t* act_make_name_to_element_table(sm_row_t* row, sm_matrix_t* F);
node_t* act_make_node_from_matrix(sm_matrix_t* F, network_t* network);

/* ------------------------------------------------------------------------ */
/* The mapping driver                                                        */
/* ------------------------------------------------------------------------ */

void act_ite_map_network_with_iter(network_t* network, act_map_options_t* options);
int act_ite_map_network(network_t* network, act_map_options_t* options);
int act_ite_map_node(node_t* node, act_map_options_t* options);
int act_bdd_make_tree_and_map(node_t* node);
int network_num_nonzero_cost_nodes(network_t* network);
void act_ite_preprocess(network_t* network, act_map_options_t* options);
node_t** act_ite_order_fanins(node_t* node);
// One node by the option record's mapping method; an unknown method ends
// the process (status 1).
int act_ite_map_node_by_method(node_t* node, act_map_options_t* options);
// Methods 2 and 3: the node as a network of its own, mapped with one
// improvement iteration and broken into blocks kept in its record.
int act_ite_map_node_with_iter_imp(node_t* node, act_map_options_t* options);

/* ------------------------------------------------------------------------ */
/* Improvement                                                               */
/* ------------------------------------------------------------------------ */

// The improvement iterations, then the last gasp, then the report.
int act_ite_iterative_improvement(network_t* network, act_map_options_t* options);
// The sum of the record costs of the internal nodes.
int ite_print_network(network_t* network, int iteration);
int ite_improve_network(network_t* network, act_map_options_t* options);
// Remaps one node through a decomposed copy (mode 0 last gasp, 1 the
// iterations); kept only when it saves a block; the gain.
int act_ite_node_remap(network_t* network, node_t* node, int mode, act_map_options_t* options);
// Replaces the node's ITE by its factored form's when that saves a block;
// the gain.
int act_ite_map_factored_form(node_t* node, act_map_options_t* options);
// Installs the other representation (an ACT for heuristics 0 and 1, an ITE
// for 2) when it is not worse (an ITE: strictly better); 1 when it did.
int act_ite_use_alternate_rep(node_t* node, act_map_options_t* options);
// Moves part's block network (of `small`) to `node`, its inputs renamed
// after the images of small's inner nodes in the table.
int act_ite_network_update_pi(node_t* node, node_t* part, st_table_t* table, network_t* small);
network_t* act_ite_network_remap(network_t* network, act_map_options_t* options);
int act_last_gasp(network_t* network, act_map_options_t* options);

/* ------------------------------------------------------------------------ */
/* Partial collapse                                                          */
/* ------------------------------------------------------------------------ */

// The total gain of the greedy partial collapse (0 when collapse_fanin is 0).
int act_ite_partial_collapse(network_t* network, act_map_options_t* options);
// Scores and stores the node's score; -1 (nothing stored) for a node that
// is not internal.
int act_ite_partial_collapse_assign_score_node(node_t* node, st_table_t* scores,
                                               act_map_options_t* options);
void act_ite_partial_collapse_assign_score_network(network_t* network, st_table_t* scores,
                                                   act_map_options_t* options);
// Collapses the node into all its fanouts or none; 1 when it did.
int act_ite_partial_collapse_node(network_t* network, node_t* node, act_map_options_t* options,
                                  int* gain, st_table_t* scores);
// Collapses the node into the fanouts that gain (into all when the node's
// blocks pay for the others); the gain.
int act_ite_partial_collapse_node_new(network_t* network, node_t* node,
                                      act_map_options_t* options, int* gain,
                                      st_table_t* scores);
void act_ite_partial_collapse_put_node_names_in_ite(ite_vertex_t* root, network_t* network);
void act_ite_partial_collapse_update_ite_fields(network_t* network, node_t* node,
                                                ite_cost_t* record);

/* ------------------------------------------------------------------------ */
/* Settings and commands                                                     */
/* ------------------------------------------------------------------------ */

// Settings of the ITE commands, reset by each of them before its options
// are read: trace level, statistics, the cost weights of the splitting
// variable choice, factored forms for unate nodes, and the unate-select
// choice of ite_map.
extern int ACT_ITE_DEBUG;
extern int ACT_ITE_STATISTICS;
extern int ACT_ITE_ALPHA;
extern int ACT_ITE_GAMMA;
extern int USE_FAC_WHEN_UNATE;
extern int UNATE_SELECT;

// A new option record with the defaults of the ITE commands.
act_map_options_t* act_ite_default_options();
int com_act_ite_map(network_t** network, int argc, char** argv);
int com_act_bool_map_network(network_t** network, int argc, char** argv);

/* ------------------------------------------------------------------------ */
/* The construction shaped for the block                                     */
/* ------------------------------------------------------------------------ */

// The node's ITE over a fresh pair of constants (a constant node: one new
// constant vertex).
void act_ite_intermediate_new_make_ite(node_t* node, act_map_options_t* options);
// The node's record ITE built with the current constants.
int act_ite_new_make_ite(node_t* node, act_map_options_t* options);
ite_vertex_t* ite_convert_match_to_ite(node_t* node, act_match_t* m);
ite_vertex_t* ite_for_muxnode(node_t* sel, node_t* in0, node_t* in1);
ite_vertex_t* ite_new_ite_for_cubenode(node_t* node);
ite_vertex_t* ite_new_ite_for_single_literal_cubes(node_t* node);
ite_vertex_t* ite_create_ite_for_orthogonal_cubes(node_t* node);
// Whether a cube's chain leaves a multiplexer input free.
int ite_find_mux_remaining(int pos, int neg, int flag);
// Joins the chains by OR; the last element of `full` is the result.
void ite_interleave_muxfree_and_full(array_t* muxfree, array_t* full, int m, int f);
ite_vertex_t* ite_new_ite_for_unate_cover(node_t* node, act_map_options_t* options);
ite_vertex_t* ite_new_ite_and(ite_vertex_t* G, node_t* x, int phase);
ite_vertex_t* ite_new_ite_or(ite_vertex_t* G, node_t* x, int phase);
int pld_find_pos_neg_litcount_in_cube(node_t* node, int* pos, int* neg);
int act_ite_new_map_node(node_t* node, act_map_options_t* options);

/* ------------------------------------------------------------------------ */
/* The splitting variable                                                    */
/* ------------------------------------------------------------------------ */

node_t* node_most_binate_variable(node_t* node);
// Null after building a factored-form ITE into *ite_out (unate covers).
node_t* node_most_binate_variable_new(node_t* node, act_map_options_t* options,
                                      ite_vertex_t** ite_out);
int ite_assign_var_weight(node_t* node, node_t* x, int j, int* counts);
int ite_assign_var_cost(node_t* node, node_t* x, act_map_options_t* options, int bound);
// The fanin whose trial split costs least (the option fields restored).
node_t* ite_minimum_cost_variable(node_t* node, act_map_options_t* options);
node_t* ite_get_minimum_cost_variable(node_t* node, act_map_options_t* options);
int node_num_binate_variables(node_t* node);
int node_compute_binateness(node_t* node);
int node_is_unate(node_t* node);

/* ------------------------------------------------------------------------ */
/* ITEs over several nodes                                                   */
/* ------------------------------------------------------------------------ */

int act_ite_mroot_modify_fields_node(node_t* node);
void act_ite_mroot_modify_fields_ite(ite_vertex_t* v, st_table_t* keep, st_table_t* dropped);
void act_ite_mroot_modify_part(ite_vertex_t* parent, ite_vertex_t* c, char which,
                               st_table_t* keep, st_table_t* dropped);
// The ITE of the node's factored form over its own fanins, or null when
// factoring saves no literal.
ite_vertex_t* act_ite_create_from_factored_form(node_t* node, act_map_options_t* options);
int act_ite_correct_PIs(ite_vertex_t* root, node_t* node);
void act_ite_get_value_2_vertices(ite_vertex_t* v, array_t* literals, st_table_t* seen);
// The multi-rooted mapping of a network: linked ITEs covered at once, the
// total printed; the network is not changed.
void act_ite_create_and_map_mroot_network(network_t* network, act_map_options_t* options);
void act_ite_create_mroot_ite_network(network_t* network, act_map_options_t* options);
int act_ite_create_mroot_ite_node(node_t* node, act_map_options_t* options);
int act_ite_mroot_make_tree_and_map(network_t* network);
void act_ite_mroot_initialize_ite_area_network(array_t* roots);
void act_ite_mroot_initialize_area_ite(ite_vertex_t* v, array_t* roots, st_table_t* seen);
void ite_mroot_traverse_ite(ite_vertex_t* v, st_table_t* table);
void act_ite_mroot_traverse_and_free(network_t* network);
int com_act_ite_create_and_map_mroot_network(network_t** network, int argc, char** argv);

/* ------------------------------------------------------------------------ */
/* Breaking into basic blocks                                                */
/* ------------------------------------------------------------------------ */

// Replaces every mapped node costing more than one block by its blocks.
void act_ite_break_network(network_t* network, act_map_options_t* options);
int act_ite_break_node(node_t* node, act_map_options_t* options);
node_t* act_ite_get_function(network_t* network, node_t* node, ite_vertex_t* v);
node_t* act_new_act_get_function(network_t* network, node_t* node, act_vertex_t* v);
void ite_free_nodes_in_multiple_fo_ite(ite_vertex_t* root);
void act_free_nodes_in_multiple_fo_act(act_vertex_t* root);
int ite_set_MARK_VALUE_ite(ite_vertex_t* v);
void ite_reset_mark_ite(ite_vertex_t* root);
void ite_free_node_if_possible(node_t* node, ite_vertex_t* v);
int ite_check_ite(ite_vertex_t* root, node_t* node);
int act_new_act_break_node(node_t* node);

/* ------------------------------------------------------------------------ */
/* Multiplexer networks                                                      */
/* ------------------------------------------------------------------------ */

// Rewrites every internal node as two-input multiplexers, one per ITE
// vertex; `ratio` chooses the factored form for nodes it shrinks enough.
int act_ite_mux_network(network_t* network, act_map_options_t* options, double ratio);
ite_vertex_t* act_ite_insert_table_area_pattern0(ite_vertex_t* v, st_table_t* seen);
void act_ite_initialize_ite_area_pattern0(ite_vertex_t* root);
int com_act_ite_mux_network(network_t** network, int argc, char** argv);
