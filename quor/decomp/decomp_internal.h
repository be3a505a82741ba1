// Helpers shared inside the decomp package: the gate tree of technology
// decomposition and the command registration.
#pragma once

#include "decomp/decomp.h"

// An internal node takes the first of its decomposition's nodes (keeping
// its name and fanouts) and the others join the network; with a single
// node, that copy is released and the node stays as it was. The array is
// released.
void decomp_take_parts(network_t* network, node_t* node, array_t* parts);

// Calls decompose on every internal node of the node list, including nodes
// appended during the walk.
void decomp_each_internal(network_t* network, void (*decompose)(network_t*, node_t*));

// Registers decomp and tech_decomp.
void decomp_register_commands();
