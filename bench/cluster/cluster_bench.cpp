// reduce_depth on generated networks: a 64-bit ripple-carry adder, the
// 16x16 array multiplier and parity chains of 256, 512 and 1,024 inputs
// (the smaller two show how the searches grow), each with -s 8, -d 5 and
// -b. Two lines per network and command, each measured in a
// child process of its own under a time and a memory limit:
// - search: the cluster size the command settles on, the processor time of
//   that choice (the labellings of the size search), and the duplication
//   ratio of the clustering for it;
// - run: the whole command (search, clustering, collapse and sweep) with
//   the levels and internal nodes before and after, its processor time, and
//   the result checked against the network as built: by BDDs
//   (ntbdd_verify_network) for the adder, by random-vector simulation (4096
//   vectors) for the multiplier and for the chain (whose collapsed nodes of
//   256 cubes each make the BDD check, not the command, take minutes).
// A child that exceeds a limit is reported as ">limit".
//
//   cluster_bench [limit_seconds [memory_limit_mib [name_part]]]
//                                         (default 60, 4096, all)
//
// With a name part only the networks whose name contains it are run.
//
// Target: the size search does O(log n) labellings; a run stays under
// 10 seconds on these networks, apart from collapses whose sums of products
// grow exponentially.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../child_measure.h"
#include "../arith_networks.h"
#include "../network/bench_measure.h"
#include "../network_checks.h"
#include "command/command.h"
#include "map/cluster_internal.h"
#include "network/network.h"
#include "node/node.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"

namespace {

using namespace arith_networks;

// p1 = x0 xor x1, p(k) = p(k-1) xor x(k): a chain of inputs - 1 nodes.
network_t* parity_chain(int inputs) {
    builder_t b;
    node_t* parity = b.input("x0");
    for (int k = 1; k < inputs; k++)
        parity = b.xor2(parity, b.input("x" + std::to_string(k)));
    b.output(parity, "p");
    return b.network;
}

network_t* adder64() { return ripple_adder(64); }
network_t* multiplier16() { return array_multiplier(16); }
network_t* parity256() { return parity_chain(256); }
network_t* parity512() { return parity_chain(512); }
network_t* parity1024() { return parity_chain(1024); }

// The internal nodes on the longest path from an input to an output.
int levels(network_t* network) {
    array_t* order = network_dfs(network);
    st_table_t* level = st_init_table(st_ptrcmp, st_ptrhash);
    int deepest = 0;
    for (int k = 0; k < array_length(order); k++) {
        node_t* node = array_item(node_t*, order, k);
        int below = 0, i;
        node_t* fanin;
        foreach_fanin(node, i, fanin) {
            int fanin_level;
            if (st_lookup_int(level, (char*)fanin, &fanin_level) && fanin_level > below)
                below = fanin_level;
        }
        int own = below + (node->type == NODE_INTERNAL);
        st_insert(level, (char*)node, (char*)(intptr_t)own);
        if (own > deepest)
            deepest = own;
    }
    st_free_table(level);
    array_free(order);
    return deepest;
}

struct command_t {
    const char* line;
    cluster_options_t options;
};

const command_t commands[] = {
    {"reduce_depth -s 8", {CLUSTER_SIZE, 8, -1, 0, 0, 2.0}},
    {"reduce_depth -d 5", {CLUSTER_MAX_LEVEL, 8, 5, 0, 0, 2.0}},
    {"reduce_depth -b", {CLUSTER_BEST_RATIO, 8, -1, 1, 0, 2.0}},
};

struct circuit_t {
    const char* name;
    network_t* (*build)();
    bool by_bdds;
};

void limit_memory(double mib) {
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = (rlim_t)(mib * 1024 * 1024);
    setrlimit(RLIMIT_AS, &limit);
}

// Size, search seconds and duplication ratio of the command's choice.
void measure_search(const circuit_t& circuit, const command_t& command, double* figures) {
    network_t* network = circuit.build();
    cluster_options_t options = command.options;
    global_settings = options;
    array_t* dfs = network_dfs(network);
    double start = cpu_seconds();
    int size = choose_cluster_size(dfs, &options);
    figures[1] = cpu_seconds() - start;
    int largest;
    figures[0] = size;
    figures[2] = labelling_ratio(dfs, size, options.relabel, 0, &largest);
    array_free(dfs);
    network_free(network);
}

// Levels and nodes before and after, seconds, and 1 when equal.
void measure_run(const circuit_t& circuit, const command_t& command, double* figures) {
    network_t* original = circuit.build();
    network_t* network = network_dup(original);
    figures[0] = levels(network);
    figures[2] = network_num_internal(network);
    double start = cpu_seconds();
    com_execute(&network, command.line);
    figures[4] = cpu_seconds() - start;
    figures[1] = levels(network);
    figures[3] = network_num_internal(network);
    figures[5] = circuit.by_bdds ? ntbdd_verify_network(original, network, 0, 1)
                                 : simulated_equal(original, network, 64, 1);
    network_free(network);
    network_free(original);
}

} // namespace

int main(int argc, char** argv) {
    double limit = argc > 1 ? atof(argv[1]) : 60.0;
    double memory = argc > 2 ? atof(argv[2]) : 4096.0;
    std::string only = argc > 3 ? argv[3] : "";
    define_cube_size(64);
    init_quor(0);
    quorout = stdout;
    quorerr = stderr;
    const circuit_t circuits[] = {
        {"adder64", adder64, true},        {"multiplier16", multiplier16, false},
        {"parity256", parity256, false},   {"parity512", parity512, false},
        {"parity1024", parity1024, false},
    };
    int unequal = 0, over = 0;
    double slowest = 0;
    for (const circuit_t& circuit : circuits) {
        if (std::string(circuit.name).find(only) == std::string::npos)
            continue;
        for (const command_t& command : commands) {
            double search[3], run[6];
            bool searched = within_limit(
                [&](double* figures) {
                    limit_memory(memory);
                    measure_search(circuit, command, figures);
                },
                search, 3, limit);
            bool ran = within_limit(
                [&](double* figures) {
                    limit_memory(memory);
                    measure_run(circuit, command, figures);
                },
                run, 6, limit);
            printf("%-13s %-18s", circuit.name, command.line);
            if (searched)
                printf(" size %5.0f  search %8.3f s  dup ratio %6.3f", search[0], search[1],
                       search[2]);
            else
                printf(" search >limit");
            if (ran) {
                printf("  levels %4.0f -> %4.0f  nodes %5.0f -> %5.0f  run %8.3f s  %s\n", run[0],
                       run[1], run[2], run[3], run[4], run[5] ? "equal" : "DIFFERENT");
                unequal += !run[5];
                slowest = std::max(slowest, run[4]);
            } else {
                printf("  run >limit\n");
                over++;
            }
            fflush(stdout);
        }
    }
    printf("\nslowest finished run: %.3f s (target under 10 s); runs over the limits: %d; "
           "runs with different outputs: %d\n",
           slowest, over, unequal);
    end_quor();
    return 0;
}
