// Factoring and elimination figures, one line per item, times in processor
// seconds (the machine may be shared):
// - every output node of the PLAs of ../shared/data/pla, read as one node
//   per output and minimised first (without complement; only simplified
//   when that takes over 10 s): cover and factored literals, quick
//   factoring time, and good factoring time under a per-node limit
//   (">limit" beyond); each file runs in a child process;
// - quick factoring of random nodes of 250 to 2000 cubes over 20 inputs,
//   with the time ratio to the node of half the cubes;
// - eliminate 0 and eliminate 5 on generated ripple-carry adders,
//   carry-lookahead adders and array multipliers of about 10^3 to 10^5
//   nodes (factored first), each size in a child process: factored
//   literals and nodes before and after, passes, time, time per pass and
//   per node, the ratio of the time per pass to the circuit of a tenth of
//   the nodes, and peak memory.
//
//   factor_bench [-l limit_seconds] [pla|random|eliminate|file.pla|circuit ...]
//
// Without parts every part runs (limit 2 s); naming PLA files restricts the
// PLA part to them, naming circuits (ripple, lookahead, multiplier) the
// elimination part.
//
// Targets: all PLA outputs factor quickly in under 10 s in total; doubling
// the cubes of a random node at most multiplies its time by 5; ten times the
// nodes at most twelve times the time per elimination pass.
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "../cube_nodes.h"
#include "../pla_files.h"
#include "../network/bench_measure.h"
#include "factor/factor.h"
#include "io/io.h"
#include "network/network.h"
#include "node/node.h"
#include "simplify/simplify.h"
#include "util/util.h"

/* The passes of eliminate, counted by the calls of order_nodes_elim (one
   per pass): the linker sends eliminate's calls here (--wrap). */
int elimination_passes = 0;
extern "C" array_t* __real__Z16order_nodes_elimP9network_t(network_t* network);
extern "C" array_t* __wrap__Z16order_nodes_elimP9network_t(network_t* network) {
    elimination_passes++;
    return __real__Z16order_nodes_elimP9network_t(network);
}

namespace {

/* PLA outputs */

// Totals of one PLA file, as its child reports them.
struct pla_totals_t {
    double outputs, cover, factored, quick, minimise, fast;
    double good_done, good, good_literals, quick_literals; // of the outputs within the limit
    double peak;
};

// Minimisation without complement can still take exponential time (o64):
// past this limit an output is only simplified.
constexpr double minimise_limit = 10;

// Sets a timer that ends the process after `limit` seconds.
void end_after(double limit) {
    itimerval timer = {{0, 0}, {(time_t)limit, (suseconds_t)((limit - (time_t)limit) * 1e6)}};
    setitimer(ITIMER_PROF, &timer, nullptr);
}

// 1 when minimising the node without complement ends within `limit`
// seconds (tried in a child process).
bool minimises_within(node_t* node, double limit) {
    double done = 0;
    auto run = [&](int out) {
        end_after(limit);
        node_simplify_replace(node, nullptr, SIM_NOCOMP);
        done = 1;
        if (write(out, &done, sizeof done) != (ssize_t)sizeof done)
            _exit(1);
    };
    return in_child(run, &done, 1);
}

// Good factoring of a node in a child process ended by a timer after
// `limit` seconds: false past the limit, else true with its time and its
// factored literals.
bool good_factoring(node_t* node, double limit, double* time, double* literals) {
    double figures[2];
    auto run = [&](int out) {
        end_after(limit);
        double start = cpu_seconds();
        factor_good(node);
        figures[0] = cpu_seconds() - start;
        figures[1] = factor_num_literal(node);
        if (write(out, figures, sizeof figures) != (ssize_t)sizeof figures)
            _exit(1);
    };
    if (!in_child(run, figures, 2))
        return false;
    *time = figures[0];
    *literals = figures[1];
    return true;
}

// Factors every output of one PLA file, printing a line per output.
void pla_file(const std::string& path, const std::string& name, double limit, int out) {
    pla_totals_t totals = {};
    network_t* network = read_pla_file(path);
    if (!network) {
        printf("# %s: not read\n", path.c_str());
        return;
    }
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        node_t* driver = node_get_fanin(output, 0);
        if (driver->type != NODE_INTERNAL)
            continue;

        /* each output's function minimised on its own */
        bool fast = !minimises_within(driver, minimise_limit);
        double start = cpu_seconds();
        node_simplify_replace(driver, nullptr, fast ? SIM_SIMPCOMP : SIM_NOCOMP);
        totals.minimise += cpu_seconds() - start;
        totals.fast += fast;
        int cover = node_num_literal(driver);

        /* quick factoring here, good factoring in a child under the limit */
        start = cpu_seconds();
        factor_quick(driver);
        double quick = cpu_seconds() - start;
        int factored = factor_num_literal(driver);
        double good, good_literals;
        char good_text[64];
        if (good_factoring(driver, limit, &good, &good_literals)) {
            snprintf(good_text, sizeof good_text, "%.0f %.4f", good_literals, good);
            totals.good_done++;
            totals.good += good;
            totals.good_literals += good_literals;
            totals.quick_literals += factored;
        } else {
            snprintf(good_text, sizeof good_text, "- >%g", limit);
        }
        printf("%s.%s %d %d %.4f %s%s\n", name.c_str(), node_long_name(output), cover, factored,
               quick, good_text, fast ? " (simplified)" : "");
        totals.outputs++;
        totals.cover += cover;
        totals.factored += factored;
        totals.quick += quick;
    }
    network_free(network);
    totals.peak = peak_rss_mib();
    fflush(stdout);
    if (write(out, &totals, sizeof totals) != (ssize_t)sizeof totals)
        _exit(1);
}

