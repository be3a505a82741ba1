// Public interface of the network package: the network record with its node
// lists and name tables, adding, deleting, renaming and finding nodes, the
// primary input and output lists, copies and the don't-care network.
#pragma once

#include <cstdio>

#include "array/array.h"
#include "list/list.h"
#include "node/node.h"
#include "st/st.h"

struct astg_graph_t;
struct delay_network_t;
struct graph_t;
struct network_clock_t;
typedef graph_t stg_t; // state transition graph (stg/stg.h)

struct network_t {
    char* name;                     // model name, owned; null shows as "unknown"
    st_table_t* name_table;         // long name -> node; keys are the nodes' strings
    st_table_t* short_name_table;   // short name -> node
    lsList_t* nodes;                // every node, owned, in order of addition
    lsList_t* pi;                   // primary inputs in order of addition
    lsList_t* po;                   // primary outputs in order of addition
    network_t* original;            // reference network for verification, owned
    double area;                    // area given in a netlist file
    int area_given;                 // 1 once an area was given
    lsList_t* bdd_list;             // BDD managers; neither copied nor released
    network_t* dc_network;          // external don't-care network, owned
    st_table_t* latch_table;        // latch end or control node -> latch record
    lsList_t* latch;                // latch records, owned, in order of creation
    stg_t* stg;                     // state transition graph, owned
    network_clock_t* clock;         // clocks and cycle times, owned
    delay_network_t* default_delay; // default delay parameters, owned
    astg_graph_t* astg;             // asynchronous STG, owned
};

void init_network();
void end_network();

/* record and attributes */
network_t* network_alloc();
// Releases a network and everything it owns; null is ignored.
void network_free(network_t* network);
// A deep copy (null for null); afterwards every source node's copy field
// points at its copy.
network_t* network_dup(network_t* network);
const char* network_name(network_t* network);
// Stores a copy of name (the old one released) and returns the copy.
char* network_set_name(network_t* network, const char* name);
int network_num_pi(network_t* network);
int network_num_po(network_t* network);
int network_num_internal(network_t* network);
// The node at position i (from 0) of the input or output list, or null.
node_t* network_get_pi(network_t* network, int i);
node_t* network_get_po(network_t* network, int i);
lsList_t* network_bdd_list(network_t* network);
// Puts a BDD manager at the front of the list; its handle.
lsHandle_t* network_add_bdd(network_t* network, void* manager);
network_t* network_dc_network(network_t* network);

/* nodes */
// Adds a node of no network: unassigned becomes internal, missing names are
// made, a made-up long name is renewed until it is unique (also against the
// don't-care network); a taken long name that is not made up is fatal.
void network_add_node(network_t* network, node_t* node);
void network_add_primary_input(network_t* network, node_t* node);
// A new primary output driven by node; the output takes over node's names
// and node gets fresh made-up ones. The fake form leaves node its names.
node_t* network_add_primary_output(network_t* network, node_t* node);
node_t* network_add_fake_primary_output(network_t* network, node_t* node);
// Removes a node of the network (fatal for another network's node) and frees
// it; the node's own fanouts must already be gone.
void network_delete_node(network_t* network, node_t* node);
// The same for the node a generator over network->nodes just handed out;
// the generator goes on with the next node.
void network_delete_node_gen(network_t* network, lsGen_t* gen);
node_t* network_find_node(network_t* network, const char* name);
void network_change_node_type(network_t* network, node_t* node, node_type_t type);
// New long or short name; the string is taken over.
void network_change_node_name(network_t* network, node_t* node, char* name);
void network_change_node_short_name(network_t* network, node_t* node, char* name);
void network_swap_names(network_t* network, node_t* node1, node_t* node2);
// Fresh made-up long names for the nodes whose names begin with a blank.
void network_replace_io_fake_names(network_t* network);

