// What the files of the ntbdd package share: the slot daemons and the BDD
// commands' registration.
#pragma once

#include "ntbdd/ntbdd.h"

void ntbdd_alloc_daemon(node_t* node, node_t* copy);
void ntbdd_free_daemon(node_t* node, node_t* copy);

// The command handlers, in the order init_ntbdd registers them.
int com_bdd_stats(network_t** network, int argc, char** argv);
int com_bdd_test(network_t** network, int argc, char** argv);
int com_bdd_create(network_t** network, int argc, char** argv);
int com_bdd_print(network_t** network, int argc, char** argv);
int com_bdd_size(network_t** network, int argc, char** argv);
int com_bdd_implies(network_t** network, int argc, char** argv);
int com_bdd_cofactor(network_t** network, int argc, char** argv);
int com_bdd_compose(network_t** network, int argc, char** argv);
int com_bdd_verify(network_t** network, int argc, char** argv);
int com_bdd_smooth(network_t** network, int argc, char** argv);

// A new leaves table holding every primary input of the network with -1,
// and, when inputs is given, the inputs in list order into *inputs.
st_table_t* ntbdd_input_leaves(network_t* network, array_t** inputs);

// Prints f as a network of one output named `name` (through the "print"
// command); input names are indexed by variable.
void ntbdd_print_as_network(bdd_t* f, const char* name, array_t* input_names);
// Reports a node without a BDD for the command: "%s: node does not have a
// BDD\n" on quorerr; returns 1, the command's status.
int ntbdd_no_bdd(const char* command);
