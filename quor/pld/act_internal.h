// Multiplexer DAGs (ACTs) of the multiplexer-module mappers: the vertex,
// slot and cost records with their utilities, construction from a cover by
// the unate recursive paradigm, covering with basic blocks, and the act_map
// driver.
#pragma once

#include <string>
#include <vector>

#include <cstdint>
#include <cstdio>

#include "pld/pld_internal.h"

/* ------------------------------------------------------------------------ */
/* Records                                                                   */
/* ------------------------------------------------------------------------ */

// Vertex values: terminals, a decision vertex, a placeholder while a cube
// chain is built.
constexpr int ACT_ZERO = 0;
constexpr int ACT_ONE = 1;
constexpr int ACT_PLACEHOLDER = 3;
constexpr int ACT_DECISION = 4;

// One vertex of a multiplexer DAG.
struct act_vertex_t {
    act_vertex_t* low;  // child for variable value 0; null in a terminal
    act_vertex_t* high; // child for variable value 1; null in a terminal
    int index;          // the variable (order position or fanin position)
    int value;          // ACT_ZERO, ACT_ONE, ACT_DECISION or ACT_PLACEHOLDER
    int id;             // vertex number given by reduction
    int mark;           // traversal flag
    int size;           // ordered ACTs: variables; cover ACTs: tree size
    node_t* node;       // the node the vertex stands for, where set
    char* name;         // name of the variable (not owned)
    int multiple_fo;    // parents beyond the first
    int cost;           // blocks of the tree rooted here
    int pattern_num;    // block pattern chosen here, -1 when none
    int mapped;         // cost and pattern_num valid
    double arrival_time;
    int multiple_fo_for_mapping; // parents beyond the first, counted down
};

// One ACT: its root, its variable order (or null) and the node's name.
struct act_t {
    act_vertex_t* root;
    array_t* order;
    char* name;
};

// An ACT held in a node slot with the style of its order: 0 fanin order,
// 1 random, 2 optimal, 4 global by apply.
struct act_entry_t {
    act_t* act;
    int order_style;
};

// The node's ACT slot: the ACT over the primary inputs and over its fanins.
struct act_slot_t {
    act_entry_t* global;
    act_entry_t* local;
};

// The node's ACT slot, made empty on first use.
act_slot_t* act_slot_of(node_t* node);

// The mapper's record of one node, kept in a cost table under its name.
struct act_cost_t {
    int cost;          // basic blocks of the node's mapping
    char* driver_name; // net driving the output of a node without block
    act_vertex_t* act; // the mapped ACT, owned
    node_t* node;
    double arrival_time;
    double required_time;
    double slack;
    int is_critical;
    double area_weight;
    double cost_and_arrival_time; // -1.0: not computed yet
};

// A vertex and the node implementing it.
struct act_vertex_node_t {
    act_vertex_t* vertex;
    node_t* node;
};

/* ------------------------------------------------------------------------ */
/* Globals                                                                   */
/* ------------------------------------------------------------------------ */

extern int ACT_DEBUG;
extern int MAXOPTIMAL;
extern int MARK_VALUE;
extern int MARK_COMPLEMENT_VALUE;
extern array_t* vertex_name_array; // act_vertex_node_t* records
extern st_table_t* misc_table;
extern array_t* index_list_array;

/* ------------------------------------------------------------------------ */
/* Walks, slots and release                                                  */
/* ------------------------------------------------------------------------ */

inline int act_is_terminal(const act_vertex_t* v) {
    return v->value == ACT_ZERO || v->value == ACT_ONE;
}

// A decision vertex over the terminals 0 (low) and 1 (high): the variable.
inline int act_is_literal_vertex(const act_vertex_t* v) {
    return v->value == ACT_DECISION && v->low->value == ACT_ZERO && v->high->value == ACT_ONE;
}

// Depth-first walk under the mark protocol; a vertex whose index equals its
// size is terminal (ordered ACTs).
void traverse(act_vertex_t* vertex, void (*visit)(act_vertex_t*));

void p_actAlloc(node_t* node, node_t* unused);
void p_actFree(node_t* node, node_t* unused);
void p_actDup(node_t* old, node_t* copy);

