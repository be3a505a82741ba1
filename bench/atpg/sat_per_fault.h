// The benchmark's pure-SAT mode: one solver problem per target fault.
#pragma once

struct network_t;

// The verdicts of every target fault of a network by the solver alone.
struct sat_counts_t {
    int faults = 0, detected = 0, redundant = 0, aborted = 0, failed_checks = 0;
    double clause_time = 0, solve_time = 0, total_time = 0;
};
sat_counts_t sat_per_fault_counts(network_t* network, int fast);

// Runs the circuits named among the arguments (or the built-in ones); "-h"
// selects fast SAT. Returns 1 when a verdict failed its check.
int run_sat_per_fault(int argc, char** argv);
