// Standard BDD workloads timed one by one: n-queens, adder and multiplier
// outputs under an interleaved order, and image computation by repeated
// and-abstraction. Runs each several times and prints the median wall and
// processor times, peak live nodes and peak memory of each. The
// interface-queens workload builds n-queens through the bdd_t interface, once
// per size, to compare with the engine's queens. The approximation,
// decomposition, ADD and ZDD workloads (approx-queens, approx-multiplier,
// residue, hamming, isop-adder, isop-queens) print their own lines.
//   bdd_bench [--runs N] [queens|adder|multiplier|image|interface-queens|approx-queens|
//              approx-multiplier|residue|hamming|isop-adder|isop-queens [size ...] ...]
// (default: all workloads, 3 runs each)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bdd/bdd.h"
#include "functions.h"

void queens_through_interface(int n);
void approximation_workload_queens(int n);
void approximation_workload_multiplier(int bits);
void residue_workload(int bits);
void hamming_workload(int bits);
void isop_workload_adder(int bits);
void isop_workload_queens(int n);

namespace {

double cpu_seconds() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

// Wall and processor time of one run, from its start to the point the
// workload stops the clock (before it measures its result).
struct Stopwatch {
    std::chrono::steady_clock::time_point wall_start = std::chrono::steady_clock::now();
    double cpu_start = cpu_seconds();
    double wall = 0, cpu = 0;

    void stop() {
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
        cpu = cpu_seconds() - cpu_start;
    }
};

// What one run of a workload reports.
struct Outcome {
    std::string name, result;
    Stopwatch clock;
    long peak_live = 0;
    double peak_mib = 0;

    void measure(dd_manager_t* m) {
        peak_live = dd_peak_live_node_count(m);
        peak_mib = dd_peak_memory(m) / 1048576.0;
    }
};

long max_rss_kib() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs a workload `runs` times and prints the median times of the runs.
void run_and_report(int runs, const std::function<Outcome()>& workload) {
    std::vector<double> walls, cpus;
    Outcome outcome;
    for (int run = 0; run < runs; run++) {
        outcome = workload();
        walls.push_back(outcome.clock.wall);
        cpus.push_back(outcome.clock.cpu);
    }
    printf("%-16s %-34s wall %8.3f s  cpu %8.3f s  peak live %10ld  peak memory %8.1f MiB  "
           "(process rss %.1f MiB, median of %d)\n",
           outcome.name.c_str(), outcome.result.c_str(), median(walls), median(cpus),
           outcome.peak_live, outcome.peak_mib, max_rss_kib() / 1024.0, runs);
    fflush(stdout);
}

/* n-queens: one variable per square, row-major */
Outcome queens(int n) {
    Outcome outcome;
    dd_manager_t* m = dd_manager_new(n * n);
    dd_edge_t board = queens_board(m, n);
    double solutions = dd_count_minterm(m, board, n * n);
    outcome.clock.stop();
    char result[64];
    snprintf(result, sizeof result, "%.0f solutions, %d nodes", solutions, dd_dag_size(m, board));
    outcome.name = "queens " + std::to_string(n);
    outcome.result = result;
    outcome.measure(m);
    dd_deref(m, board);
    dd_manager_free(m);
    return outcome;
}

// Sizes added per output; nodes shared between outputs count once per output.
long shared_size(dd_manager_t* m, const std::vector<dd_edge_t>& outputs) {
    long size = 0;
    for (dd_edge_t f : outputs)
        size += dd_dag_size(m, f);
    return size;
}

Outcome adder(int bits) {
    Outcome outcome;
    dd_manager_t* m = dd_manager_new(2 * bits);
    Operands o = interleaved_operands(m, bits);
    dd_edge_t carry;
    std::vector<dd_edge_t> sum = add(m, o.a, o.b, &carry);
    sum.push_back(carry);
    outcome.clock.stop();
    char result[64];
    snprintf(result, sizeof result, "%d outputs, %ld nodes summed", (int)sum.size(),
             shared_size(m, sum));
    outcome.name = "adder " + std::to_string(bits);
    outcome.result = result;
    outcome.measure(m);
    free_arithmetic(m, sum, o);
    return outcome;
}

Outcome multiplier(int bits) {
    Outcome outcome;
    dd_manager_t* m = dd_manager_new(2 * bits);
    Operands o = interleaved_operands(m, bits);
    std::vector<dd_edge_t> product = multiply(m, o);
    outcome.clock.stop();
    char result[64];
    snprintf(result, sizeof result, "middle bit %d nodes, %ld summed",
             dd_dag_size(m, product[bits - 1]), shared_size(m, product));
    outcome.name = "multiplier " + std::to_string(bits);
    outcome.result = result;
    outcome.measure(m);
    free_arithmetic(m, product, o);
    return outcome;
}

/* reachable states of a random circuit by repeated image computation: state
   bits x_i and next-state bits y_i interleaved, inputs on top; y_i = f_i of
   a few nearby state bits and one input */
Outcome image(int latches, int inputs, int window, unsigned seed) {
    Outcome outcome;
    std::mt19937 rng(seed);
    dd_manager_t* m = dd_manager_new(inputs + 2 * latches);
    auto input = [&](int k) { return dd_var(m, k); };
    auto present = [&](int i) { return dd_var(m, inputs + 2 * i); };
    auto next = [&](int i) { return dd_var(m, inputs + 2 * i + 1); };
    /* the transition relation, one conjunct per latch */
    dd_edge_t relation = DD_ONE;
    for (int i = 0; i < latches; i++) {
        dd_edge_t f = DD_ZERO;
        for (int term = 0; term < 3; term++) {
            dd_edge_t cube = DD_ONE;
            for (int literal = 0; literal < 3; literal++) {
                int j = i + (int)(rng() % (2 * window + 1)) - window;
                j = j < 0 ? 0 : j >= latches ? latches - 1 : j;
                dd_edge_t x = present(j);
                conjoin_into(m, &cube, (rng() & 1) ? x : dd_not(x));
            }
            if (rng() % 2) {
                dd_edge_t u = input((int)(rng() % inputs));
                conjoin_into(m, &cube, (rng() & 1) ? u : dd_not(u));
            }
            dd_edge_t sum = dd_or(m, f, cube);
            dd_deref(m, f);
            dd_deref(m, cube);
            f = sum;
        }
        dd_edge_t y = next(i);
        conjoin_into(m, &relation, dd_xnor(m, y, f));
        dd_deref(m, y);
        dd_deref(m, f);
    }
    /* quantify inputs and present state; rename next to present */
    std::vector<int> quantified;
    for (int k = 0; k < inputs; k++)
        quantified.push_back(k);
    for (int i = 0; i < latches; i++)
        quantified.push_back(inputs + 2 * i);
    dd_edge_t cube = dd_cube(m, quantified.data(), (int)quantified.size());
    std::vector<int> rename(inputs + 2 * latches);
    for (int k = 0; k < (int)rename.size(); k++)
        rename[k] = k;
    for (int i = 0; i < latches; i++)
        rename[inputs + 2 * i + 1] = inputs + 2 * i;
    /* from the all-zero state */
    dd_edge_t reached = DD_ONE;
    for (int i = 0; i < latches; i++)
        conjoin_into(m, &reached, dd_not(present(i)));
    dd_edge_t frontier = reached;
    dd_ref(m, frontier);
    int steps = 0;
    long peak_reached = 0;
    while (frontier != DD_ZERO) {
        dd_edge_t image_next = dd_and_exist(m, frontier, relation, cube);
        dd_edge_t image_present = dd_permute(m, image_next, rename.data());
        dd_deref(m, image_next);
        dd_edge_t fresh = dd_and(m, image_present, dd_not(reached));
        dd_deref(m, image_present);
        dd_edge_t grown = dd_or(m, reached, fresh);
        dd_deref(m, reached);
        dd_deref(m, frontier);
        reached = grown;
        frontier = fresh;
        steps++;
        long size = dd_dag_size(m, reached);
        if (size > peak_reached)
            peak_reached = size;
    }
    double states =
        dd_count_minterm(m, reached, inputs + 2 * latches) / std::ldexp(1.0, inputs + latches);
    outcome.clock.stop();
    char result[80];
    snprintf(result, sizeof result, "%d steps, %.0f states, T %d nodes", steps, states,
             dd_dag_size(m, relation));
    outcome.name = "image " + std::to_string(latches) + "+" + std::to_string(inputs);
    outcome.result = result;
    outcome.measure(m);
    for (dd_edge_t e : {reached, frontier, relation, cube})
        dd_deref(m, e);
    dd_manager_free(m);
    return outcome;
}

// Arguments: the number of runs, workload names, each optionally followed
// by sizes.
struct Request {
    int runs = 3;
    bool all = true;
    std::vector<std::pair<std::string, std::vector<int>>> workloads;
};

Request parse(int argc, char** argv) {
    Request request;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            request.runs = std::max(1, atoi(argv[++i]));
            continue;
        }
        if (argv[i][0] >= '0' && argv[i][0] <= '9' && !request.workloads.empty())
            request.workloads.back().second.push_back(atoi(argv[i]));
        else
            request.workloads.push_back({argv[i], {}});
        request.all = false;
    }
    return request;
}

