// Decomposition and resubstitution figures, one line per network and
// rewrite: internal nodes and literals before and after, processor time,
// and whether the outputs still compute the same functions (random-vector
// simulation of 1024 vectors over the inputs, matched by name).
// - the PLAs of ../shared/data/pla read as networks (one node per output):
//   quick and good decomposition, technology decomposition -a 2 -o 2 and
//   network resubstitution (with its number of passes);
// - generated layered random networks of 10^3, 10^4 and 10^5 small nodes:
//   the same rewrites, with the time ratio to the network ten times smaller
//   and, for technology decomposition, to its literal ratio.
//
//   decomp_bench [limit_seconds [pla|layered|all [quick|good|tech|resub]]]
//
// limit_seconds (default 20) bounds the processor time of one rewrite of
// one network (">limit" beyond); pla or layered runs only that part, a
// rewrite's name only that rewrite.
//
// Targets: technology decomposition grows linearly with the literals (ten
// times the literals, at most twelve times the time); quick decomposition
// of all PLA outputs in under 10 s in total.
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "../network/bench_measure.h"
#include "../network_checks.h"
#include "../cube_nodes.h"
#include "../pla_files.h"
#include "decomp/decomp.h"
#include "io/io.h"
#include "network/network.h"
#include "node/node.h"
#include "resub/resub.h"
#include "util/util.h"

namespace {

constexpr int kWords = 16; // 1024 vectors

/* the rewrites */

struct Rewrite {
    const char* name;
    int (*run)(network_t*); // the passes of resubstitution, else 0
};

int quick(network_t* network) {
    decomp_quick_network(network);
    return 0;
}
int good(network_t* network) {
    decomp_good_network(network);
    return 0;
}
int tech(network_t* network) {
    decomp_tech_network(network, 2, 2);
    return 0;
}

// The network form of resubstitution, its passes counted.
int resub(network_t* network) {
    int passes = 0;
    for (int changed = 1; changed; passes++) {
        changed = 0;
        lsGen_t* gen;
        node_t* node;
        foreach_node(network, gen, node) { changed |= resub_alge_node(node, 1); }
    }
    return passes;
}

const Rewrite rewrites[] = {{"quick", quick}, {"good", good}, {"tech", tech}, {"resub", resub}};

// The rewrite asked for on the command line, or empty for all.
std::string only_rewrite;

bool wanted(const Rewrite& rewrite) { return only_rewrite.empty() || only_rewrite == rewrite.name; }

// Builds a network in a child process (so that it shares no memory pages
// with the benchmark) and runs a rewrite on a copy of it, ended after
// `limit` seconds of processor time. Figures: nodes and literals before,
// nodes and literals after, seconds, equal, passes; nodes before -1 when
// nothing was built. False past the limit.
constexpr int kFigures = 7;
bool measure(const std::function<network_t*()>& make, const Rewrite& rewrite, int limit,
             double* figures) {
    return in_child(
        [&](int out) {
            double result[kFigures] = {-1, 0, 0, 0, 0, 0, 0};
            network_t* network = make();
            if (network) {
                itimerval timer = {{0, 0}, {limit, 0}};
                setitimer(ITIMER_VIRTUAL, &timer, nullptr);
                network_t* copy = network_dup(network);
                double start = cpu_seconds();
                int passes = rewrite.run(copy);
                double time = cpu_seconds() - start;
                timer.it_value.tv_sec = 0;
                setitimer(ITIMER_VIRTUAL, &timer, nullptr);
                double figures_of_run[kFigures] = {(double)network_num_internal(network),
                                                   (double)sop_literals(network),
                                                   (double)network_num_internal(copy),
                                                   (double)sop_literals(copy),
                                                   time,
                                                   (double)simulated_equal(network, copy, kWords, 7),
                                                   (double)passes};
                std::copy(figures_of_run, figures_of_run + kFigures, result);
            }
            ssize_t written = write(out, result, sizeof result);
            (void)written;
        },
        figures, kFigures);
}

// One line for a rewrite of a network; false when it did not end in time
// or there was no network (no line ended then).
bool report(const std::string& item, const std::function<network_t*()>& make,
            const Rewrite& rewrite, int limit, double* figures) {
    if (!measure(make, rewrite, limit, figures)) {
        printf("%s %s >%d\n", item.c_str(), rewrite.name, limit);
        return false;
    }
    if (figures[0] < 0) {
        printf("# %s: not read\n", item.c_str());
        return false;
    }
    printf("%s %s %.0f %.0f %.0f %.0f %.4f %s", item.c_str(), rewrite.name, figures[0], figures[1],
           figures[2], figures[3], figures[4], figures[5] ? "equal" : "DIFFERENT");
    if (rewrite.run == resub)
        printf(" passes %.0f", figures[6]);
    return true;
}

// A PLA read as a network of one node per output, the nodes reduced as the
// BLIF reader leaves them; null when it cannot be read.
network_t* pla_network(const std::string& path) {
    network_t* network = read_pla_file(path);
    if (!network)
        return nullptr;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_INTERNAL)
            node_scc(node);
    }
    return network;
}

