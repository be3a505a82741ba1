// Copying and releasing networks. No network record exists yet, so there is
// nothing to copy or release.
#include "network/network.h"

network_t* network_dup(network_t* network) { return nullptr; }

void network_free(network_t* network) {}
