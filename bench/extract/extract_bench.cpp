// Kernels and divisors of single nodes, one line per node: the kernels
// enumerated by ex_kernel_gen and its time, the time per kernel against the
// node's literal count, the time to build the kernel-cube matrix and the
// time of ping-pong on it, and the times of ex_find_divisor with choices 0,
// 1 and 2 and of ex_find_divisor_quick. Every measurement runs in a child
// process of its own under a time limit; one that exceeds it is reported as
// ">limit". The nodes are generated (8 to 16 inputs, 20 to 1000 random
// cubes) and read from the PLAs of ../shared/data/pla, one node per output.
//
//   extract_bench [seeds [limit_seconds]]   (default: 1 seed, 2 seconds)
//
// Targets: the quick divisor stays below 10 ms on every node; the time per
// kernel divided by the literal count stays bounded as nodes grow; ping-pong
// costs no more than 5 times building the kernel-cube matrix.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "../cube_nodes.h"
#include "../pla_files.h"
#include "extract/extract.h"
#include "io/io.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "util/util.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct bench_node_t {
    std::string name;
    node_t* node;
};

// Leaf nodes x0, x1, ... to serve as fanins.
std::vector<node_t*> leaves(int n) {
    std::vector<node_t*> nodes;
    for (int i = 0; i < n; i++) {
        node_t* leaf = node_alloc();
        leaf->name = util_strsav(("x" + std::to_string(i)).c_str());
        nodes.push_back(leaf);
    }
    return nodes;
}

std::vector<bench_node_t> generated_nodes(unsigned seed, const std::vector<node_t*>& pool) {
    std::mt19937 random(seed);
    std::vector<bench_node_t> nodes;
    for (int inputs : {8, 12, 16})
        for (int cubes : {20, 50, 100, 200, 500, 1000}) {
            std::vector<node_t*> fanins(pool.begin(), pool.begin() + inputs);
            std::string name = "random" + std::to_string(seed) + "_" + std::to_string(inputs) +
                               "x" + std::to_string(cubes);
            nodes.push_back({name, random_node(random, fanins, cubes)});
        }
    return nodes;
}

// Every PLA of the directory, in name order, read as a network with one node
// per output; the drivers of its outputs stay owned by the networks, which
// are kept in `networks` until the caller frees them.
std::vector<bench_node_t> pla_network_nodes(const char* directory,
                                            std::vector<network_t*>* networks) {
    std::vector<bench_node_t> nodes;
    std::vector<std::string> paths = pla_files(directory);
    if (paths.empty())
        printf("# PLA networks of %s: no PLA files\n", directory);
    for (const std::string& path : paths) {
        std::string name = path.substr(path.rfind('/') + 1);
        network_t* network = read_pla_file(path);
        if (!network) {
            printf("# %s: not read\n", path.c_str());
            continue;
        }
        networks->push_back(network);
        lsGen_t* gen;
        node_t* output;
        foreach_primary_output(network, gen, output) {
            node_t* driver = node_get_fanin(output, 0);
            if (driver && node_function(driver) != FUNC_PI && driver->nin > 0)
                nodes.push_back(
                    {name.substr(0, name.size() - 4) + "." + node_long_name(output), driver});
        }
    }
    return nodes;
}

int count_kernel(node_t* kernel, node_t* co_kernel, void* count) {
    ++*(long*)count;
    node_free(kernel);
    node_free(co_kernel);
    return 1;
}

// Runs `run` (which adds the seconds of its parts to `parts`) once; when
// that took under 50 ms, which a fresh child process spends largely on
// touching its pages for the first time, runs it again up to 20 times or
// 100 ms and keeps the mean of those runs instead.
template <typename Run> void steady_seconds(Run run, double* parts, int count) {
    for (int i = 0; i < count; i++)
        parts[i] = 0;
    auto start = std::chrono::steady_clock::now();
    run(parts);
    if (seconds_since(start) >= 0.05)
        return;
    for (int i = 0; i < count; i++)
        parts[i] = 0;
    int runs = 0;
    start = std::chrono::steady_clock::now();
    while (runs < 20 && seconds_since(start) < 0.1) {
        run(parts);
        runs++;
    }
    for (int i = 0; i < count; i++)
        parts[i] /= runs;
}

// Kernels enumerated and the seconds taken.
void measure_kernels(node_t* node, double* figures) {
    long kernels = 0;
    steady_seconds(
        [&](double* seconds) {
            kernels = 0;
            auto start = std::chrono::steady_clock::now();
            ex_kernel_gen(node, count_kernel, &kernels);
            seconds[0] += seconds_since(start);
        },
        figures + 1, 1);
    figures[0] = (double)kernels;
}

// Seconds to build the kernel-cube matrix with its costs, and of ping-pong
// on it.
void measure_ping_pong(node_t* node, double* figures) {
    steady_seconds(
        [&](double* seconds) {
            auto start = std::chrono::steady_clock::now();
            ex_setup_globals_single(node);
            kernel_extract_init();
            sm_matrix_t* M = sm_allocate();
            ex_node_to_sm(node, M);
            kernel_extract(M, 0, 0);
            free_value_cells(M);
            sm_free_space(M);
            kernel_extract_end();
            seconds[0] += seconds_since(start);

            start = std::chrono::steady_clock::now();
            rect_t* rect = ping_pong(kernel_cube_matrix, global_row_cost, global_col_cost);
            seconds[1] += seconds_since(start);
            rect_free(rect);
            kernel_extract_free();
            ex_free_globals(0);
        },
        figures, 2);
}

