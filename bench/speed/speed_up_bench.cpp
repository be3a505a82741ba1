// The older speed-up engine and its decompositions on generated networks.
//   speed_up_bench passes  : the initial decomposition and five passes of
//       speed_up_network (the first is what speed_up -f -c runs) on
//       ripple-carry adders of 8 to 64 bits and random DAGs of 100 to 2,000
//       nodes under the unit and unit-fanout models: latest arrival before
//       and after each pass, area, time, the cutset order's share, and a
//       check by simulation against the original.
//   speed_up_bench decomp  : speed_decomp on random nodes of 20 to 199
//       cubes with 1 and 3 attempts, and the AND tree of single cubes of 100
//       to 10,000 literals: time and output arrival before and after.
//   speed_up_bench decomp [seconds] : the decompositions, each wide node
//       in a child process given that many seconds (default 120).
//   speed_up_bench andtree [literals] : the AND trees alone (or the one of
//       that size).
//   speed_up_bench node <cubes> <inputs> <tries> [seed] : one kernel
//       decomposition in this process (for profiling; the seed picks another
//       random node of that size).
// Without an argument everything runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "../cube_nodes.h"
#include "../gate_circuits.h"
#include "../network_checks.h"
#include "maxflow/maxflow.h"
#include "network/network.h"
#include "network/network_test_support.h"
#include "quor.h"
#include "speed/speed.h"
#include "speed_bench.h"

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

speed_options_t default_options(delay_model_t model) { return speed_bench::default_options(model, 0); }

using speed_bench::latest_arrival;
using speed_bench::random_dag;

/* ---- passes ---- */

// Seconds of the cutset order alone on the pass's cut (the pass computes it
// again itself).
double order_seconds(network_t* network, speed_options_t* options) {
    delay_trace(network, options->model);
    set_speed_thresh(network, options);
    st_table_t* weights = speed_compute_weight(network, options, nullptr);
    array_t* cut = cutset(network, weights);
    auto start = clock_type::now();
    array_t* order = sp_generate_revised_order(cut, options, nullptr);
    double seconds = seconds_since(start);
    array_free(order);
    array_free(cut);
    st_free_table(weights);
    return seconds;
}

void run_passes(const char* name, network_t* original, delay_model_t model) {
    network_t* network = network_dup(original);
    speed_options_t options = default_options(model);
    options.req_times_set = 0;
    auto start = clock_type::now();
    speed_init_decomp(network, &options);
    double decomp = seconds_since(start);
    printf("%-10s %-11s init %7.3f s  arrival %7.2f  area %7.1f\n", name,
           model == DELAY_MODEL_UNIT ? "unit" : "unit-fanout", decomp,
           latest_arrival(network, model), sp_get_netw_area(network));
    for (int pass = 1; pass <= 5; pass++) {
        double before = latest_arrival(network, model);
        double order = order_seconds(network, &options);
        start = clock_type::now();
        speed_up_network(network, &options);
        double seconds = seconds_since(start);
        double after = latest_arrival(network, model);
        printf("    pass %d  %7.2f -> %7.2f  area %7.1f  %8.3f s  order %5.1f%%\n", pass, before,
               after, sp_get_netw_area(network), seconds, seconds > 0 ? 100 * order / seconds : 0.0);
    }
    printf("    check %s\n", simulated_equal(original, network, 16, 5) ? "equal" : "DIFFERENT");
    network_free(network);
}

void passes() {
    for (delay_model_t model : {DELAY_MODEL_UNIT, DELAY_MODEL_UNIT_FANOUT}) {
        for (int bits : {8, 16, 32, 64}) {
            network_t* adder = ripple_adder(bits);
            run_passes(("adder" + std::to_string(bits)).c_str(), adder, model);
            network_free(adder);
        }
        for (int nodes : {100, 500, 1000, 2000}) {
            network_t* dag = random_dag(nodes);
            run_passes(("dag" + std::to_string(nodes)).c_str(), dag, model);
            network_free(dag);
        }
    }
}

/* ---- decompositions ---- */

// A network of `inputs` inputs with random arrivals and one node over them
// made by `make`.
template <typename Make> network_t* single_node_network(int inputs, unsigned seed, Make make) {
    std::mt19937 random(seed);
    network_t* network = network_alloc();
    std::vector<node_t*> fanins;
    for (int i = 0; i < inputs; i++) {
        node_t* pi = input(network, "x" + std::to_string(i));
        double arrival = (double)(random() % 100) / 10.0;
        delay_set_parameter(pi, DELAY_ARRIVAL_RISE, arrival);
        delay_set_parameter(pi, DELAY_ARRIVAL_FALL, arrival);
        fanins.push_back(pi);
    }
    node_t* node = make(random, fanins);
    network_add_node(network, node);
    network_add_primary_output(network, node);
    return network;
}

node_t* root_of(network_t* network) { return node_get_fanin(network_get_po(network, 0), 0); }