// The sizes to run of a workload: those asked for, or the defaults.
std::vector<int> sizes(const Request& request, const char* name, std::vector<int> defaults) {
    if (request.all)
        return defaults;
    for (const auto& w : request.workloads)
        if (w.first == name)
            return w.second.empty() ? defaults : w.second;
    return {};
}

} // namespace

int main(int argc, char** argv) {
    Request request = parse(argc, argv);
    int runs = request.runs;
    for (int n : sizes(request, "queens", {8, 9, 10, 11, 12}))
        run_and_report(runs, [n] { return queens(n); });
    for (int bits : sizes(request, "adder", {64, 256, 1024}))
        run_and_report(runs, [bits] { return adder(bits); });
    for (int bits : sizes(request, "multiplier", {10, 11, 12, 13, 14}))
        run_and_report(runs, [bits] { return multiplier(bits); });
    for (int latches : sizes(request, "image", {32, 48, 64}))
        run_and_report(runs, [latches] { return image(latches, 8, 2, 1234u + latches); });
    for (int n : sizes(request, "interface-queens", {8, 9, 10, 11, 12}))
        queens_through_interface(n);
    for (int n : sizes(request, "approx-queens", {10, 11}))
        approximation_workload_queens(n);
    for (int bits : sizes(request, "approx-multiplier", {12}))
        approximation_workload_multiplier(bits);
    for (int bits : sizes(request, "residue", {64}))
        residue_workload(bits);
    for (int bits : sizes(request, "hamming", {32}))
        hamming_workload(bits);
    for (int bits : sizes(request, "isop-adder", {64}))
        isop_workload_adder(bits);
    for (int n : sizes(request, "isop-queens", {8}))
        isop_workload_queens(n);
    return 0;
}
