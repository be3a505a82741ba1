// Engines of the table-lookup (xl_) mapping commands: kernel split, AND/OR
// trees, AND-OR packing of covers and decomposition for merging.
#pragma once

#include <vector>

#include "pld/pld_internal.h"

/* ------------------------------------------------------------------------ */
/* Sorting                                                                   */
/* ------------------------------------------------------------------------ */

// Sorts an array with a qsort-style comparison, keeping the order of the
// elements that compare equal.
void xln_stable_sort(array_t* items, int (*compare)(const void*, const void*));

/* ------------------------------------------------------------------------ */
/* AND/OR trees of bounded fanin                                             */
/* ------------------------------------------------------------------------ */

// Rewrites a node as AND/OR trees of at most k inputs per node: an AND or OR
// as one balanced tree, any other cover as a node per cube ORed together;
// the new nodes join the network. Returns 1.
int pld_decomp_and_or(network_t* network, node_t* node, int k);

/* ------------------------------------------------------------------------ */
/* Kernel split                                                              */
/* ------------------------------------------------------------------------ */

// Splits every node of more than k fanins, then sweeps; the sweep's result.
int split_network(network_t* network, int k);
// Splits one node of more than k fanins by its best kernel division (or into
// AND/OR trees); 1 when rewritten, 0 when nothing was possible.
int split_node(network_t* network, node_t* node, int k);
// How far a node is from k fanins: 0 within k, else 1 to 6.
int xln_infeasibility_measure(node_t* node, int k);

/* ------------------------------------------------------------------------ */
/* AND-OR packing of covers                                                  */
/* ------------------------------------------------------------------------ */

// xln_node_ao_map on every node of the network in depth-first order; 0.
int xln_network_ao_map(network_t* network, int k);
// Maps an internal node of more than k fanins onto nodes of at most k:
// wide cubes cut into ANDs of k literals, then the cubes packed first-fit
// into blocks chained by ORs. The node keeps its name as the last OR.
void xln_node_ao_map(node_t* node, int k);
// The packing phase alone, for a node of more than k fanins.
void xln_ao_replace_node_with_tlus(network_t* network, node_t* node, int k);
// The first phase of the mapping: passes over the node's cubes, each cube
// of more than k literals cut by `xln_extract_big_ands_from_cube`, until a
// pass changes nothing. Works on a copy of the cover where the node allows
// (the same ANDs, names and final node), rewriting the node once; 1 when
// cuts were made on the copy.
int xln_cut_wide_cubes(network_t* network, node_t* node, int k);
// Cuts a cube of the node into ANDs of k literals that join the network and
// are substituted into the node; 1 when one was made.
int xln_extract_big_ands_from_cube(network_t* network, node_t* node, set_t cube, int k);
// The AND of the first np nodes of `positive` and the complements of the
// first nn nodes of `negative`, as a new node.
node_t* xln_make_big_and(array_t* positive, array_t* negative, int np, int nn);
// One packing pass: the cube nodes of A packed into the blocks of T; full
// blocks join the network and come back in A as one-literal cube nodes.
void xln_make_tlus(network_t* network, node_t* node, array_t** A, array_t** T, int k);
// The index of the block of T that takes the cube node with the fewest
// fanins together (at most k; the earlier on ties), or -1.
int xln_is_cube_absorbed(node_t* cube, array_t* T, int k);
// Order of node pointers by descending fanin count.
int xln_ao_compare(const void* a, const void* b);

/* ------------------------------------------------------------------------ */
/* Decomposition for merging                                                 */
/* ------------------------------------------------------------------------ */

// Two nodes (cube nodes or network nodes) and their common fanins: the
// fanins of the first, in order, that are fanins of the second.
struct xln_affinity_t {
    node_t* first;
    node_t* second;
    array_t* common;
};

// Extracts pairs of sub-functions with many common inputs from the cubes
// of the infeasible nodes and substitutes them back; then sweeps.
void xln_decomp_for_merging_network(network_t* network, xln_options_t* options);
// The internal nodes of more than `support` fanins, in node-list order.
array_t* xln_infeasible_nodes(network_t* network, int support);
void xln_decomp_for_merging_ALL_CUBES(array_t* nodes, xln_options_t* options);
void xln_decomp_for_merging_PAIR_NODES(array_t* nodes, xln_options_t* options);
// The pairs of nodes matched by common fanins, most first, each node at
// most once as a first and once as a second member (new records).
array_t* xln_pair_nodes_by_affinity(array_t* nodes);
// The cube nodes of every internal node of `nodes` (cubes last to first):
// cube_table maps each candidate (at least cube_support_lower_bound fanins)
// to its node, node_table each node to all its cube nodes. The candidates.
array_t* xln_fill_tables(st_table_t* cube_table, st_table_t* node_table, array_t* nodes,
                         xln_options_t* options);
