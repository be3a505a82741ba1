// The benchmark's pure-SAT mode: one solver problem per target fault.
#pragma once

// Runs the circuits named among the arguments (or the built-in ones); "-h"
// selects fast SAT. Returns 1 when a verdict failed its check.
int run_sat_per_fault(int argc, char** argv);
