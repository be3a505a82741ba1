// Declarations shared by the files of the network package: its command
// handlers and the worker of the cleanup functions.
#pragma once

#include "network/network.h"

int com_check(network_t** network, int argc, char** argv);
int com_ripup(network_t** network, int argc, char** argv);
int com_collapse(network_t** network, int argc, char** argv);
int com_sweep(network_t** network, int argc, char** argv);
int com_csweep(network_t** network, int argc, char** argv);
int com_espresso(network_t** network, int argc, char** argv);
int com_verify(network_t** network, int argc, char** argv);

// Deletes unused internal nodes and, with latches, latches whose outputs
// feed nothing, until a round changes nothing; *latch_removed (when given)
// becomes 1 when a latch went. 1 when the network changed.
int network_cleanup_util(network_t* network, int with_latches, int* latch_removed);

// Folds, with latches also removes and merges latches, then cleans up;
// *latch_removed (when given) becomes 1 when a latch went. 1 when changed.
int network_sweep_util(network_t* network, int with_latches, int* latch_removed);
