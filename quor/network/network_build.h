// Helpers for code that builds a new network of many nodes at once: latches
// made without searching the latch table, and node names entered in the
// name tables in one pass.
#pragma once

#include "network/network.h"

// network_create_latch of a primary output and a primary input that were
// just added and are no latch ends yet: the latch table is not searched for
// them first.
latch_t* network_create_new_latch(network_t* network, node_t* input, node_t* output);

// After network_defer_names (1 when the network has no nodes and no
// don't-care network, else 0 and nothing changes), the nodes added to the
// network get their names when they are added, as always, and are entered
// in the name tables by network_enter_deferred_names, in the order they
// were added, which ends the waiting. The tables and the names are those
// that entering each node when it was added gives, provided the names the
// nodes come with differ from each other; a node whose own names might
// equal a name drawn meanwhile ends the waiting when it is added. The
// functions of network.h that look up, change or remove names end it first,
// and so does network_free. One network at a time waits.
int network_defer_names(network_t* network);
void network_enter_deferred_names(network_t* network);

// A new primary output driven by node and named `name` (copied): what
// network_add_primary_output, then (for a primary input) network_swap_names
// of the two and network_change_node_name of the output to the name give
// (the same names, the same names drawn, the same fatal stop when the name
// is taken), with the output's long name entered once.
node_t* network_add_named_primary_output(network_t* network, node_t* node, const char* name);
