// Fanout optimisation through `map -F -W` with each fanout algorithm of the
// table alone ("noalg" always with it) and with the default set, on the
// generated 16x16 array multiplier (many small problems), an 8-to-256
// decoder (each input read 128 times in each polarity) and networks whose
// one input drives 100 or 500 NAND gates. Outputs are required at 0 and
// inputs drive 0.5 per unit of load, so every problem is a violation to
// reduce. Each run prints the time, the time of the same mapping without
// fanout optimisation ("none"), Most Negative Slack, Total Area, the buffer
// and inverter counts, and an equivalence check against the original (BDDs
// for the decoder and the fanout networks, random-vector simulation for the
// multiplier). Targets: a 100-sink problem under 0.2 s and a 500-sink one
// under 5 s per algorithm; the whole map -F of the multiplier under 10 s.
//   fanout_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "../arith_networks.h"
#include "../gate_circuits.h"
#include "../genlib/generated_library.h"
#include "../genlib/load_library.h"
#include "../network_checks.h"
#include "command/command.h"
#include "delay/delay.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"

namespace {

using clock_type = std::chrono::steady_clock;

// An xor gate besides the buffering gates.
const char* const XOR_GATE = "GATE xor2 5 O=a*!b+!a*b;\nPIN * UNKNOWN 2 999 1.9 0.5 1.9 0.5\n";

// One input a driving n NAND gates, each with an input of its own.
network_t* fanout_network(int n) {
    network_t* network = network_alloc();
    node_t* a = input(network, "a");
    for (int i = 0; i < n; i++)
        network_add_primary_output(network, gate(network, {a, input(network, "b" + std::to_string(i))}, {"0-", "-0"}));
    return network;
}

struct circuit_t {
    const char* name;
    network_t* (*make)(int);
    int size;
    bool bdd_check;
};

struct stats_t {
    double area = 0.0, most_negative = 0.0;
    int buffers = 0, inverters = 0;
};

// What print_map_stats reports of a mapped network.
stats_t map_stats(network_t* network) {
    delay_trace(network, DELAY_MODEL_LIBRARY);
    stats_t stats;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_INTERNAL) {
            stats.area += lib_get_gate_area(node);
            stats.inverters += node_function(node) == FUNC_INV;
            stats.buffers += node_function(node) == FUNC_BUF;
        } else if (node_type(node) == NODE_PO) {
            delay_time_t slack = delay_slack_time(node);
            stats.most_negative = std::min(stats.most_negative, std::min(slack.rise, slack.fall));
        }
    }
    return stats;
}

// The seconds of `map` with the options on a copy of the original; the
// mapped network in *mapped.
double timed_map(network_t* original, const std::string& algorithms, const char* options, network_t** mapped) {
    network_t* network = network_dup(original);
    com_execute(&network, "set_delay -R 0 -D 0.5");
    com_execute(&network, ("fanout_alg " + algorithms).c_str());
    auto start = clock_type::now();
    com_execute(&network, options);
    double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    *mapped = network;
    return seconds;
}

} // namespace

int main() {
    define_cube_size(64);
    init_quor(0);
    library_t* library = bench_library::load_library(std::string(bench_library::BUFFER_GATES) + XOR_GATE +
                                                        bench_library::CONSTANT_CELLS);
    lib_current_library = library;

    const circuit_t circuits[] = {{"fanout100", fanout_network, 100, true},
                                  {"fanout500", fanout_network, 500, true},
                                  {"decoder8", minterm_decoder, 8, true},
                                  {"mult16", arith_networks::array_multiplier, 16, false}};
    const std::string algorithms[] = {"noalg",     "lt_trees", "two_level", "mixed_lt_trees",
                                      "bottom_up", "balanced", "default"};
    const std::string default_set = "lt_trees two_level mixed_lt_trees bottom_up balanced";
    printf("%-10s %-15s %8s %8s %10s %9s %5s %5s %s\n", "circuit", "algorithms", "time s", "none s", "MNS",
           "area", "bufs", "invs", "check");
    for (const circuit_t& c : circuits) {
        network_t* original = c.make(c.size);
        network_t* plain;
        double baseline = timed_map(original, "noalg", "map -W", &plain);
        network_free(plain);
        for (const std::string& name : algorithms) {
            network_t* mapped;
            double seconds = timed_map(original, name == "default" ? default_set : name, "map -F -W", &mapped);
            stats_t stats = map_stats(mapped);
            bool equal = c.bdd_check ? network_verify(original, mapped, 1) : simulated_equal(original, mapped, 64, 7);
            printf("%-10s %-15s %8.3f %8.3f %10.2f %9.2f %5d %5d %s\n", c.name, name.c_str(), seconds, baseline,
                   stats.most_negative, stats.area, stats.buffers, stats.inverters,
                   equal ? (c.bdd_check ? "equal (BDD)" : "equal (sim)") : "DIFFERENT");
            fflush(stdout);
            network_free(mapped);
        }
        network_free(original);
    }
    lib_current_library = nullptr;
    lib_free(library);
    return 0;
}