void xln_decomp_for_merge_cube_nodes(array_t* candidates, st_table_t* cube_table,
                                     st_table_t* node_table, xln_options_t* options);
void xln_extract_mergeable_fns_from_cubes(node_t* node_a, node_t* node_b, xln_affinity_t* pair,
                                          st_table_t* used, st_table_t* node_table,
                                          xln_options_t* options);
// The AND of the cube's literals on the fanins `vars`, each in its phase.
node_t* xln_extract_supercube_from_cube(node_t* cube, array_t* vars);
// Widens *f by the unused cube nodes of `node` whose fanins are all fanins
// of *f, once *f holds every input of `cube`; they are marked used.
void xln_add_more_cubes(node_t** f, node_t* cube, node_t* node, st_table_t* node_table,
                        st_table_t* used);
// A new array of the fanins of a, in order, that are fanins of b.
array_t* xln_node_find_common_inputs(node_t* a, node_t* b);
// Order of affinity record pointers by descending common count.
int pld_affinity_compare_function(const void* a, const void* b);
// ANDs `count` literals of `vars` from position `start` into *f, each in
// its phase in `cube`.
void xln_add_more_literals(node_t** f, node_t* cube, int count, array_t* vars, int start);
void xln_free_AFFINITY_STRUCT(xln_affinity_t* record);
void xln_free_cube_nodes(array_t* cube_nodes);
void xln_free_node2cubenode_table(st_table_t* node_table);

/* ------------------------------------------------------------------------ */
/* Roth-Karp decomposition                                                   */
/* ------------------------------------------------------------------------ */

// A symmetric bit matrix over the 2^k minterms of a bound set: 1 where two
// minterms are incompatible.
struct xln_incompatibility_t {
    unsigned long long count; // 2^k
    unsigned long long words; // 64-bit words per row
    unsigned long long* bits;

    bool get(unsigned long long a, unsigned long long b) const {
        return (bits[a * words + b / 64] >> (b % 64)) & 1ull;
    }
    void set(unsigned long long a, unsigned long long b) { bits[a * words + b / 64] |= 1ull << (b % 64); }
};

// The compatibility classes of the minterms of one bound set.
struct xln_karp_classes_t {
    std::vector<int> class_of; // by minterm, numbered by smallest minterm
    int count = 0;             // the number of classes
    int t = 0;                 // alphas needed: intlog2(count)
};

// Decomposes every internal node (or only `node` when `single`) until it
// has at most k fanins, the first k fanins bound each time; then sweeps.
void karp_decomp_network(network_t* network, int k, int single, node_t* node);
// One decomposition with the bound fanin positions lambda[0..k-1]: a new
// array {G, alpha 1, ..., alpha t} of nodes of no network, or null. The
// node takes its minimised function.
array_t* xln_k_decomp_node_with_array(node_t* node, int* lambda, int k, int max_t);
// The same built in a new network (swept), or null.
network_t* xln_k_decomp_node_with_network(node_t* node, int* lambda, int k);
// Tries every bound set of a node of more than k and at most max_fanins
// fanins; the network of the split with the fewest nodes after AND-OR
// mapping G (the earliest of equals), or null.
network_t* xln_exhaustive_k_decomp_node(node_t* node, int k, int max_fanins);
// The node routine on every internal node (again while REC is set), then
// AND-OR mapping of what is still wider than `support`; 0.
int xln_exhaustive_k_decomp_network(network_t* network, xln_options_t* options);
// The classes of f's bound set; with print_matrix the matrix's upper
// triangle first.
xln_karp_classes_t xln_karp_classes(node_t* f, const int* lambda, int k, int print_matrix);
// The OR of the nodes (released, the list emptied): the very node that
// adding them one by one from constant 0 gives, in O(n log n) ORs of
// growing covers instead of n ORs with the whole sum.
node_t* xln_or_all(std::vector<node_t*>& terms);
// Marks every pair of bound minterms of an on-set and an off-set cube that
// meet on the free fanins as incompatible.
void form_incompatibility_graph(node_t* f, node_t* f_complement, const int table[3][3],
                                xln_incompatibility_t* matrix, st_table_t* bound_free,
                                const int* lambda, int k);
