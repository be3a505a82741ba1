// The clock record of a network. No clock record exists yet: a network
// carries none, and there is nothing to release or copy.
#include "clock/clock.h"

void network_clock_alloc(network_t* network) {}

void network_clock_free(network_t* network) {}

void network_clock_dup(network_t* from, network_t* to) {}