/* latches (the records themselves: latch/latch.h) */
struct latch_t;
// A latch from node1 to node2, handed out through latch_out. When node2
// reads node1 the connection is cut (network_disconnect) and the latch joins
// the new output to the new input; otherwise node1 must be a primary output
// and node2 a primary input, and the latch already joining them is handed
// out again. Misuse is fatal.
void network_create_latch(network_t* network, latch_t** latch_out, node_t* node1, node_t* node2);
// Deletes a latch record of the network; its nodes and a control node's
// table entry stay.
void network_delete_latch(network_t* network, latch_t* latch);
// The same for the record a generator over network->latch just handed out.
void network_delete_latch_gen(network_t* network, lsGen_t* gen);
// Cuts node1 -> node2 into a new primary output driven by node1 (made-up
// names) and a new primary input (made-up names) that node2 reads instead.
void network_disconnect(node_t* node1, node_t* node2, node_t** po_out, node_t** pi_out);
// The reverse: the readers of pi read po's driver, and both are deleted;
// fatal when that would close a cycle. A latch joining them must be gone.
void network_connect(node_t* po, node_t* pi);
// 1 for a primary output that is no latch input and no latch control node,
// and for a primary input that is no latch output.
int network_is_real_po(network_t* network, node_t* node);
int network_is_real_pi(network_t* network, node_t* node);
// 1 for a control node: in the latch table without a record.
int network_is_control(network_t* network, node_t* node);
// The first fanout (in fanout order) of the node, or of the driver of a
// primary output, that is a control node; null when there is none.
node_t* network_get_control(network_t* network, node_t* node);

/* the state transition graph a network carries */
// The attached graph, or null. Fatal for a null network.
stg_t* network_stg(network_t* network);
// Attaches a graph (the previous one is not released: callers release it)
// and lets it take the names of the network's real inputs and outputs where
// it has none. Fatal for a null network.
void network_set_stg(network_t* network, stg_t* stg);
// 1 when the logic implements every transition of the attached graph (or
// the network has no primary inputs or no graph); otherwise 0 with the
// first failure on quorerr. Ends every BDD it builds.
int network_stg_check(network_t* network);

/* consistency */
// 1 when the network's structures are consistent; otherwise 0 with one
// message in the error buffer.
int network_check(network_t* network);

/* cleanup: each 1 when it changed the network */
// Deletes internal nodes without fanouts, round after round, and latches
// whose outputs feed nothing (with their end nodes); the don't-care network
// is freed when a latch went.
int network_cleanup(network_t* network);
// Deletes internal nodes without fanouts only; latches stay.
int network_ccleanup(network_t* network);

/* sweep: each 1 when it changed the network */
// Folds constant, buffer and inverter fanins into the node; an output skips
// a buffer driving it.
int network_sweep_node(node_t* node);
// Removes a latch whose input is a constant matching its initial value, or
// whose output is not in the observable set; 1 when it went.
int network_sweep_latch(latch_t* latch, st_table_t* observable);
// The pointer set of every node whose value reaches a real primary output
// through logic and latches. The caller frees it.
st_table_t* snetwork_tfi_po(network_t* network);
// Folds, removes constant and unobservable latches, merges equal latches
// and deletes what nobody reads; the don't-care network is swept, and freed
// when a latch went.
int network_sweep(network_t* network);
// Folds and deletes unused internal nodes only; latches stay.
int network_csweep(network_t* network);

/* collapse, networks from nodes, append */
// Every internal node re-expressed over the primary inputs; then cleanup.
int network_collapse(network_t* network);
// One node re-expressed over the primary inputs; its former fanins stay.
int network_collapse_single(node_t* node);
// A new network of copies of the nodes (of one network), with inputs for
// the fanins outside the set and outputs for the copies nothing reads.
network_t* network_from_nodevec(array_t* nodes);
network_t* network_create_from_node(node_t* node);
// Adds a copy of network2 to network1, joining nodes of equal long names;
// 0 after a doubly driven name or a cycle (messages in the error buffer),
// the networks joined either way, else 1.
int network_append(network_t* network1, network_t* network2);
// Brings a gate's network into library form: collapsed, minimised, and
// every internal node over all primary inputs in input order.
void node_lib_process(network_t* network);

