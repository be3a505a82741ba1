// Public interface of the network package.
#pragma once

struct network_t;

void init_network();
void end_network();

// A new copy of a network (null for null).
network_t* network_dup(network_t* network);
// Releases a network; null is ignored.
void network_free(network_t* network);
