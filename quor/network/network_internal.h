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

// The next stamp the depth-first searches write into the nodes' spare field
// (each search takes two); past INT_MAX - 2 they keep their marks in visit
// marks instead.
extern int dfs_next_stamp;

// Two-state visit marks of the depth-first searches, kept by node address in
// one open-addressed array (no allocation per node, no chains to follow).
struct visit_marks_t {
    node_t** nodes = nullptr; // capacity slots, null when free
    unsigned char* marks = nullptr;
    unsigned long capacity = 0; // a power of two
    unsigned long count = 0;
};

// Room for about `expected` nodes; the marks grow past that.
void visit_marks_init(visit_marks_t* marks, int expected);
void visit_marks_free(visit_marks_t* marks);
// The node's mark, entered with `mark` when it had none: 1 when it was new.
int visit_marks_find_or_add(visit_marks_t* marks, node_t* node, unsigned char** mark,
                            unsigned char initial);