void pla_outputs(const char* directory, const std::vector<std::string>& only, double limit) {
    std::vector<std::string> names;
    for (const std::string& path : pla_files(directory)) {
        std::string name = path.substr(path.rfind('/') + 1);
        if (only.empty() || std::find(only.begin(), only.end(), name) != only.end())
            names.push_back(name);
    }
    if (names.empty())
        printf("# PLAs of %s: none\n", directory);

    printf("# pla.output: cover literals, quick factored literals, quick s, good factored "
           "literals, good s (limit %g s)\n",
           limit);
    pla_totals_t all = {};
    double most_peak = 0;
    for (const std::string& name : names) {
        pla_totals_t totals;
        auto run = [&](int out) {
            pla_file(std::string(directory) + "/" + name, name, limit, out);
        };
        if (!in_child(run, (double*)&totals, sizeof totals / sizeof(double))) {
            printf("# %s: no figures (the child failed)\n", name.c_str());
            continue;
        }
        printf("# %s: %.0f outputs (%.0f simplified only), %.0f cover, %.0f factored literals, "
               "minimise %.3f s, quick %.4f s; within the limit %.0f outputs, %.0f quick and "
               "%.0f good literals, good %.3f s; peak %.1f MiB\n",
               name.c_str(), totals.outputs, totals.fast, totals.cover, totals.factored,
               totals.minimise, totals.quick, totals.good_done, totals.quick_literals,
               totals.good_literals, totals.good, totals.peak);
        all.outputs += totals.outputs;
        all.cover += totals.cover;
        all.factored += totals.factored;
        all.quick += totals.quick;
        all.good += totals.good;
        all.good_done += totals.good_done;
        all.good_literals += totals.good_literals;
        all.quick_literals += totals.quick_literals;
        most_peak = std::max(most_peak, totals.peak);
    }
    printf("# all PLA outputs: %.0f outputs, %.0f cover, %.0f factored literals, quick %.3f s "
           "(target < 10 s); %.0f outputs good within %g s: %.0f quick and %.0f good literals, "
           "good %.3f s; peak %.1f MiB\n",
           all.outputs, all.cover, all.factored, all.quick, all.good_done, limit,
           all.quick_literals, all.good_literals, all.good, most_peak);
}

/* random nodes */

