// Declarations shared by the files of the network package: its command
// handlers.
#pragma once

#include "network/network.h"

int com_check(network_t** network, int argc, char** argv);
