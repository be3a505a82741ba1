// Tree covering of generated circuits: ripple and carry-lookahead adders and
// array multipliers, decomposed into the library's NOR form, premapped,
// covered for area, for delay and at weight 0.5, and built into mapped
// networks, onto the small base library and onto the generated 60-gate
// library. Each run prints the subject nodes, the gates and area of the
// mapped network, the covering's arrival estimate, the times of premapping,
// covering and building, the peak memory and an equivalence check (BDDs for
// the adders up to 16 bits, random-vector simulation otherwise). The
// generated library gets constant cells, which premapping needs.
// Targets: each node tries every pattern rooted at it and patterns are of
// bounded size, so covering time grows linearly with the subject graph: the
// 16x16 multiplier (four times the nodes of the 8x8) covers in at most five
// times the 8x8's time, and is premapped, covered and built onto the 60-gate
// library in under 5 s.
//   treemap_bench [scale]
// With "scale", only the covering time per subject node of multipliers up
// to 32x32 in area mode.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../arith_networks.h"
#include "../child_measure.h"
#include "../genlib/generated_library.h"
#include "../genlib/load_library.h"
#include "../network_checks.h"
#include "decomp/decomp.h"
#include "error/error.h"
#include "espresso/espresso.h"
#include "genlib/genlib.h"
#include "io/io.h"
#include "map/map_internal.h"
#include "phase/phase.h"
#include "quor.h"
#include "sparse/sparse.h"
#include "util/util.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

const char* BASE_LIBRARY = "GATE zero 0 O=CONST0;\n"
                           "GATE one 0 O=CONST1;\n"
                           "GATE inv 1 O=!a; PIN a INV 1 999 1 0.2 1 0.2\n"
                           "GATE nand2 2 O=!(a*b); PIN * INV 1 999 1 0.2 1 0.2\n"
                           "GATE nor2 2 O=!(a+b); PIN * INV 1 999 1 0.2 1 0.2\n";

struct circuit_t {
    std::string name;
    std::function<network_t*()> make;
    bool bdd_check;
};

struct cover_mode_t {
    const char* name;
    double mode;
    int internal_fanout;
};

// Coverings timed per circuit; the best time counts.
constexpr int COVER_RUNS = 5;

// Figures written back by the child that maps one circuit.
enum figure_t {
    SUBJECT_NODES,
    GATES,
    AREA,
    ARRIVAL,
    PREMAP_SECONDS,
    COVER_SECONDS,
    BUILD_SECONDS,
    EQUAL,
    PEAK_MB,
    FIGURES
};

// Decomposes, premaps, covers and builds; the figures.
void map_circuit(const circuit_t& circuit, library_t* library, const cover_mode_t& mode,
                 double* figures) {
    network_t* network = circuit.make();
    network_t* original = network_dup(network);
    map_options_t options = DEFAULT_OPTIONS;
    options.mode = mode.mode;
    options.internal_fanout = mode.internal_fanout;

    /* decomposition and premapping */
    auto start = clock_type::now();
    decomp_quick_network(network);
    decomp_tech_network(network, 2, 0);
    add_inv_network(network);
    if (!map_check_form(network, library->nand_flag)) {
        fprintf(stderr, "%s: not in base form: %s", circuit.name.c_str(), error_string());
        exit(1);
    }
    map_add_inverter(network, 1);
    patch_constant_cells(network);
    tree_map_set_options(options);
    if (!do_tree_premap(network, library)) {
        fprintf(stderr, "%s: premap failed: %s", circuit.name.c_str(), error_string());
        exit(1);
    }
    figures[PREMAP_SECONDS] = seconds_since(start);
    figures[SUBJECT_NODES] = internal_count(network);

    /* covering, the best of a few runs, each after a fresh premapping */
    figures[COVER_SECONDS] = 1e30;
    for (int run = 0; run < COVER_RUNS; run++) {
        if (run > 0)
            do_tree_premap(network, library);
        start = clock_type::now();
        if (!tree_map(network, library, options)) {
            fprintf(stderr, "%s: covering failed: %s", circuit.name.c_str(), error_string());
            exit(1);
        }
        figures[COVER_SECONDS] = std::min(figures[COVER_SECONDS], seconds_since(start));
    }
    figures[ARRIVAL] = treemap::max_arrival_estimate;

    /* the mapped network */
    start = clock_type::now();
    network_t* mapped = map_build_network(network);
    figures[BUILD_SECONDS] = seconds_since(start);
    figures[GATES] = internal_count(mapped);
    figures[AREA] = bench_library::mapped_area(mapped);
    figures[EQUAL] = circuit.bdd_check ? network_verify(original, mapped, 1)
                                       : simulated_equal(original, mapped, 64, 7);

    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    figures[PEAK_MB] = usage.ru_maxrss / 1024.0;
    network_free(mapped);
    network_free(network);
    network_free(original);
}

circuit_t multiplier(int n) {
    return {"mult" + std::to_string(n) + "x" + std::to_string(n),
            [n] { return arith_networks::array_multiplier(n); }, false};
}