// Releases the entry a slot field points to (not the field itself).
void p_actDestroy(act_entry_t** entry, int own_order);
act_slot_t* local_actFree(node_t* node);
void p_transitiveFree(node_t* node);
void p_act_node_free(node_t* node);
void p_dagDestroy(act_vertex_t* root);
void my_free_act(act_vertex_t* root);
void delete_act(act_vertex_t* vertex, st_table_t* table);
int free_table_entry_improper(char* key, char* value, char* arg);
int p_actRemove(network_t** network, int argc, char** argv);

/* ------------------------------------------------------------------------ */
/* Copies, allocation, checks and traces                                     */
/* ------------------------------------------------------------------------ */

act_vertex_t* p_rootCopy(act_vertex_t* root);
act_vertex_t* p_dagCopy(act_vertex_t* vertex);
act_vertex_t* p_rootComplement(act_vertex_t* root);
act_vertex_t* p_dagComplement(act_vertex_t* vertex);
int p_act_size(act_vertex_t* root);

act_vertex_t* act_allocate_act_vertex(int mark);
act_cost_t* act_allocate_cost_node(node_t* node, int cost, double arrival_time,
                                   double required_time, double slack, int is_critical,
                                   double area_weight, double cost_and_arrival_time,
                                   act_vertex_t* act);
act_vertex_node_t* act_allocate_vertex_node_struct(act_vertex_t* vertex, node_t* node);
void act_add_terminal_vertices(act_vertex_t* vertex);

void act_check(act_vertex_t* root);
void act_check_vertex(act_vertex_t* vertex, st_table_t* seen);
int act_free_check_table(char* key, char* value, char* arg);
void print_vertex(act_vertex_t* vertex);
void my_traverse_act(act_vertex_t* root);
void act_final_check_network(network_t* network, st_table_t* cost_table);
void act_final_check_node(node_t* node, st_table_t* cost_table, st_table_t* seen);

/* ------------------------------------------------------------------------ */
/* Covering preparation, block breaking and name re-binding                  */
/* ------------------------------------------------------------------------ */

void act_initialize_act_area(act_vertex_t* root, array_t* fo_array);
void act_initialize_act_delay(act_vertex_t* root);
void make_multiple_fo_array_delay(act_vertex_t* root, array_t* fo_array);
int my_array_insert_unique(act_vertex_t* vertex, array_t* array);
double my_max(double a, double b);

int act_change_vertex_child(act_vertex_t* parent, act_vertex_t* child, int which, node_t* node);
void act_put_nodes(node_t* node, node_t* skip, array_t* array);
void act_remap_put_node_names_in_act(act_vertex_t* root, st_table_t* node_table,
                                     network_t* network);
void act_remap_update_act_fields(st_table_t* node_table, network_t* network, node_t* new_node,
                                 act_cost_t* cost);
void act_partial_collapse_put_node_names_in_act(act_vertex_t* root, network_t* network);
void act_partial_collapse_update_act_fields(network_t* network, node_t* node, act_cost_t* cost);
int is_fanin_of(node_t* node, node_t* candidate);

/* ------------------------------------------------------------------------ */
/* Construction from a cover                                                 */
/* ------------------------------------------------------------------------ */

// Literal codes of the matrix elements.
constexpr int ACT_CODE_NEG = 0;
constexpr int ACT_CODE_POS = 1;
constexpr int ACT_CODE_ABSENT = 2;

extern st_table_t* end_table;

// The literal code an element of a cover matrix holds, setting it, and the
// fanin name a column of the matrix carries.
inline int act_code_of(sm_element_t* element) { return (int)(intptr_t)element->user_word; }
inline void act_set_code(sm_element_t* element, int code) {
    element->user_word = (void*)(intptr_t)code;
}
inline char* act_column_name(sm_matrix_t* F, int column) {
    return (char*)F->cols[column]->user_word;
}
// A diagnostic that no valid cover can cause: the message, then the end.
[[noreturn]] void act_construction_fault(const char* message);
// The cover of a node as a matrix of literal codes, its last cube in row 0,
// each column named by its fanin. A literal of neither phase ends the
// process when `fatal`, else it is reported and left out.
sm_matrix_t* act_cover_matrix(node_t* node, int fatal);
// The literals (elements not absent) of a matrix row.
int act_literal_count(sm_row_t* row);

