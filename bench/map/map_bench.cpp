// The whole mapping flow on generated circuits: ripple-carry adders of 16
// and 64 bits, array multipliers of 8, 12 and 16 bits and two random PLAs of
// 20 inputs and 300 cubes, onto the generated 60-gate library with AOI/OAI
// gates and several sizes per function. Each run prints the time, Total
// Area, Gate Count, buffer and inverter counts, the maximum arrival (library
// delay model), the time per subject node and an equivalence check against
// the original (BDDs for the adders, the PLAs and the 8-bit multiplier,
// random-vector simulation for the larger multipliers).
//   map_bench          `map`, `map -m 1` and area mode without internal
//                      fanout; target: the 16x16 multiplier maps in under 5 s.
//   map_bench delay    delay-oriented covering `map -n 1` and iterated
//                      `map -n 1 -I 2` against `map -m 1` and `map -F`;
//                      targets: `-n 1` of the 16x16 multiplier under 20 s (at
//                      most about four times `-m 1`), `-I 2` under three
//                      times `-n 1`, and the arrival of `-n 1` no worse than
//                      that of `-m 1`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "../arith_networks.h"
#include "../genlib/generated_library.h"
#include "../genlib/load_library.h"
#include "../network_checks.h"
#include "../random_pla.h"
#include "delay/delay.h"
#include "error/error.h"
#include "espresso/espresso.h"
#include "genlib/genlib.h"
#include "io/io.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"

namespace {

using clock_type = std::chrono::steady_clock;

struct circuit_t {
    const char* name;
    network_t* (*make)(int);
    int size;
    bool bdd_check;
};

double max_arrival(network_t* network) {
    delay_trace(network, DELAY_MODEL_LIBRARY);
    double worst = 0.0;
    lsGen_t* gen;
    node_t* po;
    foreach_primary_output(network, gen, po) {
        delay_time_t arrival = delay_arrival_time(po);
        worst = std::max(worst, std::max(arrival.rise, arrival.fall));
    }
    return worst;
}

network_t* pla_circuit(int seed) { return random_pla(seed); }


// Options of a mode given as words after "map", warnings off.
map_options_t options_of(const char* mode) {
    std::vector<std::string> words = {"map", "-W"};
    std::string text = mode;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    map_options_t options;
    map_fill_options(&options, (int)argv.size(), argv.data());
    return options;
}

} // namespace

int main(int argc, char** argv) {
    define_cube_size(64);
    init_quor(0);
    library_t* library = bench_library::load_library(bench_library::generated_library() +
                                                   bench_library::CONSTANT_CELLS);
    lib_current_library = library;
    printf("library gen60: %d gates\n", lsLength(library->gates));

    const circuit_t circuits[] = {{"ripple16", arith_networks::ripple_adder, 16, true},
                                  {"ripple64", arith_networks::ripple_adder, 64, true},
                                  {"mult8", arith_networks::array_multiplier, 8, true},
                                  {"mult12", arith_networks::array_multiplier, 12, false},
                                  {"mult16", arith_networks::array_multiplier, 16, false},
                                  {"pla1", pla_circuit, 1, true},
                                  {"pla2", pla_circuit, 2, true}};
    // "-m 0 -f 0": area mode without overlapping covers at multi-fanout nodes.
    const std::vector<const char*> area_modes = {"-m 0", "-m 1", "-m 0 -f 0"};
    const std::vector<const char*> delay_modes = {"-n 1", "-n 1 -F", "-n 1 -I 2", "-m 1", "-m 1 -F", "-F"};
    bool delay = argc > 1 && std::string(argv[1]) == "delay";
    const std::vector<const char*>& modes = delay ? delay_modes : area_modes;
    printf("%-9s %-9s %8s %9s %6s %5s %5s %9s %10s %s\n", "circuit", "mode", "time s", "area", "gates",
           "bufs", "invs", "arrival", "us/node", "check");
    for (const circuit_t& c : circuits) {
        for (const char* mode : modes) {
            network_t* original = c.make(c.size);
            network_t* work = network_dup(original);
            map_options_t options = options_of(mode);
            auto start = clock_type::now();
            network_t* mapped = complete_map_interface(work, &options);
            double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
            if (!mapped) {
                printf("%-9s %-9s failed: %s", c.name, mode, error_string());
                network_free(work);
                network_free(original);
                continue;
            }
            int subject = network_num_internal(work);
            double area = 0.0;
            int gates = 0, buffers = 0, inverters = 0;
            lsGen_t* gen;
            node_t* node;
            foreach_node(mapped, gen, node) {
                if (node_type(node) == NODE_INTERNAL) {
                    area += lib_get_gate_area(node);
                    gates++;
                    buffers += node_function(node) == FUNC_BUF;
                    inverters += node_function(node) == FUNC_INV;
                }
            }
            double arrival = max_arrival(mapped);
            bool equal = c.bdd_check ? network_verify(original, mapped, 1)
                                     : simulated_equal(original, mapped, 64, 7);
            printf("%-9s %-9s %8.3f %9.2f %6d %5d %5d %9.2f %10.3f %s\n", c.name, mode, seconds, area, gates,
                   buffers, inverters, arrival, 1e6 * seconds / std::max(subject, 1),
                   equal ? (c.bdd_check ? "equal (BDD)" : "equal (sim)") : "DIFFERENT");
            fflush(stdout);
            network_free(mapped);
            network_free(work);
            network_free(original);
        }
    }
    lib_current_library = nullptr;
    lib_free(library);
    return 0;
}