// The alphas and G of f for the classes, left in the module's result for
// its caller; one class or none ends the process (status 1).
void find_alphas_and_G(node_t* f, const xln_karp_classes_t* classes, const int* lambda, int k);
// The AND of the bound literals of minterm m.
node_t* product_node_for_minterm(long long m, node_t* f, const int* lambda, int k);
// Every minterm of k bound codes (0, 1, or 2 for both values), the first
// the most significant bit.
void generate_minterm_with_index(const int* codes, std::vector<unsigned long long>* list, int k);
// The upper triangle of the matrix, one row per line, on quorout.
void xln_print_incompatible_matrix(const xln_incompatibility_t* matrix);
st_table_t* xln_checking_lambda_indices_create(node_t* node, int* lambda, int k);
void xln_checking_lambda_indices(node_t* node, int* lambda, int k);
// Keeps the bound positions whose fanin of old_node is a fanin of
// new_node, as positions there; the new count.
int xln_modify_lambda_indices(node_t* old_node, node_t* new_node, int* lambda, int k);
// Table walk callback deleting every entry.
int k_decomp_free_table_entry(char* key, char* value, char* arg);

// Appends the fanins of X to Y (digit 0 of the split number, most
// significant digit first) or Z (digit 1).
void xln_generate_fanin_combination(array_t* X, long long number, array_t* Y, array_t* Z);
// New arrays of both parts of every split number 0 .. 2^|X| - 1.
void xln_generate_all_fanin_combinations(array_t* X, array_t* Ys, array_t* Zs);

/* ------------------------------------------------------------------------ */
/* Moving fanins                                                             */
/* ------------------------------------------------------------------------ */

// x followed by the fanins of g that f lacks and the collapsed copy reads.
array_t* xln_get_bound_set(node_t* f, node_t* x, node_t* g, node_t* collapsed);
// Moves fanin x of f into a single-fanout fanin g of fewer than `limit`
// fanins (the first that works); 1 when done. Mode 1.0 (delay) skips
// critical receivers.
int xln_node_move_fanin(node_t* f, node_t* x, int limit, int alphas, double mode);
// Moves up to `count` fanins of f (0: its excess over n); the number moved.
int xln_node_move_fanins(node_t* f, int n, int MAX_FANINS, int count);
// Moves fanins of every node above n and at most MAX_FANINS fanins; 0.
int xln_network_reduce_infeasibility_by_moving_fanins(network_t* network, int n, int MAX_FANINS);
// The delay variant for one node: only fanins that are not critical, the
// timing recomputed after each move; the number moved.
int xln_node_move_fanins_for_delay(node_t* f, int n, int MAX_FANINS, int count, int alphas);
// The delay variant on every critical node (only with MOVE_FANINS); 0.
int xln_network_move_fanins_for_delay(network_t* network, xln_options_t* options, int retime);

// Distinct fanins of the nodes together (an input counts as itself).
int xln_num_union_of_fanins(array_t* nodes);
int xln_num_internal_nodes(array_t* nodes);
void xln_print_absorb_node(node_t* X, array_t* Y, array_t* Z);
// The first split of X's fanins into a bound part Y and a free part Z whose
// fanins each fit n and for which X decomposes: the array {new X, new
// nodes}, with Y and Z handed out; null when none.
array_t* xln_can_node_be_absorbed_in_fanins(node_t* X, int n, array_t** Y, array_t** Z);
// Absorbs the single-fanout fanins of every node that allows it; sweeps; 0.
int xln_absorb_nodes_in_fanins(network_t* network, int n);

/* ------------------------------------------------------------------------ */
/* Partition by collapsing                                                   */
/* ------------------------------------------------------------------------ */

// Collapses X into every fanout when all stay within n: 1; 0 for no
// internal node, an output among the fanouts or no fanout; else the most
// negative n minus a fanout's new count. X stays in the network.
int xln_do_trivial_collapse_node_without_moving(node_t* X, int n);
// Optionally moves X's fanins first; 1 when X was collapsed.
int xln_do_trivial_collapse_node(node_t* X, int n, int move_fanins, int MAX_FANINS);
// One pass (collapsed nodes are deleted); the number removed.
int xln_do_trivial_collapse_network_one_iter(network_t* network, int n, int move_fanins,
                                             int MAX_FANINS);