// The covering time per subject node of multipliers up to 32x32, area mode.
void scaling(library_t* library) {
    printf("  %-10s %8s %9s %12s\n", "circuit", "subject", "cover s", "us per node");
    for (int n : {8, 16, 24, 32}) {
        double figures[FIGURES] = {};
        circuit_t circuit = multiplier(n);
        cover_mode_t area = {"area", 0.0, 11};
        bool done = in_child(
            [&](int out) {
                map_circuit(circuit, library, area, figures);
                if (write(out, figures, sizeof figures) != (ssize_t)sizeof figures)
                    _exit(1);
            },
            figures, FIGURES);
        if (done)
            printf("  %-10s %8.0f %9.3f %12.3f\n", circuit.name.c_str(), figures[SUBJECT_NODES],
                   figures[COVER_SECONDS], 1e6 * figures[COVER_SECONDS] / figures[SUBJECT_NODES]);
    }
}

std::vector<circuit_t> circuits() {
    using namespace arith_networks;
    std::vector<circuit_t> list;
    for (int n : {8, 16, 32, 64})
        list.push_back({"ripple" + std::to_string(n), [n] { return ripple_adder(n); }, n <= 16});
    for (int n : {8, 16, 32, 64})
        list.push_back({"cla" + std::to_string(n), [n] { return lookahead_adder(n); }, n <= 16});
    for (int n : {4, 8, 12, 16})
        list.push_back(multiplier(n));
    return list;
}

} // namespace

int main(int argc, char** argv) {
    bool scale = argc > 1 && std::string(argv[1]) == "scale";
    define_cube_size(64);
    init_quor(0);
    struct {
        const char* name;
        std::string text;
    } libraries[] = {{"base", BASE_LIBRARY},
                     {"gen60", bench_library::generated_library() + bench_library::CONSTANT_CELLS}};
    const cover_mode_t modes[] = {{"area", 0.0, 11}, {"delay", 1.0, 0}, {"w0.5", 0.5, 0}};

    bool targets_met = true;
    for (const auto& l : libraries) {
        library_t* library = bench_library::load_library(l.text);
        lib_current_library = library;
        printf("library %s: %d gates\n", l.name, lsLength(library->gates));
        if (scale) {
            scaling(library);
            lib_current_library = nullptr;
            lib_free(library);
            continue;
        }
        printf("  %-10s %-6s %8s %7s %9s %8s %9s %9s %9s %8s %s\n", "circuit", "mode", "subject",
               "gates", "area", "arrival", "premap s", "cover s", "build s", "peak MB", "check");
        for (const cover_mode_t& mode : modes) {
            std::map<std::string, double> cover_seconds, total_seconds;
            for (const circuit_t& circuit : circuits()) {
                double figures[FIGURES] = {};
                bool done = in_child(
                    [&](int out) {
                        map_circuit(circuit, library, mode, figures);
                        if (write(out, figures, sizeof figures) != (ssize_t)sizeof figures)
                            _exit(1);
                    },
                    figures, FIGURES);
                if (!done) {
                    printf("  %-10s %-6s failed\n", circuit.name.c_str(), mode.name);
                    targets_met = false;
                    continue;
                }
                cover_seconds[circuit.name] = figures[COVER_SECONDS];
                total_seconds[circuit.name] =
                    figures[PREMAP_SECONDS] + figures[COVER_SECONDS] + figures[BUILD_SECONDS];
                const char* check = figures[EQUAL]
                                        ? (circuit.bdd_check ? "equal (BDD)" : "equal (simulation)")
                                        : "DIFFERENT";
                printf("  %-10s %-6s %8.0f %7.0f %9.2f %8.2f %9.3f %9.3f %9.3f %8.1f %s\n",
                       circuit.name.c_str(), mode.name, figures[SUBJECT_NODES], figures[GATES],
                       figures[AREA], figures[ARRIVAL], figures[PREMAP_SECONDS],
                       figures[COVER_SECONDS], figures[BUILD_SECONDS], figures[PEAK_MB], check);
                targets_met = targets_met && figures[EQUAL];
            }

            /* the targets of the multipliers */
            double small = cover_seconds["mult8x8"], large = cover_seconds["mult16x16"];
            bool linear = large <= 5.0 * small;
            printf("  cover time 16x16 / 8x8 = %.2f (target <= 5)%s\n", large / small,
                   linear ? "" : "  MISSED");
            targets_met = targets_met && linear;
            if (std::string(l.name) == "gen60") {
                double whole = total_seconds["mult16x16"];
                bool fast = whole < 5.0;
                printf("  16x16 onto the 60-gate library, premap + cover + build: %.3f s (target "
                       "< 5 s)%s\n",
                       whole, fast ? "" : "  MISSED");
                targets_met = targets_met && fast;
            }
        }
        lib_current_library = nullptr;
        lib_free(library);
    }
    printf("%s\n", targets_met ? "all targets met" : "some targets missed");
    end_quor();
    sf_cleanup();
    sm_cleanup();
    undefine_cube_size();
    return 0;
}