void random_nodes() {
    network_t* network = network_alloc();
    std::vector<node_t*> leaves;
    for (int i = 0; i < 20; i++) {
        node_t* leaf = node_alloc();
        leaf->name = util_strsav(("x" + std::to_string(i)).c_str());
        network_add_primary_input(network, leaf);
        leaves.push_back(leaf);
    }
    std::mt19937 random(1);
    printf("# random node: cubes, cover literals, factored literals, quick s, ratio to half the "
           "cubes (target <= 5)\n");
    double previous = 0;
    for (int cubes : {250, 500, 1000, 2000}) {
        node_t* node = random_node(random, leaves, cubes);
        network_add_node(network, node);
        int cover = node_num_literal(node);
        double start = cpu_seconds();
        factor_quick(node);
        double time = cpu_seconds() - start;
        printf("random20x%d %d %d %.4f %s\n", cubes, cover, factor_num_literal(node), time,
               previous > 0 ? std::to_string(time / previous).c_str() : "-");
        previous = time;
    }
    network_free(network);
}

/* generated gate-level circuits */

// A new internal node over the fanins with the cubes given as text
// ('1', '0', '-' per fanin).
node_t* gate(network_t* network, const std::vector<node_t*>& fanins,
             const std::vector<std::string>& cubes) {
    node_t* node = cube_node(fanins, cubes);
    network_add_node(network, node);
    return node;
}

node_t* input(network_t* network, const std::string& name) {
    node_t* node = node_alloc();
    node->name = util_strsav(name.c_str());
    network_add_primary_input(network, node);
    return node;
}

node_t* exclusive_or(network_t* network, node_t* a, node_t* b) {
    return gate(network, {a, b}, {"10", "01"});
}

node_t* and2(network_t* network, node_t* a, node_t* b) { return gate(network, {a, b}, {"11"}); }

// A full adder of gates: sum and carry.
void full_adder(network_t* network, node_t* a, node_t* b, node_t* c, node_t** sum, node_t** carry) {
    node_t* p = exclusive_or(network, a, b);
    *sum = exclusive_or(network, p, c);
    node_t* g = and2(network, a, b);
    node_t* t = and2(network, p, c);
    *carry = gate(network, {g, t}, {"1-", "-1"});
}

network_t* ripple_adder(int bits) {
    network_t* network = network_alloc();
    node_t* carry = input(network, "cin");
    for (int i = 0; i < bits; i++) {
        node_t *a = input(network, "a" + std::to_string(i)),
               *b = input(network, "b" + std::to_string(i));
        node_t* sum;
        full_adder(network, a, b, carry, &sum, &carry);
        network_add_primary_output(network, sum);
    }
    network_add_primary_output(network, carry);
    return network;
}

// A carry-lookahead adder in the making: generate and propagate of every
// bit position, the carry into each, and the group generate and propagate
// of the blocks [lo, hi) made so far (blocks split by fours).
struct lookahead_t {
    network_t* network;
    std::vector<node_t*> g, p, carry;
    std::map<std::pair<int, int>, std::pair<node_t*, node_t*>> blocks;
};

// The carry out of the first `count` groups given their generate and
// propagate and the carry in: G[k] P[k+1] .. P[count-1] over k, and cin
// through every P.
node_t* group_carry(lookahead_t& la, const std::vector<node_t*>& G, const std::vector<node_t*>& P,
                    int count, node_t* cin) {
    std::vector<node_t*> fanins(G.begin(), G.begin() + count);
    fanins.insert(fanins.end(), P.begin(), P.begin() + count);
    fanins.push_back(cin);
    std::vector<std::string> cubes;
    for (int k = count - 1; k >= -1; k--) {
        std::string cube(2 * count + 1, '-');
        if (k >= 0)
            cube[k] = '1';
        else
            cube[2 * count] = '1';
        for (int j = k + 1; j < count; j++)
            cube[count + j] = '1';
        cubes.push_back(cube);
    }
    return gate(la.network, fanins, cubes);
}