// Passes until one removes nothing; the total.
int xln_do_trivial_collapse_network(network_t* network, int n, int move_fanins, int MAX_FANINS);
// Trivial collapses and pairwise collapses of fanins into fanouts; 0.
int imp_part_network(network_t* network, int n, int move_fanins, int MAX_FANINS);
// A collapse pair: value, the fanin collapsed, the node that receives it.
struct collapse_pair_t {
    int value;
    node_t* fanin;
    node_t* receiver;
};
// The pairs taken in order when neither member is marked (the receiver is
// then marked); the others are released.
array_t* array_disjoint(array_t* pairs, int count, st_table_t* numbering);
// Order of pair records by value, ascending.
int xln_comp(const void* a, const void* b);
// The internal nodes after two-input decomposition and partition of a copy
// (printed); the same on the network itself.
int estimate_clb_no(network_t* network, int n);
int and_or_map(network_t* network, int n);

/* ------------------------------------------------------------------------ */
/* Cofactor decomposition                                                    */
/* ------------------------------------------------------------------------ */

// The splitting fanin: in area mode the first fanin in every cube in one
// phase, else the last; in delay mode the one of least rise slack.
node_t* xln_select_fanin_for_cofactor_area(node_t* node);
node_t* xln_select_fanin_for_cofactor_delay(node_t* node);
// node becomes x A + x' B, A (B) the cubes with x (x') and those without
// it; A and B join the network.
void xln_mux_around_fanin(network_t* network, node_t* node, node_t* x, node_t** A, node_t** B);
// An internal node of more than n fanins becomes x A + x' B, A and B
// joining the network and split again while wider than n; 1 when done.
int xln_cofactor_decomp_node(node_t* node, int n, double mode);
// The same on a one-node network made from the node; that network.
network_t* xln_cofactor_decomp(node_t* node, int n, double mode);
// One bucket of nodes per unit-delay level (timing computed beforehand).
array_t* xln_array_of_levels(network_t* network);
// Releases the buckets and their array.
void xln_free_array_of_levels(array_t* levels);
// Every node wider than n: depth-first in area mode (mode 0.0), level by
// level with re-timing in delay mode; 1 when anything changed.
int xln_cofactor_decomp_network(network_t* network, int n, double mode);

/* ------------------------------------------------------------------------ */
/* Level reduction                                                           */
/* ------------------------------------------------------------------------ */

// Collapses critical nodes into critical fanouts until a pass changes
// nothing, then tries the whole-network alternative; may replace *network.
int xln_reduce_levels(network_t** network, xln_options_t* options);
int xln_node_collapse_if_critical(node_t* X, double threshold, xln_options_t* options);
int xln_one_pass_topol(network_t* network, double threshold, xln_options_t* options);
int xln_one_pass_by_levels(network_t* network, double threshold, xln_options_t* options);
// x A + x' B around the fanin the table gives, for every node above n.
void xln_mux_decomp(array_t* fanouts, network_t* network, st_table_t* table, int n);
int xln_try_collapsing_node(node_t* X, array_t* fanouts, xln_options_t* options);
// The better of the collapsed network cofactor- and Roth-Karp-decomposed,
// or null with too many inputs or n = 2.
network_t* xln_check_network_for_collapsing_delay(network_t* network, xln_options_t* options);
array_t* xln_array_of_critical_nodes_at_levels(network_t* network, double threshold);
int xln_is_node_critical(node_t* node, double threshold);
int xln_level_width_compare_function(const void* a, const void* b);
int xln_is_just_one_fanin_critical(node_t* node, array_t* fanins, node_t** fanin);

/* ------------------------------------------------------------------------ */
/* Commands                                                                  */
/* ------------------------------------------------------------------------ */

int com_divide_network(network_t** network, int argc, char** argv);
int com_xln_ao(network_t** network, int argc, char** argv);
int com_xln_decomp_for_merging_network(network_t** network, int argc, char** argv);
int com_karp_decomp(network_t** network, int argc, char** argv);
int com_partition(network_t** network, int argc, char** argv);
int com__estimate_clb(network_t** network, int argc, char** argv);
int com_and_or_map(network_t** network, int argc, char** argv);
int com_xln_absorb_nodes_in_fanins(network_t** network, int argc, char** argv);
int com_xln_reduce_levels(network_t** network, int argc, char** argv);

