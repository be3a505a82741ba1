// Phase assignment (quick and good searches) on generated networks: the 16x16
// array multiplier, a 64-bit ripple adder and two random 20-input PLAs, each
// unmapped (after tech_decomp -a 2 -o 2 and add_inverter) and mapped in area
// mode onto the generated 60-gate library. Each run, in a child process of
// its own, prints the inverter count (unmapped) or the Total Area (mapped)
// before and after, the time of the search, the child's peak memory and a
// random-vector check of the result against the original.
// Target: each run under 10 seconds.
//   phase_bench
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../arith_networks.h"
#include "../child_measure.h"
#include "../genlib/generated_library.h"
#include "../genlib/load_library.h"
#include "../network_checks.h"
#include "../random_pla.h"
#include "decomp/decomp.h"
#include "espresso/espresso.h"
#include "error/error.h"
#include "map/map_internal.h"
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

struct search_t {
    const char* name;
    void (*run)(network_t*);
};

// The figures one run reports from its child.
enum { NODES, BEFORE, AFTER, SECONDS, EQUAL, PEAK_KB, FIGURES };

// Runs `search` on a copy of `prepared` (measured by `measure`: inverters or
// area) in a child process and prints one line.
void run_search(const std::string& name, const char* kind, const search_t& search,
                network_t* original, network_t* prepared,
                const std::function<double(network_t*)>& measure) {
    double figures[FIGURES] = {0};
    bool reported = in_child(
        [&](int out) {
            network_t* network = network_dup(prepared);
            double f[FIGURES];
            f[NODES] = network_num_internal(network);
            f[BEFORE] = measure(network);
            clock_type::time_point start = clock_type::now();
            search.run(network);
            f[SECONDS] = std::chrono::duration<double>(clock_type::now() - start).count();
            f[AFTER] = measure(network);
            f[EQUAL] = simulated_equal(original, network, 64, 7);
            rusage usage;
            getrusage(RUSAGE_SELF, &usage);
            f[PEAK_KB] = (double)usage.ru_maxrss;
            if (write(out, f, sizeof f) != (ssize_t)sizeof f)
                _exit(1);
        },
        figures, FIGURES);
    if (!reported) {
        printf("%-10s %-8s %-6s  run failed\n", name.c_str(), kind, search.name);
        return;
    }
    printf("%-10s %-8s %-6s %7.0f %10.2f %10.2f %8.2f %8.1f %6s\n", name.c_str(), kind,
           search.name, figures[NODES], figures[BEFORE], figures[AFTER], figures[SECONDS],
           figures[PEAK_KB] / 1024.0, figures[EQUAL] ? "yes" : "NO");
}

} // namespace

int main() {
    define_cube_size(64);
    init_quor(0);
    quorout = stdout;
    quorerr = stderr;
    library_t* library = bench_library::load_library(bench_library::generated_library() +
                                                     bench_library::CONSTANT_CELLS);
    std::vector<circuit_t> circuits = {
        {"mult16x16", [] { return arith_networks::array_multiplier(16); }},
        {"ripple64", [] { return arith_networks::ripple_adder(64); }},
        {"pla1", [] { return random_pla(1); }},
        {"pla2", [] { return random_pla(2); }},
    };
    const search_t searches[] = {{"quick", phase_quick}, {"good", phase_good}};
    printf("unmapped: inverters before/after; mapped (gen60, map -m 0): Total Area before/after\n");
    printf("%-10s %-8s %-6s %7s %10s %10s %8s %8s %6s\n", "circuit", "kind", "search", "nodes",
           "before", "after", "time(s)", "peak MB", "equal");
    for (const circuit_t& circuit : circuits) {
        network_t* original = circuit.build();
        if (!original) {
            printf("%-10s cannot be built\n", circuit.name.c_str());
            continue;
        }

        /* unmapped: two-input gates with explicit inverters */
        lib_current_library = nullptr;
        network_t* prepared = network_dup(original);
        decomp_tech_network(prepared, 2, 2);
        add_inv_network(prepared);
        for (const search_t& search : searches)
            run_search(circuit.name, "unmapped", search, original, prepared,
                       [](network_t* n) { return (double)inverters_of(n); });
        network_free(prepared);

        /* mapped: area mode onto the generated library */
        lib_current_library = library;
        network_t* work = network_dup(original);
        network_t* mapped = map_network(work, library, 0.0, 1, 1);
        network_free(work);
        if (!mapped) {
            printf("%-10s mapping failed: %s", circuit.name.c_str(), error_string());
        } else {
            for (const search_t& search : searches)
                run_search(circuit.name, "mapped", search, original, mapped,
                           bench_library::mapped_area);
            network_free(mapped);
        }
        network_free(original);
    }
    lib_current_library = nullptr;
    lib_free(library);
    return 0;
}