// Generate and propagate of the block [lo, hi), made bottom-up once.
void block_gp(lookahead_t& la, int lo, int hi, node_t** G, node_t** P) {
    if (hi - lo == 1) {
        *G = la.g[lo];
        *P = la.p[lo];
        return;
    }
    auto made = la.blocks.find({lo, hi});
    if (made != la.blocks.end()) {
        *G = made->second.first;
        *P = made->second.second;
        return;
    }
    int step = (hi - lo + 3) / 4;
    std::vector<node_t*> Gs, Ps;
    for (int start = lo; start < hi; start += step) {
        node_t *g, *p;
        block_gp(la, start, std::min(start + step, hi), &g, &p);
        Gs.push_back(g);
        Ps.push_back(p);
    }
    int count = (int)Gs.size();
    std::vector<node_t*> fanins(Gs);
    fanins.insert(fanins.end(), Ps.begin(), Ps.end());
    std::vector<std::string> g_cubes;
    for (int k = count - 1; k >= 0; k--) {
        std::string cube(2 * count, '-');
        cube[k] = '1';
        for (int j = k + 1; j < count; j++)
            cube[count + j] = '1';
        g_cubes.push_back(cube);
    }
    *G = gate(la.network, fanins, g_cubes);
    *P = gate(la.network, Ps, {std::string(count, '1')});
    la.blocks[{lo, hi}] = {*G, *P};
}

// Carries into every position of [lo, hi) from the carry in, top-down
// through the tree of lookahead units.
void block_carries(lookahead_t& la, int lo, int hi, node_t* cin) {
    if (hi - lo == 1) {
        la.carry[lo] = cin;
        return;
    }
    int step = (hi - lo + 3) / 4;
    std::vector<node_t*> Gs, Ps;
    node_t* carry = cin;
    for (int start = lo; start < hi; start += step) {
        if (start > lo)
            carry = group_carry(la, Gs, Ps, (int)Gs.size(), cin);
        int end = std::min(start + step, hi);
        block_carries(la, start, end, carry);
        node_t *g, *p;
        block_gp(la, start, end, &g, &p);
        Gs.push_back(g);
        Ps.push_back(p);
    }
}

network_t* lookahead_adder(int bits) {
    lookahead_t la = {network_alloc(), {}, {}, std::vector<node_t*>(bits), {}};
    node_t* cin = input(la.network, "cin");
    for (int i = 0; i < bits; i++) {
        node_t *a = input(la.network, "a" + std::to_string(i)),
               *b = input(la.network, "b" + std::to_string(i));
        la.p.push_back(exclusive_or(la.network, a, b));
        la.g.push_back(and2(la.network, a, b));
    }
    block_carries(la, 0, bits, cin);
    for (int i = 0; i < bits; i++)
        network_add_primary_output(la.network, exclusive_or(la.network, la.p[i], la.carry[i]));
    node_t *G, *P;
    block_gp(la, 0, bits, &G, &P);
    network_add_primary_output(la.network, gate(la.network, {G, P, cin}, {"1--", "-11"}));
    return la.network;
}

network_t* array_multiplier(int bits) {
    network_t* network = network_alloc();
    std::vector<node_t*> a, b;
    for (int i = 0; i < bits; i++) {
        a.push_back(input(network, "a" + std::to_string(i)));
        b.push_back(input(network, "b" + std::to_string(i)));
    }
    /* rows of partial products added with ripple rows */
    std::vector<node_t*> sum;
    for (int j = 0; j < bits; j++)
        sum.push_back(and2(network, a[j], b[0]));
    network_add_primary_output(network, sum[0]);
    for (int i = 1; i < bits; i++) {
        std::vector<node_t*> next;
        node_t* carry = nullptr;
        for (int j = 0; j < bits; j++) {
            node_t* product = and2(network, a[j], b[i]);
            node_t* above = j + 1 < bits ? sum[j + 1] : nullptr;
            node_t* s;
            if (!above && !carry) {
                s = product;
            } else if (!above || !carry) {
                /* a half adder */
                node_t* other = above ? above : carry;
                s = exclusive_or(network, product, other);
                carry = and2(network, product, other);
            } else {
                full_adder(network, product, above, carry, &s, &carry);
            }
            next.push_back(s);
        }
        if (carry)
            next.push_back(carry);
        network_add_primary_output(network, next[0]);
        sum = next;
    }
    for (std::size_t j = 1; j < sum.size(); j++)
        network_add_primary_output(network, sum[j]);
    return network;
}

// Figures of one elimination run, as its child reports them.
struct elimination_t {
    double nodes, before, after, nodes_after, passes, time, cpu, peak;
};

