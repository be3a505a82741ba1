// Public interface of the resub package: re-expressing nodes with nodes
// the network already has, by algebraic division (and division by their
// complements).
#pragma once

#include "network/network.h"
#include "node/node.h"

void init_resub();
void end_resub();

// Tries every fanout of every fanin of the node, in id order, as a divisor;
// 1 when at least one substitution changed the node. Primary inputs and
// outputs give 0.
int resub_alge_node(node_t* node, int use_complement);
// Passes of resub_alge_node over the node list until one changes nothing.
void resub_alge_network(network_t* network, int use_complement);
// Boolean resubstitution is not available: a warning on quorerr, then the
// algebraic form with complements.
int resub_bool_node(node_t* node);
void resub_bool_network(network_t* network);
