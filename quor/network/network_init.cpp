// Start-up and end of the network package.
#include "network/network.h"

void init_network() {}

void end_network() {}
