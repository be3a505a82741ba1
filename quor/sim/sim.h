// Public interface of the sim package: one-vector simulation of a network
// (node by node, through the simulation slot) and of its state transition
// graph, bit-parallel evaluation of 32 patterns per word, random comparison
// of two networks, and the commands simulate, set_state, print_state and
// sim_verify.
#pragma once

#include <cstdint>

#include "array/array.h"
#include "node/node.h"
#include "st/st.h"

struct graph_t;
struct network_t;
struct vertex_t;
typedef graph_t stg_t; // state transition graph (stg/stg.h)

void init_sim();
void end_sim();

/* the simulation slot: a node's single-bit value (0 or 1) */
inline int sim_get_value(node_t* node) { return (int)(std::intptr_t)node->sim_slot; }
inline void sim_set_value(node_t* node, int value) { node->sim_slot = (void*)(std::intptr_t)value; }

/* one input vector */
// Sets the node's simulation value from its fanins' simulation values.
void simulate_node(node_t* node);
// Gives the i-th primary input the i-th value (array of int), simulates the
// internal nodes of `order` (fanins before their readers) and returns a new
// array of int: the value of each primary output's driver, in output-list
// order. Fatal when the value count differs from the input count.
array_t* simulate_network(network_t* network, array_t* order, array_t* values);
// One step of the graph from its current state on the input values (array
// of int, each 0 or 1; anything else is fatal): every transition of the
// current state whose input label the vector meets is taken in edge order,
// appending its output characters (a short label padded with '-') and
// moving the current state; without one, the transitions of the state "ANY",
// else "*", are tried the same way. Returns a new array of char; *state is
// the state reached, or null when no transition matched.
array_t* simulate_stg(stg_t* stg, array_t* values, vertex_t** state);

/* 32 patterns per word */
// The node's pattern word (bit b its value under pattern b), from the words
// the table (node -> word) already holds; every node evaluated on the way
// is entered in the table. The table must hold the primary inputs the node
// depends on. Evaluates iteratively, each node after its fanins, so the
// network's depth is not bounded by the stack.
int simulate_network_32_rec(network_t* network, st_table_t* table, node_t* node);
// Compares a and b (inputs and outputs matched by position; the caller
// makes their counts equal) on n / 32 batches of 32 random vectors from a
// fixed seed: 0 with "Passed verification ..." on quorout, 1 with the first
// differing vector reported there. Each network is prepared once (its nodes
// in depth-first order over an array of words), then evaluated per batch.
int sim_verify(network_t* a, network_t* b, int n);
