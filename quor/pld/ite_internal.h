// Internal interface of the ITE mapping: the package's settings and its
// command handlers.
#pragma once

#include "network/network.h"

// Settings of the ITE commands, reset by each of them before its options
// are read: trace level, statistics, the cost weights of the splitting
// variable choice, factored forms for unate nodes, and the unate-select
// choice of ite_map.
extern int ACT_ITE_DEBUG;
extern int ACT_ITE_STATISTICS;
extern int ACT_ITE_ALPHA;
extern int ACT_ITE_GAMMA;
extern int USE_FAC_WHEN_UNATE;
extern int UNATE_SELECT;

// The command handlers.
int com_act_bool_map_network(network_t** network, int argc, char** argv);