void pla_networks(int limit) {
    std::vector<std::string> files = pla_files(PLA_DATA_DIR);
    if (files.empty()) {
        printf("# PLAs of %s: none found\n", PLA_DATA_DIR);
        return;
    }
    printf("# pla rewrite: nodes lits before, nodes lits after, s, simulation\n");
    double totals[4] = {0, 0, 0, 0};
    bool complete[4] = {true, true, true, true};
    for (const std::string& path : files) {
        std::string item = path.substr(path.rfind('/') + 1);
        for (int r = 0; r < 4; r++) {
            if (!wanted(rewrites[r]))
                continue;
            double figures[kFigures];
            bool done = report(
                item, [&] { return pla_network(path); }, rewrites[r], limit, figures);
            if (done) {
                totals[r] += figures[4];
                printf("\n");
            }
            complete[r] = complete[r] && done;
        }
    }
    for (int r = 0; r < 4; r++)
        if (wanted(rewrites[r]))
            printf("# all PLAs, %s: %.3f s%s%s\n", rewrites[r].name, totals[r],
                   complete[r] ? "" : " (some past the limit, not counted)",
                   r == 0 ? " (target < 10 s)" : "");
}

/* generated layered networks */

// Layers of `width` nodes over sqrt-many inputs; each node reads two to
// four distinct nodes of the three layers before it with one to three random
// cubes of two literals or more, the first of them the oldest node that nothing reads yet; the
// nodes left unread drive the outputs, so that no logic is dead.
network_t* layered_network(int size, unsigned seed) {
    std::mt19937 random(seed);
    network_t* network = network_alloc();
    int inputs = 8;
    while (inputs * inputs < size)
        inputs++;
    int width = inputs;
    std::vector<node_t*> nodes;
    std::deque<node_t*> unread;
    for (int i = 0; i < inputs; i++) {
        node_t* input = node_alloc();
        input->name = util_strsav(("x" + std::to_string(i)).c_str());
        network_add_primary_input(network, input);
        nodes.push_back(input);
        unread.push_back(input);
    }
    for (int k = 0; k < size; k++) {
        int layer_start = (int)nodes.size() - (k % width) - 3 * width;
        if (layer_start < 0)
            layer_start = 0;
        int reach = (int)nodes.size() - (k % width) - layer_start;
        if (reach < 8)
            reach = (int)nodes.size() - layer_start;
        int nin = 2 + (int)(random() % 3);
        std::vector<node_t*> fanin(nin);
        while (!unread.empty() && node_num_fanout(unread.front()) > 0)
            unread.pop_front();
        for (int j = 0; j < nin; j++) {
            bool repeated = true;
            while (repeated) {
                fanin[j] = j == 0 && !unread.empty() ? unread.front()
                                                     : nodes[layer_start + random() % reach];
                repeated =
                    std::find(fanin.begin(), fanin.begin() + j, fanin[j]) != fanin.begin() + j;
            }
        }
        if (!unread.empty())
            unread.pop_front();
        std::vector<std::string> cubes(1 + random() % 3);
        for (std::string& cube : cubes) {
            cube.assign(nin, '-');
            for (int literals = 0; literals < 2;) {
                int j = (int)(random() % nin), literal = (int)(random() % 2);
                if (cube[j] != '-')
                    continue;
                cube[j] = literal ? '0' : '1';
                literals++;
            }
            for (int j = 0; j < nin; j++)
                if (cube[j] == '-' && random() % 3 == 0)
                    cube[j] = random() % 2 ? '0' : '1';
        }
        node_t* node = cube_node(fanin, cubes);
        network_add_node(network, node);
        node_scc(node);
        nodes.push_back(node);
        unread.push_back(node);
    }
    for (node_t* node : nodes)
        if (node->type == NODE_INTERNAL && node_num_fanout(node) == 0)
            network_add_primary_output(network, node);
    return network;
}

void layered_networks(int limit) {
    printf("# layered rewrite: nodes lits before, nodes lits after, s, simulation, "
           "time ratio to 10x fewer nodes (literal ratio)\n");
    double previous_time[4] = {0, 0, 0, 0}, previous_literals[4] = {0, 0, 0, 0};
    for (int size : {1000, 10000, 100000}) {
        for (int r = 0; r < 4; r++) {
            if (!wanted(rewrites[r]))
                continue;
            double figures[kFigures];
            if (!report(
                    "layered" + std::to_string(size), [&] { return layered_network(size, 1); },
                    rewrites[r], limit, figures)) {
                previous_time[r] = 0;
                continue;
            }
            if (previous_time[r] > 0)
                printf(" ratio %.2f (%.2f)", figures[4] / previous_time[r],
                       figures[1] / previous_literals[r]);
            printf("\n");
            previous_time[r] = figures[4];
            previous_literals[r] = figures[1];
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    int limit = argc > 1 ? atoi(argv[1]) : 20;
    if (limit < 1)
        limit = 1;
    std::string part = argc > 2 ? argv[2] : "";
    only_rewrite = argc > 3 ? argv[3] : "";
    if (part != "layered")
        pla_networks(limit);
    if (part != "pla")
        layered_networks(limit);
    return 0;
}
