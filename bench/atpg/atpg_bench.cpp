// Test-generation benchmark, run by hand on a Release build:
//
//   atpg_bench sat    generated problems of the SAT solver: implication
//                     chains and chained rows of 10^4 to 10^6 literals
//                     (build and solve time, peak memory), pigeonhole n+1->n
//                     for n = 2..8 with and without fast SAT, and random
//                     three-literal rows at 4.26 rows per variable.
//
// Targets: building and propagation are linear (10 times the length takes
// at most 12 times each time); the solve of a 10^6 implication chain takes
// under 1 s and of 10^6 chained rows under 2 s.
#include <cstdio>
#include <cstring>

#include "sat_workloads.h"

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "sat") == 0) {
        run_sat_workloads();
        return 0;
    }
    fprintf(stderr, "usage: atpg_bench sat\n");
    return 2;
}
