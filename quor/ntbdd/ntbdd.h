// Public interface of the ntbdd package: BDDs held by network nodes, the
// managers that know which networks hold their BDDs, global and local BDDs
// of nodes over a leaves table, networks built back from BDDs, variable
// orders, network comparison with BDDs and the BDD commands.
//
// A leaves table is an st_table_t with pointer keys mapping a node_t* to an
// int variable index (-1: not yet ordered); the nodes in it are the BDD
// variables, where the expansion of global BDDs stops.
#pragma once

#include "array/array.h"
#include "cuPort/cuPort.h"
#include "network/network.h"
#include "node/node.h"
#include "st/st.h"

void init_ntbdd();
void end_ntbdd();

/* ------------------------------------------------------------------------ */
/* BDDs at nodes and their managers                                          */
/* ------------------------------------------------------------------------ */

// Kept in word 0 (`network`) of a manager's external hooks.
struct ntbdd_manager_info_t {
    network_t* last_network; // recorded most recently, NULL at start
    st_table_t* networks;    // every network that held one of its BDDs
};

// The node's BDD (owned by the node) or NULL. A NULL node is fatal.
bdd_t* ntbdd_at_node(node_t* node);
// Stores bdd (never NULL) at the node, freeing the handle stored before,
// and records the node's network with bdd's manager. Storing the stored
// handle again does nothing.
void ntbdd_set_at_node(node_t* node, bdd_t* bdd);
// Frees the stored handle, if any, and clears the slot.
void ntbdd_free_at_node(node_t* node);

// A manager of the given number of variables with its record of networks;
// NULL when the engine cannot make one.
bdd_manager_t* ntbdd_start_manager(int num_variables);
// Frees the manager's BDDs at the nodes of every recorded network (which
// must all still exist; BDDs of other managers stay), then the record and
// the manager.
void ntbdd_end_manager(bdd_manager_t* manager);
// Leaves the manager to the BDDs at the nodes: it ends, record and all, when
// the last of its handles is freed (at once when there is none).
void ntbdd_end_manager_with_last_bdd(bdd_manager_t* manager);

/* ------------------------------------------------------------------------ */
/* BDDs of nodes                                                             */
/* ------------------------------------------------------------------------ */

// Kinds of the cover walk: each fanin as the variable of its index in the
// leaves table, or each fanin's own global BDD.
constexpr int NTBDD_LOCAL = 0;
constexpr int NTBDD_GLOBAL = 1;

// The node's global BDD, expanded down to the leaves and stored at every
// node on the way (owned by the node: take a bdd_dup to keep it longer).
// NULL when the engine gives up (memory, an expired time limit); nothing
// half-built is stored then. A node without fanins that is neither a
// constant nor in the leaves table is fatal.
bdd_t* ntbdd_node_to_bdd(node_t* node, bdd_manager_t* manager, st_table_t* leaves);
// The node's function over its fanins' variables; a new handle, nothing
// stored; NULL when the engine gives up. Every node looked up must be in
// the leaves table.
bdd_t* ntbdd_node_to_local_bdd(node_t* node, bdd_manager_t* manager, st_table_t* leaves);

// A new network with one primary output per non-NULL BDD, named by the
// output name at its position, one network node per BDD node and one
// primary input per variable that occurs, named by the input name at the
// variable's index.
network_t* ntbdd_bdd_array_to_network(array_t* bdds, array_t* output_names, array_t* input_names);
network_t* ntbdd_bdd_single_to_network(bdd_t* bdd, const char* output_name, array_t* input_names);

/* ------------------------------------------------------------------------ */
/* Variable orders                                                           */
/* ------------------------------------------------------------------------ */

// One per node of the roots' transitive fanin during order_dfs.
struct order_level_info_t {
    node_t* node;
    int level;          // deepest factored-form depth below the roots
    int max_leaf_level; // deepest level of a leaf in the node's fanin
};

// An order function: writes variable indices into the leaves table.
typedef array_t* (*ntbdd_order_fn_t)(array_t* roots, st_table_t* leaves, int keep_root_order);

// Numbers the leaves of the roots' transitive fanin 0, 1, 2 ... depth first,
// the deepest cone first (others keep their values); returns every node of
// that fanin in post-order (new array), NULL for no roots.
array_t* order_dfs(array_t* roots, st_table_t* leaves, int keep_root_order);
// Gives every entry of the table a place of a pseudo-random permutation of
// 0 .. n-1, seeded by the table's address; returns NULL.
array_t* order_random(array_t* roots, st_table_t* leaves, int keep_root_order);
// The roots' transitive fanin, each root's unvisited cone in post-order
// (stopping at leaves and constants) followed by the root.
array_t* bdd_tfi_inputs_first(array_t* roots, st_table_t* leaves);
// Larger max leaf level first, then smaller level first.
int max_leaf_cmp(const void* a, const void* b);

/* ------------------------------------------------------------------------ */
/* Network comparison                                                        */
/* ------------------------------------------------------------------------ */

// Order methods: 0 order_dfs, 1 order_random. Verify methods: 0 output by
// output, 1 all outputs at once.
// 1 when every output of a has an equally named output of b computing the
// same function of the equally named inputs; otherwise 0 with the reason in
// the error buffer. No BDD stays at the nodes of either network.
int ntbdd_verify_network(network_t* a, network_t* b, int order_method, int verify_method);
int verify_all_together(array_t* drivers_a, array_t* inputs_a, st_table_t* leaves_a,
                        array_t* drivers_b, array_t* inputs_b, st_table_t* leaves_b,
                        int order_method);
void report_error(array_t* inputs_a, st_table_t* leaves_a, array_t* inputs_b, st_table_t* leaves_b,
                  bdd_t* bdd_a, bdd_t* bdd_b, node_t* driver_a);
