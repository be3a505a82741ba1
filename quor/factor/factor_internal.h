// Shared pieces of the factor package's source files.
#pragma once

#include "factor/factor.h"

struct network_t;

// The commands print_value and eliminate.
int com_print_value(network_t** network, int argc, char** argv);
int com_eliminate(network_t** network, int argc, char** argv);
// Registers the package's commands in their order.
void factor_register_commands();