// covering
/* ------------------------------------------------------------------------ */
/* Covering with table-lookup blocks                                         */
/* ------------------------------------------------------------------------ */

struct mf_graph_t;
struct mf_edge_t;
struct mf_node_t;

// Covers a network whose nodes have at most n fanins with blocks of n
// inputs: candidates per node by max-flow, a binate cover of them (solver
// code: 0 exact, 1 first solution, 2 greedy, 3 exact up to 40 columns else
// greedy, 4 split method), each chosen block collapsed into its root; 0.
// A node above n fanins is reported and nothing changes.
int partition_network(network_t* network, int n, int heuristic);
// The flow graph of the network being covered.
void construct_maxflow_network();

// The same flow graph by node index, for bounded flows into one root at a
// time: vertex 2i is node i's bottom, 2i + 1 its top; the node edges'
// capacities are read from the flow graph's own edges.
struct xln_cover_flow_t {
    std::vector<mf_edge_t*> node_edge;   // bottom -> top edge; null for a node outside the graph
    std::vector<char> is_input;          // primary input
    std::vector<int> fanout_begin;       // fanout edges of node i: fanout_begin[i] .. fanout_begin[i + 1]
    std::vector<int> fanout_node;        // fanout edge -> the fanout it enters
    std::vector<int> fanout_edge_source; // fanout edge -> the node it leaves
    std::vector<int> fanin_begin;        // fanout edges entering node i: fanin_begin[i] .. fanin_begin[i + 1]
    std::vector<int> fanin_edge;         //   in fanin_edge

    /* the root and its transitive fanin */
    int root = -1;
    int cone_stamp = 0;
    std::vector<int> in_cone; // cone_stamp for the nodes of the root's cone
    std::vector<int> cone;    // the cone's nodes
    std::vector<int> inputs;  // the cone's primary inputs

    /* the flow per node edge and per fanout edge, its value, and the entries
       it changed; kept from one run to the next while it stays feasible */
    std::vector<int> node_flow, fanout_flow;
    int value = 0;
    std::vector<int> touched_nodes, touched_fanouts;

    /* the last search: each vertex reached, from where and by which step */
    enum Step : char { from_source, along_node_edge, back_node_edge, along_fanout, back_fanout };
    int search_stamp = 0;
    std::vector<int> reached; // search_stamp for the vertices reached
    std::vector<int> parent;  // vertex reached from, -1 for the source
    std::vector<int> via;     // node or fanout edge of the step
    std::vector<Step> step;
    std::vector<int> stack;
};
// Fills the index form of the flow graph built for the nodes of `index`.
void xln_cover_flow_build(xln_cover_flow_t* flow, nodeindex_t* index, mf_graph_t* graph);
// Makes node `root` (an index) the one the flows run into.
void xln_cover_flow_set_root(xln_cover_flow_t* flow, int root);
// Sets every node edge back to capacity 1.
void xln_cover_flow_reset_capacities(xln_cover_flow_t* flow);
// 1 when the maximum flow into the root is at most `limit` (the separating
// set below is then that of the flow), else 0. Starts from the previous
// run's flow when the capacities changed since then only by suppressing.
int xln_cover_flow_within(xln_cover_flow_t* flow, int limit);
// The separating set of the last flow within its limit, in index order: a
// new array of nodes.
array_t* xln_cover_flow_separating_set(xln_cover_flow_t* flow, nodeindex_t* index);
// The candidates of the node whose bottom flow node is the sink: roots and
// new support arrays appended; first_number numbers them in the trace.
void generate_matching(array_t* roots, array_t* supports, int first_number);
// Record function of the squeeze: suppresses a cover's nodes; 1 (stop) when
// the flow is then within n, else 0 with the suppression undone.
int squeeze_matching(sm_row_t* row);
// The covering matrix and the weights (2 per candidate); F through the last
// argument.
void form_binate_matrix(network_t* network, sm_matrix_t* matrix, int* weights, array_t* roots,
                        array_t* supports, int* first_binate_row);
void DFS_covered_node(node_t* node, array_t* covered, int* marks);
// Row i = the node indices of support i.
void form_suppress_matrix(sm_matrix_t* matrix, array_t* supports);
void initialize_edge_capacity();
void change_edge_capacity(mf_graph_t* graph, node_t* node, int capacity);
// The flow out of the source after a max-flow run; 2^30 when unbounded.
int get_maxflow(mf_graph_t* graph);
mf_edge_t* get_maxflow_edge(mf_graph_t* graph, const char* from_name, const char* to_name);
// The network node of a flow node: its name up to the last '_'.
node_t* graph2network_node(network_t* network, mf_node_t* flow_node);