void measure_divisor(node_t* node, int choice, double* figures) {
    steady_seconds(
        [&](double* seconds) {
            auto start = std::chrono::steady_clock::now();
            node_t* divisor =
                choice < 0 ? ex_find_divisor_quick(node) : ex_find_divisor(node, 0, choice);
            seconds[0] += seconds_since(start);
            node_free(divisor);
        },
        figures, 1);
}

std::string milliseconds(bool reported, double seconds) {
    char text[32];
    if (reported)
        snprintf(text, sizeof text, "%.2f", 1000 * seconds);
    else
        snprintf(text, sizeof text, ">limit");
    return text;
}

struct summary_t {
    double worst_quick = 0;      // seconds
    double worst_ping_pong = 0;  // ratio to building the matrix
    double worst_per_kernel = 0; // microseconds per kernel and literal
    int exceeded = 0;
};

void run_node(const bench_node_t& entry, double limit, summary_t* summary) {
    node_t* node = entry.node;
    int literals = node_num_literal(node);
    double kernels[2], building[2], choice[3][1], quick[1];

    /* kernels, the kernel-cube matrix and ping-pong on it */
    bool kernels_done =
        within_limit([&](double* f) { measure_kernels(node, f); }, kernels, 2, limit);
    bool building_done =
        within_limit([&](double* f) { measure_ping_pong(node, f); }, building, 2, limit);

    /* the divisors */
    bool choice_done[3];
    for (int c = 0; c < 3; c++)
        choice_done[c] =
            within_limit([&](double* f) { measure_divisor(node, c, f); }, choice[c], 1, limit);
    bool quick_done =
        within_limit([&](double* f) { measure_divisor(node, -1, f); }, quick, 1, limit);

    /* the line and the worst figures */
    double per_kernel = kernels_done && kernels[0] > 0 && literals > 0
                            ? 1e6 * kernels[1] / kernels[0] / literals
                            : 0;
    double ratio = building_done && building[0] > 0 ? building[1] / building[0] : 0;
    printf("%-18s %6d %5d %8s %9s %9.4f %9s %9s %6.2f %9s %9s %9s %9s\n", entry.name.c_str(),
           node_num_cube(node), literals,
           kernels_done ? std::to_string((long)kernels[0]).c_str() : ">limit",
           milliseconds(kernels_done, kernels[1]).c_str(), per_kernel,
           milliseconds(building_done, building[0]).c_str(),
           milliseconds(building_done, building[1]).c_str(), ratio,
           milliseconds(choice_done[0], choice[0][0]).c_str(),
           milliseconds(choice_done[1], choice[1][0]).c_str(),
           milliseconds(choice_done[2], choice[2][0]).c_str(),
           milliseconds(quick_done, quick[0]).c_str());
    fflush(stdout);

    summary->worst_quick = std::max(summary->worst_quick, quick_done ? quick[0] : 1e9);
    summary->worst_ping_pong = std::max(summary->worst_ping_pong, ratio);
    summary->worst_per_kernel = std::max(summary->worst_per_kernel, per_kernel);
    summary->exceeded += !kernels_done + !building_done + !choice_done[0] + !choice_done[1] +
                         !choice_done[2] + !quick_done;
}

} // namespace

int main(int argc, char** argv) {
    int seeds = argc > 1 ? atoi(argv[1]) : 1;
    double limit = argc > 2 ? atof(argv[2]) : 2.0;
    quorout = stdout;
    quorerr = stderr;

    printf("%-18s %6s %5s %8s %9s %9s %9s %9s %6s %9s %9s %9s %9s\n", "node", "cubes", "lits",
           "kernels", "kgen_ms", "us/k/lit", "build_ms", "pong_ms", "ratio", "div0_ms", "div1_ms",
           "div2_ms", "quick_ms");
    summary_t summary;
    std::vector<node_t*> pool = leaves(16);
    for (int seed = 1; seed <= seeds; seed++)
        for (const bench_node_t& entry : generated_nodes((unsigned)seed, pool)) {
            run_node(entry, limit, &summary);
            node_free(entry.node);
        }
    std::vector<network_t*> networks;
    for (const bench_node_t& entry : pla_network_nodes(PLA_DATA_DIR, &networks))
        run_node(entry, limit, &summary);
    for (network_t* network : networks)
        network_free(network);
    for (node_t* leaf : pool)
        node_free(leaf);

    printf("\nworst quick divisor: %.2f ms (target below 10 ms)\n", 1000 * summary.worst_quick);
    printf("worst ping-pong / kernel-cube matrix: %.2f (target at most 5)\n",
           summary.worst_ping_pong);
    printf("worst time per kernel and literal: %.4f us\n", summary.worst_per_kernel);
    printf("measurements over the %.1f s limit: %d\n", limit, summary.exceeded);
    return 0;
}