// One kernel decomposition of a random node: seconds, arrival before and
// after, 1 when the result simulates equal, and the result's structure
// fingerprint (low 32 bits, so the child process can hand it back).
void decompose_random_node(int cubes, int inputs, int tries, double* figures, unsigned seed = 0) {
    network_t* network =
        single_node_network(inputs, cubes * 31 + inputs + seed, [&](std::mt19937& r, auto& f) {
            return random_node(r, f, cubes);
        });
    speed_options_t options = default_options(DELAY_MODEL_UNIT);
    options.num_tries = tries;
    figures[1] = latest_arrival(network, DELAY_MODEL_UNIT);
    network_t* original = network_dup(network);
    speed_delay_trace(network, &options);
    auto start = clock_type::now();
    node_t* root = root_of(network);
    array_t* array = speed_decomp(root, &options, 1);
    speed_replace(network, root, array, &options);
    array_free(array);
    figures[0] = seconds_since(start);
    figures[2] = latest_arrival(network, DELAY_MODEL_UNIT);
    figures[3] = simulated_equal(original, network, 8, 3);
    figures[4] = (double)(structure_fingerprint(network) & 0xffffffffu);
    network_free(original);
    network_free(network);
}

void decompositions(double limit) {
    /* kernel-based decomposition of wide nodes, each run in a child process
       given `limit` seconds */
    for (int tries : {1, 3}) {
        for (int cubes : {20, 50, 100, 199}) {
            double largest = 0.0;
            bool over = false;
            for (int inputs = 12; inputs <= 16 && !over; inputs += 2) {
                double figures[5];
                if (!within_limit([&](double* f) { decompose_random_node(cubes, inputs, tries, f); },
                                  figures, 5, limit)) {
                    printf("decomp %3d cubes %2d inputs tries %d  over %.0f s\n", cubes, inputs,
                           tries, limit);
                    over = true;
                    break;
                }
                largest = std::max(largest, figures[0]);
                printf("decomp %3d cubes %2d inputs tries %d  %8.3f s  arrival %6.2f -> %6.2f  %s"
                       "  structure %08lx\n",
                       cubes, inputs, tries, figures[0], figures[1], figures[2],
                       figures[3] ? "equal" : "DIFFERENT", (unsigned long)figures[4]);
            }
            printf("decomp %3d cubes tries %d  largest %s%.3f s%s\n", cubes, tries,
                   over ? "over " : "", over ? limit : largest,
                   cubes == 199 ? "  (target 5 s)" : "");
            fflush(stdout);
        }
    }
}

void and_trees(int only_size) {
    /* the AND tree of one cube */
    double previous = 0.0;
    for (int literals : {100, 1000, 10000}) {
        if (only_size > 0 && literals != only_size)
            continue;
        network_t* network =
            single_node_network(literals, literals, [&](std::mt19937&, std::vector<node_t*>& f) {
                return cube_node(f, std::vector<std::string>{std::string(f.size(), '1')});
            });
        speed_options_t options = default_options(DELAY_MODEL_UNIT);
        double before = latest_arrival(network, DELAY_MODEL_UNIT);
        network_t* original = network_dup(network);
        speed_delay_trace(network, &options);
        auto start = clock_type::now();
        speed_and_decomp(network, root_of(network), &options, 0);
        double seconds = seconds_since(start);
        double after = latest_arrival(network, DELAY_MODEL_UNIT);
        printf("and tree %5d literals  %8.3f s  arrival %6.2f -> %6.2f  %s  structure %016llx",
               literals, seconds, before, after,
               simulated_equal(original, network, 4, 5) ? "equal" : "DIFFERENT",
               (unsigned long long)structure_fingerprint(network));
        network_free(original);
        if (previous > 0)
            printf("  %.1fx the previous size (target 120x)", seconds / previous);
        if (literals == 10000)
            printf("  (target 2 s)");
        printf("\n");
        previous = seconds;
        network_free(network);
    }
}

} // namespace

int main(int argc, char** argv) {
    define_cube_size(64);
    init_quor(0);
    bool all = argc < 2;
    if (all || strcmp(argv[1], "passes") == 0)
        passes();
    if (all || strcmp(argv[1], "decomp") == 0)
        decompositions(argc > 2 ? atof(argv[2]) : 120.0);
    if (all || strcmp(argv[1], "decomp") == 0 || strcmp(argv[1], "andtree") == 0)
        and_trees(!all && argc > 2 && strcmp(argv[1], "andtree") == 0 ? atoi(argv[2]) : 0);
    if (!all && strcmp(argv[1], "node") == 0 && argc > 4) {
        double figures[5];
        decompose_random_node(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), figures,
                              argc > 5 ? (unsigned)atoi(argv[5]) : 0);
        printf("node %s cubes %s inputs tries %s  %8.3f s  arrival %6.2f -> %6.2f  %s  structure "
               "%08lx\n",
               argv[2], argv[3], argv[4], figures[0], figures[1], figures[2],
               figures[3] ? "equal" : "DIFFERENT", (unsigned long)figures[4]);
    }
    end_quor();
    return 0;
}
