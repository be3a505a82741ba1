// Full simplification figures, one line per circuit and command: internal
// nodes, factored literals before and after, the most BDD nodes the manager
// held, processor time of the command (least of three runs), peak resident memory, and the
// verdict of the BDD comparison of the outputs (as _bdd_verify gives it).
// Circuits: ripple-carry adders of 8 to 64 bits and array multipliers of
// 4x4 to 8x8, each after "decomp; tech_decomp -a 2 -o 2"; commands
// "full_simplify" and "full_simplify -d".
//
//   full_simplify_bench [limit_seconds]
//
// limit_seconds (default 120) bounds one command on one circuit.
//
// Target: under the depth-first order the adders' BDDs grow linearly and
// each node's range involves a bounded number of fanins, so doubling the
// width at most triples the time (ratio printed); multipliers are reported
// only.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../arith_networks.h"
#include "../child_measure.h"
#include "../network/bench_measure.h"
#include "command/command.h"
#include "factor/factor.h"
#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "node/node.h"
#include "quor.h"
#include "simplify/simplify.h"

namespace {

// Figures: nodes, literals before, after, peak BDD nodes, seconds, peak
// memory (MiB), verdict (1 equal).
constexpr int kFigures = 7;
// Runs of the command, each on a fresh copy; the least time is reported.
constexpr int kRuns = 3;

void measure(network_t* (*build)(int), int size, const char* line, double* figures) {
    for (int i = 0; i < kFigures; i++)
        figures[i] = -1;
    define_cube_size(64);
    init_quor(0);
    network_t* network = build(size);
    com_execute(&network, "decomp; tech_decomp -a 2 -o 2");
    network_t* original = network_dup(network);
    figures[0] = network_num_internal(network);
    figures[1] = network_factored_literals(network);
    /* the least time of a few runs on copies, the last copy kept */
    for (int run = 0; run < kRuns; run++) {
        network_free(network);
        network = network_dup(original);
        double start = cpu_seconds();
        com_execute(&network, line);
        double seconds = cpu_seconds() - start;
        if (run == 0 || seconds < figures[4])
            figures[4] = seconds;
    }
    figures[2] = network_factored_literals(network);
    figures[3] = (double)full_simplify_peak_nodes;
    figures[5] = peak_rss_mib();
    figures[6] = ntbdd_verify_network(original, network, 0, 0);
}

void circuits(int limit) {
    printf("# circuit command: nodes, factored literals before, after, peak BDD nodes, cpu s, "
           "peak MiB, _bdd_verify verdict; adders: time ratio to half the width "
           "(target <= 3)\n");
    struct Circuit {
        const char* name;
        network_t* (*build)(int);
        int sizes[4];
        bool ratio;
    };
    const Circuit circuits[] = {
        {"ripple", arith_networks::ripple_adder, {8, 16, 32, 64}, true},
        {"multiplier", arith_networks::array_multiplier, {4, 6, 8, 0}, false},
    };
    const char* lines[] = {"full_simplify", "full_simplify -d"};
    for (const Circuit& circuit : circuits)
        for (const char* line : lines) {
            double previous = 0;
            for (int size : circuit.sizes) {
                if (size == 0)
                    continue;
                double figures[kFigures];
                std::string item = circuit.name + std::to_string(size);
                bool done = within_limit(
                    [&](double* f) { measure(circuit.build, size, line, f); }, figures, kFigures,
                    limit);
                if (!done) {
                    printf("%s \"%s\" >%d s\n", item.c_str(), line, limit);
                    previous = 0;
                    continue;
                }
                printf("%s \"%s\" %.0f %.0f %.0f %.0f %.3f %.1f %s", item.c_str(), line,
                       figures[0], figures[1], figures[2], figures[3], figures[4], figures[5],
                       figures[6] == 1 ? "equal" : "DIFFERENT");
                if (circuit.ratio && previous > 0)
                    printf(" ratio %.2f", figures[4] / previous);
                printf("\n");
                previous = figures[4] > 0.001 ? figures[4] : 0.001;
            }
        }
}

} // namespace

int main(int argc, char** argv) {
    int limit = argc > 1 ? atoi(argv[1]) : 120;
    circuits(limit < 1 ? 1 : limit);
    return 0;
}