void eliminations(const std::set<std::string>& only) {
    printf("# circuit threshold: nodes, factored literals before, after, nodes after, passes, "
           "s, cpu s (the best of 3 runs), cpu ms per pass, cpu us per node, ratio of "
           "the cpu time per pass to the circuit of 1/10 the nodes (target <= 12), peak MiB\n");
    struct circuit_t {
        const char* name;
        network_t* (*build)(int);
        int sizes[3];
    };
    const circuit_t circuits[] = {
        {"ripple", ripple_adder, {200, 2000, 20000}},
        {"lookahead", lookahead_adder, {200, 2000, 20000}},
        {"multiplier", array_multiplier, {13, 41, 129}},
    };
    for (const circuit_t& circuit : circuits)
        for (int threshold : {0, 5}) {
            if (!only.empty() && !only.count(circuit.name))
                continue;
            double previous = 0;
            for (int size : circuit.sizes) {
                elimination_t figures;
                auto run = [&](int out) {
                    /* the best of three runs at every size, so that the ratios
                       compare like with like */
                    for (int k = 0; k < 3; k++) {
                        /* factored before, so that the literals can be counted */
                        network_t* network = circuit.build(size);
                        figures.nodes = network_num_internal(network);
                        figures.before = (double)network_factored_literals(network);
                        elimination_passes = 0;
                        double cpu = cpu_seconds();
                        auto start = std::chrono::steady_clock::now();
                        eliminate(network, threshold, 1000);
                        double time = seconds_since(start);
                        cpu = cpu_seconds() - cpu;
                        if (k == 0 || cpu < figures.cpu) {
                            figures.time = time;
                            figures.cpu = cpu;
                        }
                        figures.passes = elimination_passes;
                        figures.after = (double)network_factored_literals(network);
                        figures.nodes_after = network_num_internal(network);
                        network_free(network);
                    }
                    figures.peak = peak_rss_mib();
                    if (write(out, &figures, sizeof figures) != (ssize_t)sizeof figures)
                        _exit(1);
                };
                if (!in_child(run, (double*)&figures, sizeof figures / sizeof(double))) {
                    printf("%s%d %d: no figures (the child failed)\n", circuit.name, size,
                           threshold);
                    continue;
                }
                /* cpu time per pass and its growth */
                double cpu_pass = figures.cpu / figures.passes;
                char ratio[32] = "-";
                if (previous > 0)
                    snprintf(ratio, sizeof ratio, "%.1f", cpu_pass / previous);
                printf("%s%d %d: %.0f %.0f %.0f %.0f %.0f %.3f %.3f %.1f %.2f %s %.1f\n",
                       circuit.name, size, threshold, figures.nodes, figures.before, figures.after,
                       figures.nodes_after, figures.passes, figures.time, figures.cpu,
                       1e3 * cpu_pass, 1e6 * figures.cpu / figures.nodes, ratio, figures.peak);
                previous = cpu_pass;
            }
        }
}

} // namespace

int main(int argc, char** argv) {
    double limit = 2;
    int option;
    while ((option = getopt(argc, argv, "l:")) != -1) {
        if (option != 'l' || atof(optarg) <= 0) {
            fprintf(stderr, "usage: factor_bench [-l limit_seconds] "
                            "[pla|random|eliminate|file.pla|circuit ...]\n");
            return 1;
        }
        limit = atof(optarg);
    }
    std::set<std::string> parts;
    std::vector<std::string> files;
    for (int i = optind; i < argc; i++) {
        std::string word = argv[i];
        if (word.size() > 4 && word.compare(word.size() - 4, 4, ".pla") == 0) {
            files.push_back(word);
            parts.insert("pla");
        } else {
            parts.insert(word);
        }
    }
    node_register_daemon(DAEMON_ALLOC, factor_alloc);
    node_register_daemon(DAEMON_FREE, factor_free);
    node_register_daemon(DAEMON_DUP, factor_dup);
    node_register_daemon(DAEMON_INVALID, factor_invalid);
    if (parts.empty() || parts.count("pla"))
        pla_outputs(PLA_DATA_DIR, files, limit);
    if (parts.empty() || parts.count("random"))
        random_nodes();
    std::set<std::string> circuits;
    for (const char* name : {"ripple", "lookahead", "multiplier"})
        if (parts.count(name))
            circuits.insert(name);
    if (parts.empty() || parts.count("eliminate") || !circuits.empty())
        eliminations(circuits);
    return 0;
}
