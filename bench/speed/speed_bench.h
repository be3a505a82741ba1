// Shared pieces of the speed benchmarks: wall and CPU timers, generated
// circuits (random DAGs, parity and comparator trees), the mapping library,
// the latest arrival under a model, the equality check of a rewritten
// network, and runs of command lines with their output captured.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "../gate_circuits.h"
#include "../genlib/load_library.h"
#include "../network_checks.h"
#include "command/command.h"
#include "delay/delay.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "network/network_test_support.h"
#include "quor.h"
#include "speed/speed.h"

namespace speed_bench {

// Wall and CPU seconds since the timer started.
struct stopwatch_t {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
    double wall_seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    }
    double cpu_seconds() const { return (double)(std::clock() - cpu) / CLOCKS_PER_SEC; }
};

/* ---- circuits ---- */

// A random DAG of about `nodes` nodes, each reduced to the fanins it uses
// (as the speed-up engines expect), swept.
inline network_t* random_dag(int nodes, unsigned seed = 11) {
    network_t* network = network_test::generated_network(nodes, seed);
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) if (node->type == NODE_INTERNAL) node_minimum_base(node);
    network_sweep(network);
    return network;
}

// The exclusive or of `inputs` inputs as a balanced tree of 2-input gates.
inline network_t* parity_tree(int inputs) {
    network_t* network = network_alloc();
    std::vector<node_t*> level;
    for (int i = 0; i < inputs; i++)
        level.push_back(input(network, "x" + std::to_string(i)));
    while (level.size() > 1) {
        std::vector<node_t*> next;
        for (size_t i = 0; i + 1 < level.size(); i += 2)
            next.push_back(exclusive_or(network, level[i], level[i + 1]));
        if (level.size() % 2)
            next.push_back(level.back());
        level = next;
    }
    network_add_primary_output(network, level[0]);
    return network;
}

// a > b of two `bits`-bit numbers, the bits' greater and equal signals
// merged in a balanced tree (most significant half first).
inline network_t* comparator_tree(int bits) {
    network_t* network = network_alloc();
    struct part_t {
        node_t* greater;
        node_t* equal;
    };
    std::vector<part_t> level;
    std::vector<node_t*> a, b;
    for (int i = 0; i < bits; i++)
        a.push_back(input(network, "a" + std::to_string(i)));
    for (int i = 0; i < bits; i++)
        b.push_back(input(network, "b" + std::to_string(i)));
    for (int i = bits - 1; i >= 0; i--)
        level.push_back({gate(network, {a[i], b[i]}, {"10"}), gate(network, {a[i], b[i]}, {"11", "00"})});
    while (level.size() > 1) {
        std::vector<part_t> next;
        for (size_t i = 0; i + 1 < level.size(); i += 2) {
            part_t high = level[i], low = level[i + 1];
            node_t* greater = gate(network, {high.greater, high.equal, low.greater}, {"1--", "-11"});
            next.push_back({greater, and2(network, high.equal, low.equal)});
        }
        if (level.size() % 2)
            next.push_back(level.back());
        level = next;
    }
    network_add_primary_output(network, level[0].greater);
    return network;
}

/* ---- the mapping library ---- */

// Makes the buffering gates the current library (loaded on the first call).
inline library_t* use_gate_library() {
    static library_t* library = nullptr;
    if (!library)
        library = bench_library::load_library(std::string(bench_library::BUFFER_GATES) + bench_library::CONSTANT_CELLS);
    lib_current_library = library;
    return library;
}

// A mapped copy of the network; null when mapping fails.
inline network_t* mapped_copy(network_t* network) {
    use_gate_library();
    network_t* copy = network_dup(network);
    if (com_execute(&copy, "map") != 0) {
        network_free(copy);
        return nullptr;
    }
    return copy;
}

/* ---- figures ---- */

inline const char* model_name(delay_model_t model) {
    switch (model) {
    case DELAY_MODEL_UNIT:
        return "unit";
    case DELAY_MODEL_UNIT_FANOUT:
        return "unit-fanout";
    case DELAY_MODEL_MAPPED:
        return "mapped";
    default:
        return "other";
    }
}

inline double latest_arrival(network_t* network, delay_model_t model) {
    double latest = 0.0;
    delay_trace(network, model);
    delay_latest_output(network, &latest);
    return latest;
}

// The equality of a rewritten network with its original: BDDs for up to
// 20 inputs, random-vector simulation beyond.
inline const char* equality(network_t* original, network_t* network) {
    if (network_num_pi(original) <= 20)
        return network_verify(original, network, 1) ? "equal (BDD)" : "DIFFERENT";
    return simulated_equal(original, network, 32, 5) ? "equal (sim)" : "DIFFERENT";
}

// Options at their defaults under a model, with the delay data set up.
inline speed_options_t default_options(delay_model_t model, int new_mode) {
    speed_options_t options{};
    speed_fill_options(&options, 0, nullptr);
    options.model = model;
    options.new_mode = new_mode;
    speed_set_delay_data(&options, 0);
    return options;
}

// Runs `run` with quorout (and, with `with_stdout`, standard output)
// going to a scratch file; what it returns, the text in *text.
template <typename Run> int captured(Run run, std::string* text, bool with_stdout = false) {
    FILE* saved = quorout;
    FILE* scratch = tmpfile();
    quorout = scratch;
    int saved_stdout = -1;
    if (with_stdout) {
        fflush(stdout);
        saved_stdout = dup(1);
        dup2(fileno(scratch), 1);
    }
    int status = run();
    fflush(scratch);
    if (with_stdout) {
        fflush(stdout);
        dup2(saved_stdout, 1);
        close(saved_stdout);
    }
    quorout = saved;
    text->clear();
    rewind(scratch);
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, scratch)) > 0)
        text->append(buffer, got);
    fclose(scratch);
    return status;
}

// A command line run with its quorout text captured; its status.
inline int run_captured(network_t** network, const std::string& line, std::string* text) {
    return captured([&] { return com_execute(network, line.c_str()); }, text);
}

// The number of lines of the text that begin with the prefix.
inline int lines_starting(const std::string& text, const std::string& prefix) {
    int count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(start, prefix.size(), prefix) == 0)
            count++;
        start = end + 1;
    }
    return count;
}

// Appends a line to the figures file (created on first use).
inline void store_figures(const char* path, const std::string& line) {
    if (!path)
        return;
    FILE* file = fopen(path, "a");
    if (!file)
        return;
    fprintf(file, "%s\n", line.c_str());
    fclose(file);
}

} // namespace speed_bench
