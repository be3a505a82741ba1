// The covering step of the table-lookup mapping, held in place until the
// covering by candidate blocks is built: it leaves the network as it is.
#include <cstdio>

#include "pld/xln_internal.h"

// Place of the covering: every node already has at most n fanins, so
// leaving the network unchanged is a valid (if larger) cover.
int partition_network(network_t* network, int n, int heuristic) {
    (void)network;
    (void)n;
    (void)heuristic;
    return 0;
}