// The solvers; each a new row of chosen columns, or null when the greedy
// method finds no even column while rows remain (after its message).
sm_row_t* sm_mat_bin_minimum_cover_greedy(sm_matrix_t* matrix, int* weights, int heuristic);
sm_row_t* sm_mat_bin_minimum_cover_my(sm_matrix_t* matrix, int* weights, int heuristic,
                                      int first_binate_row);
// One greedy step: 0, or 1 with the message when no even column is left.
int select_column_and_update_matrix(sm_matrix_t* matrix);
// The even column with the most elements (the later on ties), or -1.
int get_column_with_max_elements(sm_matrix_t* matrix);
// Adds columns covering the rest of the matrix to extra_row.
void sm_mat_bin_minimum_cover_nonbasic(sm_matrix_t* matrix, sm_row_t* extra_row, st_table_t* odd_rows);
// The even column of the best score (its count less its partner's), or -1.
int sm_get_even_column_with_max_score(sm_matrix_t* matrix);
// Enters the numbers of the rows holding an odd column into the table.
void xln_seq_table_of_rows_covered_by_odd_columns(sm_matrix_t* matrix, st_table_t* table);
sm_row_t* sm_generate_row(array_t* numbers);
int xln_seq_check_row_elements_even(sm_row_t* row);

// Appends the candidates of the solution's even columns, in column order,
// to the chosen arrays; a candidate with the root of the one accepted last
// is skipped.
void xln_cover_read_solution(sm_row_t* solution, array_t* roots, array_t* supports,
                             array_t* chosen_roots, array_t* chosen_supports);
// The blocks built from the functions before any replacement, then put in.
void partial_collapse(array_t* roots, array_t* supports);
// Collapses every fanin not named in the support, until none is left.
node_t* partial_collapse_node(node_t* node, array_t* support);

// Writes a matrix picture to a new file made exclusively in $TMPDIR or
// /tmp with the prefix, and reports the path ("matrix not written" when
// the file could not be made).
void xln_write_trace_matrix(const char* prefix, sm_matrix_t* matrix);
void print_fanin(node_t* node);
void print_table(st_table_t* table);
int print_table_entry(char* key, char* value, char* arg);
void print_array(array_t* nodes, nodeindex_t* index_map);
// Sizes of the intersection and union of two address-sorted arrays.
void count_intsec_union(array_t* a, array_t* b, int* intersection, int* union_count);

int com_ULM_cover(network_t** network, int argc, char** argv);

/* ------------------------------------------------------------------------ */
// improvement scripts
/* ------------------------------------------------------------------------ */

// Rebuilds every internal node of more than `support` fanins, in
// depth-first order, by the cheapest script; 0.
int xln_improve_network(network_t* network, xln_options_t* options);
// Minimises one internal node of more than `support` fanins and replaces it
// by its best script; 1 when replaced, else 0.
int xln_improve_node(node_t* node, xln_options_t* options);
// A new network implementing the node with nodes of at most `support`
// fanins (the caller frees it).
network_t* xln_best_script(node_t* node, xln_options_t* options);
// Tries the further scripts on the node; *network becomes the cheapest
// (the losers are freed).
void xln_try_other_mapping_options(node_t* node, network_t** network, xln_options_t* options);
// Trivial collapse, then exact covering when at most `cover_node_limit`
// internal nodes are left.
void xln_cover_or_partition(network_t* network, xln_options_t* options);
// With at least `limit` literals in the network, the good decomposition of
// every node whose factored form saves more than the ratio allows.
void xln_selective_good_decomp(network_t* network, int limit, double ratio);
// Every node of the network on the error stream.
void xln_network_print(network_t* network);

// Whether `count` internal nodes exceed what the cofactor decomposition of
// a node of k fanins needs at most (2^(k - support + 1) - 1); only for
// `support` 3, 4 and 5.
int xln_cofactor_bound_exceeded(int count, int k, int support);
// *best becomes `candidate` (the old one freed) when it has fewer internal
// nodes, or as many and `ties_win` is set; else the candidate is freed.
// 1 when the candidate was taken.
int xln_take_cheaper(network_t** best, network_t* candidate, int ties_win);

