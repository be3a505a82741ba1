// Node simplification figures, one line per network and simplify command:
// internal nodes, factored literals before and after, processor time of the
// command, and whether the outputs still compute the same functions.
// - generated circuits (ripple-carry adders and array multipliers) after
//   "decomp; tech_decomp -a 2 -o 2", of about 10^3, 10^4 and 10^5 nodes,
//   with the time ratio to the circuit of a tenth of the nodes;
// - the PLAs of ../shared/data/pla read as networks (one node per output)
//   after "decomp".
// Commands: "simplify" (support don't cares), "simplify -d",
// "simplify -m nocomp" and "simplify -m dcsimp". The check: "bdd" is
// network_verify with BDDs (networks of at most 16 inputs), "sim" random
// simulation of 1024 vectors.
//
//   simplify_bench [limit_seconds [pla|circuits|all [default|d|nocomp|dcsimp]]]
//
// limit_seconds (default 60) bounds the processor time of one command on
// one network (">limit" beyond).
//
// Target: each node's support don't-care work is bounded by the cube and
// literal limits, so ten times the nodes take at most twelve times the time.
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "../gate_circuits.h"
#include "../network/bench_measure.h"
#include "../network_checks.h"
#include "../pla_files.h"
#include "command/command.h"
#include "factor/factor.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"

namespace {

constexpr int kWords = 16; // 1024 vectors

struct Command {
    const char* name;
    const char* line;
};

const Command commands[] = {{"default", "simplify"},
                            {"d", "simplify -d"},
                            {"nocomp", "simplify -m nocomp"},
                            {"dcsimp", "simplify -m dcsimp"}};
constexpr int kCommands = sizeof commands / sizeof commands[0];

// The command asked for on the command line, or empty for all.
std::string only_command;

bool wanted(const Command& command) { return only_command.empty() || only_command == command.name; }

// Figures: nodes, factored literals before, after, seconds, equal (1/0),
// checked by BDDs (1/0); nodes -1 when nothing was built.
constexpr int kFigures = 6;

// Builds the network in a child process, rewrites it with `prepare` and runs
// the command on it, ended after `limit` seconds of processor time. False
// past the limit.
bool measure(const std::function<network_t*()>& make, const char* prepare, const Command& command,
             int limit, double* figures) {
    return in_child(
        [&](int out) {
            double result[kFigures] = {-1, 0, 0, 0, 0, 0};
            define_cube_size(64);
            init_quor(0);
            network_t* network = make();
            if (network) {
                com_execute(&network, prepare);
                network_t* original = network_dup(network);
                result[0] = network_num_internal(network);
                result[1] = network_factored_literals(network);
                itimerval timer = {{0, 0}, {limit, 0}};
                setitimer(ITIMER_VIRTUAL, &timer, nullptr);
                double start = cpu_seconds();
                com_execute(&network, command.line);
                result[3] = cpu_seconds() - start;
                timer.it_value.tv_sec = 0;
                setitimer(ITIMER_VIRTUAL, &timer, nullptr);
                result[2] = network_factored_literals(network);
                result[5] = network_num_pi(network) <= 16;
                result[4] = result[5] ? network_verify(original, network, 1) == 1
                                      : simulated_equal(original, network, kWords, 7);
            }
            ssize_t written = write(out, result, sizeof result);
            (void)written;
        },
        figures, kFigures);
}

// One line for a command on a network, without its end; false when it did
// not end in time or there was no network.
bool report(const std::string& item, const std::function<network_t*()>& make, const char* prepare,
            const Command& command, int limit, double* figures) {
    if (!measure(make, prepare, command, limit, figures)) {
        printf("%s %s >%d", item.c_str(), command.name, limit);
        return false;
    }
    if (figures[0] < 0) {
        printf("# %s: not read", item.c_str());
        return false;
    }
    printf("%s %s %.0f %.0f %.0f %.3f %s %s", item.c_str(), command.name, figures[0], figures[1],
           figures[2], figures[3], figures[5] ? "bdd" : "sim", figures[4] ? "equal" : "DIFFERENT");
    return true;
}

void pla_networks(int limit) {
    std::vector<std::string> files = pla_files(PLA_DATA_DIR);
    if (files.empty()) {
        printf("# PLAs of %s: none found\n", PLA_DATA_DIR);
        return;
    }
    printf("# pla command: nodes, factored literals before, after, cpu s, check\n");
    double totals[kCommands] = {};
    for (const std::string& path : files) {
        std::string item = path.substr(path.rfind('/') + 1);
        for (int c = 0; c < kCommands; c++) {
            if (!wanted(commands[c]))
                continue;
            double figures[kFigures];
            if (report(
                    item, [&] { return read_pla_file(path); }, "decomp", commands[c], limit,
                    figures))
                totals[c] += figures[3];
            printf("\n");
        }
    }
    for (int c = 0; c < kCommands; c++)
        if (wanted(commands[c]))
            printf("# all PLAs, %s: %.3f s (those within the limit)\n", commands[c].name,
                   totals[c]);
}

void circuits(int limit) {
    printf("# circuit command: nodes, factored literals before, after, cpu s, check, ratio "
           "of the time to the circuit of about 1/10 the nodes (target <= 12) and of the nodes\n");
    struct Circuit {
        const char* name;
        network_t* (*build)(int);
        int sizes[3];
    };
    const Circuit circuits[] = {
        {"ripple", ripple_adder, {100, 1000, 10000}},
        {"multiplier", array_multiplier, {10, 32, 100}},
    };
    for (const Circuit& circuit : circuits)
        for (int c = 0; c < kCommands; c++) {
            if (!wanted(commands[c]))
                continue;
            double previous = 0, previous_nodes = 0;
            for (int size : circuit.sizes) {
                double figures[kFigures];
                bool done = report(
                    circuit.name + std::to_string(size), [&] { return circuit.build(size); },
                    "decomp; tech_decomp -a 2 -o 2", commands[c], limit, figures);
                if (done && previous > 0)
                    printf(" ratio %.2f (nodes %.2f)", figures[3] / previous,
                           figures[0] / previous_nodes);
                printf("\n");
                previous = done ? figures[3] : 0;
                previous_nodes = figures[0];
            }
        }
}

} // namespace

int main(int argc, char** argv) {
    int limit = argc > 1 ? atoi(argv[1]) : 60;
    if (limit < 1)
        limit = 1;
    std::string part = argc > 2 ? argv[2] : "";
    only_command = argc > 3 ? argv[3] : "";
    if (part != "pla")
        circuits(limit);
    if (part != "circuits")
        pla_networks(limit);
    return 0;
}