int make_act(node_t* node);
act_vertex_t* urp_F(sm_matrix_t* F);
act_vertex_t* unate_act(sm_matrix_t* F);
act_vertex_t* act_F(sm_matrix_t* F);
act_vertex_t* my_and_act(act_vertex_t* low, act_vertex_t* high, int column, char* name);
act_vertex_t* my_act_and(sm_element_t* element, act_vertex_t* vertex, char* name);
act_vertex_t* my_or_act_F(array_t* acts, sm_row_t* cover, array_t* matrices);
int my_sm_copy_row(sm_row_t* row, sm_matrix_t* M, int column, sm_matrix_t* F);
void my_sm_print(sm_matrix_t* M);
int trace_act(act_vertex_t* root);
int compare(const void* a, const void* b);

/* ------------------------------------------------------------------------ */
/* Basic-block patterns and area covering                                    */
/* ------------------------------------------------------------------------ */

extern act_vertex_t* PRESENT_ACT;
extern array_t* multiple_fo_array;
extern int act_is_or_used;

node_t* act_mux_node(node_t* s, node_t* a, node_t* b);
int map_act(act_vertex_t* vertex);
// Covers an ACT with blocks, every shared vertex a tree of its own; the
// blocks used.
int map_act_trees(node_t* node, act_vertex_t* act);
act_cost_t* make_tree_and_map(node_t* node, act_vertex_t* act);
void act_init_multiple_fo_array(act_vertex_t* root);
void print_multiple_fo_array(array_t* array);

/* ------------------------------------------------------------------------ */
/* act_map                                                                   */
/* ------------------------------------------------------------------------ */

// The option record of act_map, ite_map and _ite_mux.
struct act_map_options_t {
    int heuristic_num;
    int num_iteration;
    int collapse_fanin;
    float gain_factor;
    int decomp_fanin;
    int disjoint_decomp;
    int quick_phase;
    int last_gasp;
    int break_network;
    char* delayfile; // owned copy of the delay file's name, or null
    float mode;
    int collapse_fanins_of_fanout;
    int partial_matching;
    int quick_decomp_literal_limit;
    int ite_fanin_limit;
    int collapse_limit_c;
    int collapse_update_expensive;
    int collapse_method_new;
    int decomp_method_factored;
    int bdd_alternate;
    int map_method;
    int var_select_lit_count;
};

// A record with every field zero; released with its delay file's name.
act_map_options_t* act_map_options_alloc();
void act_map_options_free(act_map_options_t* options);

extern int ACT_STATISTICS;
extern FILE* BDNET_FILE;

int com_act_main(network_t** network, int argc, char** argv);
network_t* act_map_network(network_t* network, act_map_options_t* options,
                           st_table_t* cost_table);
act_cost_t* act_evaluate_map_cost(node_t* node, act_map_options_t* options, network_t* network,
                                  array_t* delay_table, st_table_t* cost_table);
// The blocks of a network: the sum of `cost_of` over its nodes other than
// inputs and outputs; with `debug`, each node with its cost, then the total
// after the iteration (-1: after all of them), are printed.
int act_network_block_total(network_t* network, int iteration, int debug,
                            int (*cost_of)(node_t* node, void* arg), void* arg);
int print_network(network_t* network, st_table_t* cost_table, int iteration);
int cost_of_node(node_t* node, st_table_t* cost_table);
void free_cost_struct(act_cost_t* record);
void free_cost_table(st_table_t* cost_table);
void free_cost_table_without_freeing_key(st_table_t* cost_table);
int free_table_entry(char* key, char* value, char* arg);
int free_table_entry_without_freeing_key(char* key, char* value, char* arg);
void act_delay_iterative_improvement();

/* ------------------------------------------------------------------------ */
/* Delay table, timing records and network timing                            */
/* ------------------------------------------------------------------------ */

// The delay table of a delay file (doubles by fanout count, entry 0 = 0.0);
// null when the file cannot be opened. Malformed numbers are fatal.
array_t* act_read_delay(const char* file_name);
void print_delay_values(array_t* delays);
// The delay of a block driving n fanouts, extrapolated beyond the table.
double act_delay_for_fanout(array_t* delays, int n);
double act_get_bddfanout_delay(act_vertex_t* vertex, array_t* delays);
double act_get_node_delay_correction(node_t* node, array_t* delays, int from, int to);