/* depth-first orders: new arrays of nodes that the caller frees */
// Every node reached backwards from the outputs and the fanout-free nodes,
// each after all of its fanins; a cycle is fatal.
array_t* network_dfs(network_t* network);
// The same with the latch control outputs taken as the first roots.
array_t* network_special_dfs(network_t* network);
// Every node reached forwards from the inputs and the fanin-free nodes, each
// after all of its fanouts; a cycle is fatal.
array_t* network_dfs_from_input(network_t* network);
// The transitive fanin (fanout) of a node up to `level` levels, each node
// after its fanins (fanouts); the node itself is left out.
array_t* network_tfi(node_t* node, int level);
array_t* network_tfo(node_t* node, int level);
// 1 without a cycle; 0 with the cycle's path reported in the error buffer.
int network_is_acyclic(network_t* network);

/* don't-care network */
// Pointer table pairing the network's outputs with the don't-care network's
// outputs and the don't-care network's inputs with the network's inputs, by
// long name; null without a don't-care network. The caller frees it.
st_table_t* attach_dcnetwork_to_network(network_t* network);
// A copy of the network whose outputs compute their functions OR their
// don't-care functions.
network_t* or_net_dcnet(network_t* network);
// A new node of no network computing the don't-care function of an output
// over the network's inputs, from the pairing of a collapsed don't-care
// network; constant 0 without a partner.
node_t* find_ex_dc(node_t* po, st_table_t* table);

/* networks as PLAs (the PLA's cube space stands until discard_pla) */
struct PLA_t;
// The collapsed network as a PLA: one binary variable per input, one output
// part per output, the don't-care network as don't-care set; null for a
// network without inputs or outputs. The network is not changed.
PLA_t* network_to_pla(network_t* network);
// Releases the PLA (null too) and restores the standing cube space.
void discard_pla(PLA_t* pla);
// A network of one node per ON-set cube and an inverted NOR per output, or
// of one node per output holding its cubes; the don't-care form reads the
// don't-care set. Null for a PLA of other than binary inputs and one output
// variable, and after a name already taken (reported on quorerr).
network_t* pla_to_network(PLA_t* pla);
network_t* pla_to_network_single(PLA_t* pla);
network_t* pla_to_dcnetwork_single(PLA_t* pla);
// Reads one PLA with its don't-care set, missing labels made up; null when
// none was read (the standing cube space then restored).
PLA_t* espresso_read_pla(FILE* file);
// A new network minimised as one two-level function, or null.
network_t* network_espresso(network_t* network);

/* verification */
// 1 when every output of the two networks has the same function; 0 with the
// reasons in the error buffer. Method 0 by collapsing, 1 with BDDs. The
// networks are not changed.
int network_verify(network_t* network1, network_t* network2, int method);
// Collapses both networks and compares their outputs by name: 1 if equal.
int verify_by_collapse(network_t* network1, network_t* network2);
// The verify command's comparison with don't-care networks: prints the
// verdict; 0, or 1 for a method above 1.
int net_verify_with_dc(network_t* network1, network_t* network2, int method, int verbose);

/* iteration over the node, input and output lists (lsFinish at early exit) */
inline int network_gen_next(lsGen_t* gen, node_t** node) {
    lsGeneric data;
    if (lsNext(gen, &data, nullptr) != LS_OK) {
        lsFinish(gen);
        return 0;
    }
    *node = (node_t*)data;
    return 1;
}

#define foreach_node(network, gen, p)                                                              \
    for ((gen) = lsStart((network)->nodes); network_gen_next((gen), &(p));)
#define foreach_primary_input(network, gen, p)                                                     \
    for ((gen) = lsStart((network)->pi); network_gen_next((gen), &(p));)
#define foreach_primary_output(network, gen, p)                                                    \
    for ((gen) = lsStart((network)->po); network_gen_next((gen), &(p));)
