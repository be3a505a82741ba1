// Phase assignment (quick and good searches) on generated unmapped networks:
// the 16x16 array multiplier and a 64-bit ripple adder after
// tech_decomp -a 2 -o 2 and add_inverter. Each run prints the inverter count
// before and after, the time of the search and a random-vector check of the
// result against the original. Target: each run under 10 seconds.
// Mapped versions wait for the mapping driver.
//   phase_bench
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../arith_networks.h"
#include "../network_checks.h"
#include "decomp/decomp.h"
#include "espresso/espresso.h"
#include "phase/phase.h"
#include "quor.h"

namespace {

using clock_type = std::chrono::steady_clock;

int inverters_of(network_t* network) {
    int count = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_INTERNAL && node_function(node) == FUNC_INV)
            count++;
    }
    return count;
}

struct circuit_t {
    std::string name;
    std::function<network_t*()> build;
};

} // namespace

int main() {
    define_cube_size(64);
    quorout = stdout;
    quorerr = stderr;
    std::vector<circuit_t> circuits = {
        {"mult16x16", [] { return arith_networks::array_multiplier(16); }},
        {"ripple64", [] { return arith_networks::ripple_adder(64); }},
    };
    struct search_t {
        const char* name;
        void (*run)(network_t*);
    };
    const search_t searches[] = {{"quick", phase_quick}, {"good", phase_good}};
    printf("%-10s %-6s %8s %10s %10s %8s %6s\n", "circuit", "search", "nodes", "inv before",
           "inv after", "time(s)", "equal");
    for (const circuit_t& circuit : circuits) {
        network_t* original = circuit.build();
        network_t* prepared = network_dup(original);
        decomp_tech_network(prepared, 2, 2);
        add_inv_network(prepared);
        for (const search_t& search : searches) {
            network_t* network = network_dup(prepared);
            int before = inverters_of(network);
            clock_type::time_point start = clock_type::now();
            search.run(network);
            double seconds = std::chrono::duration<double>(clock_type::now() - start).count();
            int equal = simulated_equal(original, network, 64, 7);
            printf("%-10s %-6s %8d %10d %10d %8.2f %6s\n", circuit.name.c_str(), search.name,
                   network_num_internal(prepared), before, inverters_of(network), seconds,
                   equal ? "yes" : "NO");
            network_free(network);
        }
        network_free(prepared);
        network_free(original);
    }
    return 0;
}