// The node's record in the cost table (by long name), or null.
act_cost_t* act_cost_of(node_t* node, st_table_t* cost_table);
double act_get_arrival_time(node_t* node, st_table_t* cost_table);
double act_get_required_time(node_t* node, st_table_t* cost_table);
double act_get_slack_node(node_t* node, st_table_t* cost_table);
act_cost_t* act_set_arrival_time(node_t* node, st_table_t* cost_table, double t);
act_cost_t* act_set_required_time(node_t* node, st_table_t* cost_table, double t);
// A primary input's delay-model arrival time, 0.0 when none is given.
double act_pi_arrival_time(node_t* node);
void act_set_pi_arrival_time_node(node_t* node, st_table_t* cost_table);
void act_set_pi_arrival_time_network(network_t* network, st_table_t* cost_table);
void act_invalidate_cost_and_arrival_time(act_cost_t* record);
double act_cost_delay(act_cost_t* record, double mode);

void act_delay_trace_forward(network_t* network, st_table_t* cost_table, array_t* delays);
void act_delay_trace_backward(network_t* network, st_table_t* cost_table, array_t* delays);
void act_set_slack_network(network_t* network, st_table_t* cost_table);
void act_set_slack_node(node_t* node, st_table_t* cost_table);
void act_find_critical_nodes(network_t* network, st_table_t* cost_table, double threshold);
double act_get_max_arrival_time(network_t* network, st_table_t* cost_table);

// A node and one of its fanouts that collapsing might speed up.
struct act_collapsible_pair_t {
    char* node_name;   // owned copy
    char* fanout_name; // owned copy
    double weight;
};

double act_compute_area_weight_node_for_collapse(node_t* node, act_cost_t* record);
array_t* act_compute_area_delay_weight_network_for_collapse(network_t* network,
                                                            st_table_t* cost_table, float mode);
array_t* act_compute_area_delay_weight_node_for_collapse(node_t* f, act_cost_t* record_f,
                                                         st_table_t* cost_table, double mode);
double act_smallest_fanin_arrival_time_at_fanout_except_node(node_t* fanout,
                                                             st_table_t* cost_table,
                                                             node_t* node);
double act_largest_fanin_arrival_time_at_node(node_t* node, st_table_t* cost_table);
act_collapsible_pair_t* act_allocate_collapsible_pair();
int c_pair_compare_function(const void* a, const void* b);

// A node's place in depth-first order.
struct act_topol_t {
    char* name; // owned copy of the long name, also the table key
    int index;
};

st_table_t* act_assign_topol_indices_network(network_t* network);
array_t* act_topol_sort_fanins(node_t* node, st_table_t* topol_table, network_t* network);
int act_topol_compare_function(const void* a, const void* b);
int act_delete_topol_table_entry(char* key, char* value, char* arg);
void act_delete_topol_table_entries(st_table_t* topol_table);
void free_topol_struct(act_topol_t* entry);

/* ------------------------------------------------------------------------ */
/* Delay-weighted covering                                                   */
/* ------------------------------------------------------------------------ */

// The network node a vertex's variable names, and a new positive literal
// of it; a missing node ends the process.
node_t* act_vertex_network_node(act_vertex_t* vertex, network_t* network);
node_t* get_node_literal_of_vertex(act_vertex_t* vertex, network_t* network);
int map_act_delay(act_vertex_t* vertex, network_t* network, array_t* delays,
                  st_table_t* cost_table, double mode);
act_cost_t* make_tree_and_map_delay(node_t* node, act_vertex_t* act, network_t* network,
                                    array_t* delays, st_table_t* cost_table, double mode);
// The node's fanins, latest arrival first; null for inputs, outputs and
// constants.
array_t* act_order_for_delay(node_t* node, st_table_t* cost_table);
int arrival_compare_fn(const void* a, const void* b);

/* ------------------------------------------------------------------------ */
/* Ordered ACTs, apply and global ACTs                                       */
/* ------------------------------------------------------------------------ */

// Local (over `order`, or the fanin order when null, in order style 0
// fanin, 1 random, 2 best) or global ACTs of the nodes (outputs skipped);
// a local ACT owns its order, a global one borrows it.
void p_actCreate4Set(array_t* nodes, array_t* order, int local, int style, double weight,
                     network_t* network, array_t* delays, st_table_t* cost_table);
// The decision tree of f over order[start..]; the caller frees f.
act_vertex_t* p_actCreateStep(node_t* f, int start, array_t* order, int flag);
// Rewrites the order with the best one (up to MAXOPTIMAL variables) and
// returns the tree over it.
act_vertex_t* p_optimalDag(node_t* node, array_t* order, double weight, network_t* network,
                           array_t* delays, st_table_t* cost_table);
void p_permute(node_t* node, array_t* order, int k, int* best_cost, double* best_delay,
               array_t** best_order, double weight, network_t* network, array_t* delays,
               st_table_t* cost_table);
