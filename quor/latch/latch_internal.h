// Declarations shared by the files of the latch package: its command.
#pragma once

#include "latch/latch.h"

struct network_t;

int com_print_latch(network_t** network, int argc, char** argv);
