// gcx and gkx over whole networks, one line per network and command: the
// literals before and after, the nodes added, the processor time, and
// whether every output still computes what it did (random-vector
// simulation of 4096 vectors against the network as read). The networks
// are the PLAs of ../shared/data/pla read with one node per output, and
// generated multi-level networks of 10^3 to 10^4 nodes. Each command runs
// in a child process of its own under a (wall-clock) time limit; one that
// exceeds it is reported as ">limit".
//
//   network_extract_bench [limit_seconds [name_part]]   (default 20, all)
//
// With a name part only the networks whose name contains it are run.
//
// Targets: with ping-pong (gcx, gkx) every PLA of at most 500 cubes and
// every generated network finishes within 5 s; larger PLAs and the
// exhaustive choices (gkx -b, gkx -f) are reported with their times.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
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
#include "node/node.h"
#include "quor.h"

namespace {

struct figures_t {
    double literals_before, literals_after, nodes_added, seconds, equal;
};

void run_command(network_t* original, const char* line, figures_t* figures) {
    network_t* network = network_dup(original);
    figures->literals_before = (double)sop_literals(network);
    int nodes = network_num_internal(network);
    double start = cpu_seconds();
    com_execute(&network, line);
    figures->seconds = cpu_seconds() - start;
    figures->literals_after = (double)sop_literals(network);
    figures->nodes_added = network_num_internal(network) - nodes;
    figures->equal = simulated_equal(original, network, 64, 1);
}

struct summary_t {
    double worst_small_pla = 0; // seconds of gcx and gkx on PLAs of at most 500 cubes
    double worst_generated = 0; // seconds of gcx and gkx on the generated networks
    int exceeded = 0;
    int unequal = 0;
};

const char* const commands[] = {"gcx", "gkx", "gkx -b", "gkx -f"};

// One line per command; `cubes` < 0 for generated networks.
void run_network(const std::string& name, network_t* network, int cubes, double limit,
                 summary_t* summary) {
    for (const char* line : commands) {
        figures_t figures;
        bool done = within_limit([&](double*) { run_command(network, line, &figures); },
                                 (double*)&figures, 5, limit);
        bool ping_pong = line[3] == '\0';
        if (done) {
            printf("%-22s %6d %-7s %8.0f %8.0f %6.0f %9.3f %s\n", name.c_str(), cubes, line,
                   figures.literals_before, figures.literals_after, figures.nodes_added,
                   figures.seconds, figures.equal ? "equal" : "DIFFERENT");
            summary->unequal += !figures.equal;
        } else {
            printf("%-22s %6d %-7s %8s %8s %6s %9s\n", name.c_str(), cubes, line, "-", "-", "-",
                   ">limit");
            summary->exceeded++;
        }
        fflush(stdout);
        double seconds = done ? figures.seconds : limit;
        if (ping_pong && cubes >= 0 && cubes <= 500)
            summary->worst_small_pla = std::max(summary->worst_small_pla, seconds);
        if (ping_pong && cubes < 0)
            summary->worst_generated = std::max(summary->worst_generated, seconds);
    }
}

// The product terms of a PLA file: its lines that are not comments or
// keywords.
int pla_cubes(const std::string& path) {
    FILE* file = fopen(path.c_str(), "r");
    if (!file)
        return 0;
    int cubes = 0;
    char line[4096];
    while (fgets(line, sizeof line, file))
        if (line[0] != '#' && line[0] != '.' && line[0] != '\n')
            cubes++;
    fclose(file);
    return cubes;
}

} // namespace

int main(int argc, char** argv) {
    double limit = argc > 1 ? atof(argv[1]) : 20.0;
    std::string only = argc > 2 ? argv[2] : "";
    define_cube_size(64);
    init_quor(0);
    quorout = stdout;
    quorerr = stderr;
    printf("%-22s %6s %-7s %8s %8s %6s %9s %s\n", "network", "cubes", "command", "lits", "after",
           "added", "seconds", "outputs");
    summary_t summary;

    /* the shared PLAs, one node per output */
    for (const std::string& path : pla_files(PLA_DATA_DIR)) {
        std::string name = path.substr(path.rfind('/') + 1);
        if (name.find(only) == std::string::npos)
            continue;
        network_t* network = read_pla_file(path);
        if (!network) {
            printf("# %s: not read\n", name.c_str());
            continue;
        }
        run_network(name, network, pla_cubes(path), limit, &summary);
        network_free(network);
    }

    /* generated multi-level networks */
    for (int nodes : {1000, 3000, 10000}) {
        if (("generated" + std::to_string(nodes)).find(only) == std::string::npos)
            continue;
        network_t* network = network_test::generated_network(nodes, 1);
        network_test::reduce_nodes(network);
        run_network("generated" + std::to_string(nodes), network, -1, limit, &summary);
        network_free(network);
    }

    printf("\nworst gcx/gkx on PLAs of at most 500 cubes: %.3f s (target at most 5 s)\n",
           summary.worst_small_pla);
    printf("worst gcx/gkx on generated networks: %.3f s (target at most 5 s)\n",
           summary.worst_generated);
    printf("runs over the %.0f s limit: %d; runs with different outputs: %d\n", limit,
           summary.exceeded, summary.unequal);
    end_quor();
    return 0;
}