// Merges equal sub-DAGs and drops redundant vertices; the new root.
act_vertex_t* actReduce(act_vertex_t* root);
act_vertex_t* p_terminalDag(int value, int n);
void act_print_array(array_t* order);
// The global (local 0) or local ACT of the node over the order; its root.
act_vertex_t* p_act_construct(node_t* node, array_t* order, int local);

// Operations of apply: 0 x y, 1 x y', 2 x' y, 3 nor, 4 x + y, 5 x + y',
// 6 x' + y, 7 nand, 8 xor, 9 xnor.
extern st_table_t* app_table;
act_vertex_t* apply(act_vertex_t* a, act_vertex_t* b, int op);
act_vertex_t* applyStep(act_vertex_t* x, act_vertex_t* y, int op);
int two_hash(const char* key, int modulus);
int two_cmp(const char* key1, const char* key2);
int applyCleanUp(char* key, char* value, char* arg);
void p_applyCreate(node_t* node, array_t* order);
act_vertex_t* p_treeNodeDag(node_t* t, st_table_t* entries, array_t* order);
void p_freeTree(node_t* tree_node, void* entry);

/* ------------------------------------------------------------------------ */
/* Variable orders of ordered ACTs                                           */
/* ------------------------------------------------------------------------ */

/* ------------------------------------------------------------------------ */
/* Basic-block restructuring, the block netlist and the quick phase          */
/* ------------------------------------------------------------------------ */

extern int instance_num;
extern int num_or_patterns;
extern array_t* my_node_array;     // node_t* block nodes of the node being broken
extern array_t* vertex_node_array; // act_vertex_node_t* records

network_t* act_break_network(network_t* network, st_table_t* cost_table);
int act_break_node(node_t* node, network_t* network, st_table_t* cost_table);
node_t* act_get_function(network_t* network, act_vertex_t* vertex, st_table_t* cost_table);
node_t* basic_block_node(node_t* A0, node_t* A1, node_t* SA, node_t* B0, node_t* B1, node_t* SB,
                         node_t* S0, node_t* S1, st_table_t* cost_table);
void print_node_with_string(node_t* input, const char* pin, st_table_t* cost_table);
const char* act_get_node_fn_type(node_t* signal, st_table_t* cost_table);
void free_nodes_in_act_and_change_multiple_fo(act_vertex_t* root);
void set_mark_act(act_vertex_t* root);
void free_node_if_possible(node_t* node, act_vertex_t* vertex);
void act_act_free(node_t* node);
// Inverts nodes whose mapping gets cheaper that way; the total gain.
int act_quick_phase(network_t* network, act_map_options_t* options, st_table_t* cost_table);

/* ------------------------------------------------------------------------ */
/* Improvement: greedy partial collapse, node remapping, the loop            */
/* ------------------------------------------------------------------------ */

// Scores of the greedy partial collapses, by node name (keys are private
// copies); a node without a score has 0.
int act_score_of(node_t* node, st_table_t* score_table);
void act_set_score(node_t* node, int score, st_table_t* score_table);
void act_remove_score(node_t* node, st_table_t* score_table);
// Frees the keys and the table.
void act_free_score_table(st_table_t* score_table);
// The first internal node of the largest score in the node list; null when
// there is none or that score is 0.
node_t* act_best_scored_node(network_t* network, st_table_t* score_table);

// Replaces a node's record and key (record null: removes them).
void act_replace_cost_record(st_table_t* cost_table, node_t* node, act_cost_t* record);
int act_partial_collapse_assign_score_node(node_t* node, st_table_t* score_table,
                                           st_table_t* cost_table, act_map_options_t* options);
void act_partial_collapse_assign_score_network(network_t* network, st_table_t* score_table,
                                               st_table_t* cost_table,
                                               act_map_options_t* options);
int act_partial_collapse_node(network_t* network, node_t* node, st_table_t* cost_table,
                              act_map_options_t* options, int* gain, st_table_t* score_table);
int act_partial_collapse_without_lindo(network_t* network, st_table_t* cost_table,
                                       act_map_options_t* options);
int act_node_remap(network_t* network, node_t* node, st_table_t* cost_table, int method,
                   int heuristic);
int act_network_remap(network_t* network, st_table_t* cost_table);
void improve_network(network_t* network, st_table_t* cost_table, act_map_options_t* options);

