// fx over whole networks, one line per network: the pair count (cube pairs
// of one node, summed), the divisors extracted (nodes added), the literals
// before and after, the processor time, the peak memory of the run and
// whether every output still computes what it did: by BDDs ("equal bdd")
// for networks of at most 16 inputs, where the BDDs stay small, otherwise by
// random-vector simulation of 4096 vectors ("equal sim") against the network
// as read. The networks are the PLAs
// of ../shared/data/pla read with one node per output, and generated
// multi-level networks of 1000 to 128000 nodes of at most 20 cubes each,
// doubling in size. Each run is a child process of its own under a
// (wall-clock) time limit; one that exceeds it is reported as ">limit".
//
//   fx_bench [limit_seconds [name_part]]   (default 60, all)
//
// Targets: every shared PLA finishes within 10 s; on the generated networks
// doubling the network at most 2.5 times the time.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "../network/bench_measure.h"
#include "../network_checks.h"
#include "../pla_files.h"
#include "command/command.h"
#include "io/io.h"
#include "network/network.h"
#include "network/network_test_support.h"
#include "ntbdd/ntbdd.h"
#include "node/node.h"
#include "quor.h"

namespace {

struct figures_t {
    double pairs, added, literals_before, literals_after, seconds, peak_mib, equal;
};
constexpr int figure_count = 7;
// Networks of at most this many inputs are compared by BDDs.
constexpr int bdd_input_limit = 16;

double pair_count(network_t* network) {
    double pairs = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        node_function_t f = node_function(node);
        if (f == FUNC_AND || f == FUNC_OR || f == FUNC_COMPLEX) {
            double c = node->F->count;
            pairs += c * (c - 1) / 2;
        }
    }
    return pairs;
}

void run_fx(network_t* original, figures_t* figures) {
    network_t* network = network_dup(original);
    figures->pairs = pair_count(network);
    figures->literals_before = (double)sop_literals(network);
    int nodes = network_num_internal(network);
    double start = cpu_seconds();
    com_execute(&network, "fx");
    figures->seconds = cpu_seconds() - start;
    figures->peak_mib = peak_rss_mib();
    figures->literals_after = (double)sop_literals(network);
    figures->added = network_num_internal(network) - nodes;
    bool small = network_num_pi(original) <= bdd_input_limit;
    figures->equal = small ? 2.0 * ntbdd_verify_network(original, network, 0, 1)
                           : simulated_equal(original, network, 64, 1);
}

// One line; the seconds, or the limit when exceeded.
double run_network(const std::string& name, network_t* network, double limit, int* unequal) {
    figures_t f;
    bool done = within_limit([&](double*) { run_fx(network, &f); }, (double*)&f, figure_count, limit);
    if (!done) {
        printf("%-18s %10s %7s %8s %8s %9s %8s\n", name.c_str(), "-", "-", "-", "-", ">limit", "-");
        fflush(stdout);
        return limit;
    }
    printf("%-18s %10.0f %7.0f %8.0f %8.0f %9.3f %8.1f %s\n", name.c_str(), f.pairs, f.added,
           f.literals_before, f.literals_after, f.seconds, f.peak_mib,
           f.equal == 2 ? "equal bdd" : f.equal ? "equal sim" : "DIFFERENT");
    fflush(stdout);
    *unequal += !f.equal;
    return f.seconds;
}

// A network of about `size` nodes: one input in fifty, internal nodes over
// three to eight earlier nodes (mostly among the last 256) with 1 to 20
// random cubes, reduced as the reader leaves nodes; every node without
// fanout drives an output.
network_t* fx_network(int size, unsigned seed) {
    std::mt19937 random(seed);
    network_t* network = network_alloc();
    int inputs = std::max(size / 50, 8);
    std::vector<node_t*> nodes;
    for (int i = 0; i < inputs; i++)
        nodes.push_back(network_test::add_input(network, ("i" + std::to_string(i)).c_str()));
    for (int k = inputs; k < size; k++) {
        int nin = 3 + (int)(random() % 6);
        std::vector<node_t*> fanins;
        while ((int)fanins.size() < nin) {
            std::size_t window = random() % 8 != 0 && nodes.size() > 256 ? 256 : nodes.size();
            node_t* fanin = nodes[nodes.size() - 1 - random() % window];
            if (std::find(fanins.begin(), fanins.end(), fanin) == fanins.end())
                fanins.push_back(fanin);
        }
        std::vector<std::string> cubes;
        int count = 1 + (int)(random() % 20);
        for (int c = 0; c < count; c++) {
            std::string cube;
            for (int j = 0; j < nin; j++)
                cube += "01--"[random() % 4];
            cubes.push_back(cube);
        }
        nodes.push_back(network_test::add_internal(network, nullptr, fanins, cubes));
    }
    network_test::reduce_nodes(network);
    for (std::size_t k = inputs; k < nodes.size(); k++)
        if (!nodes[k]->fanout->first)
            network_add_primary_output(network, nodes[k]);
    return network;
}

} // namespace

int main(int argc, char** argv) {
    double limit = argc > 1 ? atof(argv[1]) : 60.0;
    std::string only = argc > 2 ? argv[2] : "";
    define_cube_size(64);
    init_quor(0);
    quorout = stdout;
    quorerr = stderr;
    printf("%-18s %10s %7s %8s %8s %9s %8s %s\n", "network", "pairs", "added", "lits", "after",
           "seconds", "peak_MiB", "outputs");
    int unequal = 0;

    /* the shared PLAs, one node per output */
    double worst_pla = 0;
    for (const std::string& path : pla_files(PLA_DATA_DIR)) {
        std::string name = path.substr(path.rfind('/') + 1);
        if (name.find(only) == std::string::npos)
            continue;
        network_t* network = read_pla_file(path);
        if (!network) {
            printf("# %s: not read\n", name.c_str());
            continue;
        }
        worst_pla = std::max(worst_pla, run_network(name, network, limit, &unequal));
        network_free(network);
    }

    /* generated networks, doubling */
    double previous = 0, worst_ratio = 0;
    for (int nodes = 1000; nodes <= 128000; nodes *= 2) {
        std::string name = "generated" + std::to_string(nodes);
        if (name.find(only) == std::string::npos)
            continue;
        network_t* network = fx_network(nodes, 1);
        double seconds = run_network(name, network, limit, &unequal);
        if (previous > 0.05)
            worst_ratio = std::max(worst_ratio, seconds / previous);
        previous = seconds;
        network_free(network);
    }

    printf("\nworst PLA: %.3f s (target at most 10 s)\n", worst_pla);
    printf("worst time ratio per doubling of the generated networks: %.2f (target at most 2.5)\n",
           worst_ratio);
    printf("runs with different outputs: %d\n", unequal);
    end_quor();
    return 0;
}
