// Public interface of the map package.
#pragma once

struct network_t;

void init_map();
void end_map();

// Points the mapping records of a network just copied at the copied nodes.
void map_network_dup(network_t* network);