// The solver input of the collapse program: the candidates' gains and the
// rows of candidates that touch one node.
std::string act_ip_program_text(const std::vector<int>& gains,
                                const std::vector<std::vector<int>>& rows);
// Reads the solver's answer: the objective (truncated) and each reported
// variable's value (others 0); 0, or 1 with the message to print before
// exiting with status 1.
int act_ip_read_answer(const std::string& text, int num_candidates, int* gain,
                       std::vector<int>* solution, std::string* message);
// The collapse step through the solver (present as ./lindo); the gain, or
// -1 when the solver could not be used (nothing changed then).
int act_ip_collapse(network_t* network, st_table_t* cost_table, act_map_options_t* options,
                    int iteration);
// Whether ./lindo exists and may be run.
int act_ip_solver_present();

// The ordered ACT of a node in its local entry, over an order chosen from
// its cover (area) or the fanins' arrival times (delay); its root.
act_vertex_t* my_create_act(node_t* node, double mode, st_table_t* cost_table,
                            network_t* network, array_t* delay_table);
act_vertex_t* my_create_act_general(node_t* node);
array_t* OR_literal_order(node_t* node);
array_t* single_cube_order(node_t* node);
array_t* act_get_corr_fanin_nodes(node_t* node, array_t* nodes);
void put_node_names_in_act(act_vertex_t* root, array_t* order);

/* ------------------------------------------------------------------------ */
/* Boolean matching onto the logic module                                    */
/* ------------------------------------------------------------------------ */

// The eight block inputs that make one logic module compute a node:
// (S0 + S1) ? (SB ? B1 : B0) : (SA ? A1 : A0). Each is a new node owned by
// the match: a constant or a positive literal of one of the node's fanins.
struct act_match_t {
    node_t* A0;
    node_t* A1;
    node_t* SA;
    node_t* B0;
    node_t* B1;
    node_t* SB;
    node_t* S0;
    node_t* S1;
};

// A fanin x of the node with its cofactors (simplified; the negative one
// made when first needed) and, when the positive one is a single
// multiplexer, that multiplexer's inputs.
struct act_bool_cofc_t {
    node_t* pos;
    node_t* neg;
    int is_mux;
    node_t* b0;
    node_t* b1;
    node_t* sb;
    node_t* node;
    node_t* x;
};

act_match_t* act_alloc_match(node_t* A0, node_t* A1, node_t* SA, node_t* B0, node_t* B1,
                             node_t* SB, node_t* S0, node_t* S1);
// Frees the eight nodes and the record; null is ignored.
void act_free_match(act_match_t* match);
// "LABEL = expression" lines of the eight inputs, on standard output.
void act_print_match(act_match_t* match);
void act_print_match_field(node_t* node, const char* label);
void act_bool_set_cof_neg(act_bool_cofc_t* record);
void act_bool_free_cofc(act_bool_cofc_t* record);
// Frees every record of a table keyed by fanin, and the table.
void act_bool_free_table(st_table_t* table);
// 1 when f is one multiplexer sel ? in1 : in0 of constants and positive
// literals of its fanins (new nodes through the pointers), else 0.
int act_is_mux_function(node_t* f, node_t** in0, node_t** in1, node_t** sel);
// The match of a node onto one block, or null; partial_matching 0 adds the
// complete stage, or_used 0 allows only one select.
act_match_t* act_is_act_function(node_t* node, int partial_matching, int or_used);
// The B multiplexer of the complete stage: H made a single multiplexer by
// filling the region xi' xj', where the block reads the A side.
int act_find_H(node_t* f, node_t* H, node_t* xi_neg, node_t* xj_neg, int i, int j, node_t* f01,
               node_t* f10, node_t** b0, node_t** b1, node_t** sb);
// Matches every internal node and reports the matches (print 0: the
// closing count alone).
void act_bool_map_network(network_t* network, int partial_matching, int or_used, int print);
void act_map_mux(node_t** in0, node_t** in1, node_t** sel, node_t* a, node_t* b, node_t* s);
// 1 for two fanins, one cube, and not both fanins complemented.
int act_is_two_input_H(node_t* node);
// Whether p + q r s, simplified, is a single multiplexer.
int act_find_g_and_match(node_t* p, node_t* q, node_t* r, node_t* s, node_t** in0, node_t** in1,
                         node_t** sel);
// Frees the nodes among the five that are not null.
void node_free_list(node_t* a, node_t* b, node_t* c, node_t* d, node_t* e);
