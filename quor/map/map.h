// Public interface of the map package.
#pragma once

struct delay_pin_t;
struct lib_gate_t;
struct library_t;
struct network_t;
struct node_t;

void init_map();
void end_map();

// Points the mapping records of a network just copied at the copied nodes.
void map_network_dup(network_t* network);

/* the current gate library and the gates bound to nodes */
// The current library, or null before one was read.
library_t* lib_get_library();
// The library gate bound to a node, or null.
lib_gate_t* lib_gate_of(node_t* node);
// The pin delay of input `pin` of the gate bound to a node (the library's
// record), or null when the node is bound to none.
delay_pin_t* lib_get_pin_delay(node_t* node, int pin);
// 1 when the network counts as mapped onto the current library, else 0.
int lib_network_is_mapped(network_t* network);
