// Test-generation benchmark, run by hand on a Release build:
//
//   atpg_bench sat              generated problems of the SAT solver:
//                               implication chains and chained rows of 10^4
//                               to 10^6 literals (build and solve time, peak
//                               memory), pigeonhole n+1->n for n = 2..8 with
//                               and without fast SAT, and random
//                               three-literal rows at 4.26 rows per variable.
//   atpg_bench blif [circuits] [-h]
//                               pure SAT per fault on the circuits named:
//                               BLIF files, or built-in ones as family:size
//                               (adder, multiplier, parity, comparator,
//                               consensus); without any, on every built-in
//                               one. Verdicts of circuits of at most 16
//                               inputs are checked by exhaustive simulation.
//   atpg_bench command [circuits] [atpg options]
//                               the atpg command through the interpreter
//                               (default flow, or with the options given):
//                               counts, coverage, efficiency, median time of
//                               three runs with the phase times, and the
//                               final test set simulated against every line.
//   atpg_bench seq [atpg options]
//                               atpg on generated sequential circuits
//                               (counters with enable 3-10 bits, shift
//                               registers 8-24, LFSRs 8-16): counts, DFS
//                               depth and states, tests and vectors, the
//                               sequential phase times, median of three.
//                               Target: k + 1 counter bits take at most 2.5
//                               times the STG traversal time of k bits.
//   atpg_bench short_tests
//                               atpg beside short_tests and short_tests -i
//                               on generated sequential circuits (counters
//                               3-8 bits, shift registers and LFSRs 8-16):
//                               tests, vectors in the test set, tested and
//                               untested faults, median time of three runs.
//   atpg_bench red_removal [options]
//                               red_removal in full and quick mode on 10,
//                               100 and 1000 consensus copies, ripple adders
//                               and multipliers: passes, removed nodes,
//                               literals, setups, median time of three runs,
//                               each result verified against the original.
//                               Target: 10 times the copies take at most
//                               120 times the time.
//   atpg_bench compare [circuits]
//                               atpg -r -f -F beside the pure-SAT mode:
//                               equal counts, one pattern block per detected
//                               fault, and the time of both.
//
// Targets: building and propagation are linear (10 times the length takes
// at most 12 times each time); the solve of a 10^6 implication chain takes
// under 1 s and of 10^6 chained rows under 2 s. Per fault, every verdict
// confirmed and no abort on the adders, parity trees and comparators; 10
// times the adder bits at most 120 times the time.
#include <cstdio>
#include <cstring>

#include "command_mode.h"
#include "espresso/espresso.h"
#include "node/node.h"
#include "quor.h"
#include "redund_mode.h"
#include "sat_per_fault.h"
#include "sat_workloads.h"
#include "sparse/sparse.h"

namespace {

int usage() {
    fprintf(stderr, "usage: atpg_bench sat | blif | command | compare | seq | short_tests | "
                    "red_removal "
                    "[circuits] [options]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    if (strcmp(argv[1], "sat") == 0) {
        run_sat_workloads();
        return 0;
    }
    int (*mode)(int, char**) = nullptr;
    if (strcmp(argv[1], "blif") == 0)
        mode = run_sat_per_fault;
    else if (strcmp(argv[1], "command") == 0)
        mode = run_command_mode;
    else if (strcmp(argv[1], "compare") == 0)
        mode = run_compare_mode;
    else if (strcmp(argv[1], "seq") == 0)
        mode = run_seq_mode;
    else if (strcmp(argv[1], "short_tests") == 0)
        mode = run_short_mode;
    else if (strcmp(argv[1], "red_removal") == 0)
        mode = run_redund_mode;
    if (!mode)
        return usage();

    define_cube_size(64);
    init_quor(0);
    int status = mode(argc - 2, argv + 2);
    end_quor();
    sf_cleanup();
    sm_cleanup();
    undefine_cube_size();
    return status;
}