// The scripts, each on a fresh one-node network of the node:
// good decomposition (for many literals), split and cover; *decomposed is
// set when the good decomposition found more than one node.
network_t* xln_script_good_split(node_t* node, xln_options_t* options, int* decomposed);
// Disjoint-support decomposition, split and cover; null when the
// decomposition found nothing and `decomposed` is clear.
network_t* xln_script_disjoint(node_t* node, xln_options_t* options, int decomposed);
// Two-input AND/OR decomposition and cover.
network_t* xln_script_tech(node_t* node, xln_options_t* options);

int com_xln_improve(network_t** network, int argc, char** argv);

/* ------------------------------------------------------------------------ */
// partial collapse and merging
/* ------------------------------------------------------------------------ */

// Costs every node by its best script and collapses nodes into all their
// fanouts while that saves blocks; then replaces every node wider than
// `support` by its script; 0.
int xln_partial_collapse(network_t* network, xln_options_t* options);
// Collapses X into all its fanouts (updating their cost-table entries and
// removing X's) when the fanouts' new scripts save blocks: 1 and *gain;
// else 0 with nothing changed. X stays in the network.
int xln_partial_collapse_node(network_t* network, node_t* X, st_table_t* cost_table,
                              xln_options_t* options, int* gain);
// The internal nodes of the node's cost-table entry (0 without one).
int xln_cost_of_node(node_t* node, st_table_t* cost_table);
// *N improved for its node: by the further scripts (flag_decomp_good 2) or
// by the best script with the good decomposition switched.
void xln_collapse_remap(node_t* node, network_t** N, xln_options_t* options);
// Frees every network of a cost table and the table, not the keys.
void xln_free_fo_table_without_freeing_key(st_table_t* table);
// A network of at most collapse_input_limit inputs (and support above 2)
// collapsed and decomposed again (cofactors, or Roth-Karp when smaller and
// `roth_karp` is set); null when not applicable.
network_t* xln_check_network_for_collapsing_area(network_t* network, xln_options_t* options, int roth_karp);
// Replaces *network by that decomposition when it has fewer internal nodes; 0.
int xln_collapse_check_area(network_t** network, xln_options_t* options, int roth_karp);

int com_xln_partial_collapse(network_t** network, int argc, char** argv);
int com_xln_collapse_check_area(network_t** network, int argc, char** argv);

// Finds pairs of internal nodes of at most MAX_FANIN fanins that fit one
// block together, matches them (by the solver ./lindo when `use_lindo` and
// present, else greedily) into first/second and writes the merge file;
// 1 when the merge file cannot be opened (nothing done), else 0.
int merge_node(network_t* network, int MAX_FANIN, int MAX_COMMON_FANIN, int MAX_UNION_FANIN,
               const char* merge_file_name, int verbose, int use_lindo, array_t* first, array_t* second);
// Greedy matching: the shortest row with its shortest partner, repeatedly;
// the matrix is emptied; 0.
int xln_merge_nodes_without_lindo(sm_matrix_t* matrix, array_t* candidates, array_t* first,
                                  array_t* second);
// The row with the fewest elements (the first among equals), or null.
sm_row_t* sm_shortest_row(sm_matrix_t* matrix);
// Deletes every column of both rows, then the rows.
void xln_merge_update_neighbor_info(sm_matrix_t* matrix, sm_row_t* row_a, sm_row_t* row_b);
// Writes the solver program of the pair matrix into a new registered
// temporary file (with its answer file's rule: refused means exit 1); its name.
char* formulate_Lindo(sm_matrix_t* matrix);
// Reads the solver's answer: the chosen columns as pairs, the count line
// written into the merge file; the count. No feasible solution ends the
// process with status 8.
int get_Lindo_result(array_t* candidates, sm_matrix_t* matrix, array_t* first, array_t* second,
                     const char* answer_file_name, FILE* merge_file);
// Order of pointers by address.
int comp_ptr(const void* a, const void* b);
// 0 for an input or output, else whether every fanout is in the table.
int xln_merge_are_fanouts_in_table(node_t* node, st_table_t* table);
// Collapses unmatched nodes whose fanouts are all unmatched into them when
// every fanout stays within n; the table of the unmatched nodes left.
st_table_t* xln_collapse_nodes_after_merge(network_t* network, array_t* first, array_t* second, int n,
                                           int verbose);

int com_ULM_merge(network_t** network, int argc, char** argv);
