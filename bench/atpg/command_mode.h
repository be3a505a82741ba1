// The benchmark's command modes: the atpg command run through the
// interpreter on each circuit.
#pragma once

// atpg with the options given (default flow without any) on each circuit:
// counts, coverage, efficiency, median time and phase times, and the final
// test set simulated against every line of the network.
int run_command_mode(int argc, char** argv);
// atpg -r -f -F beside the pure-SAT mode: equal counts, one pattern block
// per detected fault, and the time ratio.
int run_compare_mode(int argc, char** argv);
// atpg on generated sequential circuits (counters with enable, shift
// registers, LFSRs) with the options given: counts, depth and states,
// tests and vectors, the sequential phase times, median of three runs.
int run_seq_mode(int argc, char** argv);
// atpg beside short_tests with and without internal start states on the
// generated sequential circuits: tests, vectors in the test set, tested and
// untested faults, median time of three runs.
int run_short_mode(int argc, char** argv);
