// The current gate library and the gates bound to nodes. No library can be
// read yet: there is no current library, no node is bound to a gate and no
// network counts as mapped.
#include "map/map.h"

library_t* lib_get_library() { return nullptr; }

lib_gate_t* lib_gate_of(node_t* node) { return nullptr; }

delay_pin_t* lib_get_pin_delay(node_t* node, int pin) { return nullptr; }

int lib_network_is_mapped(network_t* network) { return 0; }
