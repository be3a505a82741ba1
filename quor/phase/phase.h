// Public interface of the phase package: inverter insertion (phase
// assignment comes later).
#pragma once

#include "network/network.h"
#include "node/node.h"

void init_phase();
void end_phase();

// Makes every non-output fanout of the node that uses its positive phase
// read it through one shared inverter (an existing inverter fanout, else a
// new one added to the network); 1 when a fanout changed.
int add_inv_node(network_t* network, node_t* node);
// add_inv_node on every node of the network in depth-first order.
void add_inv_network(network_t* network);
