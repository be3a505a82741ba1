// The network core at scale: writes random combinational netlists (two to
// four fanins a node, one to three cubes) as BLIF and measures, each size in
// a process of its own, read_blif, network_check, network_dup, network_free,
// the depth-first order, the unit delay trace, write_blif and sweep; prints
// each time, the peak memory and the bytes per node of the read, every
// figure as a ratio to a plain single-pass reader of the same file (the
// yardstick, measured in the same run), and the ratio of the largest size to
// the smallest. Times are processor times, so that other work on a shared
// machine does not count.
//   network_core_bench [nodes ...]     (default 100000 1000000)
// With CORE_BENCH_READ_ONLY set in the environment, only the yardstick and
// read_blif run (for profiling the read alone).
// With CORE_BENCH_ROUNDS=N (N > 1) every size is measured N times, the sizes
// taking turns round by round so that a slow spell of the machine falls on
// all of them alike. Each line then shows the least and the median time of
// the N rounds and the least as a ratio to the yardstick's least; the memory
// figures are the least of the rounds. The closing lines give the ratios of
// the largest size to the smallest once from the least times and once from
// the medians. With one round (the default) the output is a single
// measurement as before.
// With CORE_BENCH_PROFILE=<figure name> (read_blif, network_dfs, ...),
// CORE_BENCH_PROFILE_CONTROL=<fifo> and CORE_BENCH_PROFILE_ACK=<fifo>,
// "enable" and "disable" are written to the first fifo just before and after
// that operation, each time waiting for the answer on the second, so that a
// profiler started disabled with those fifos (perf stat/record --control
// fifo:<control>,<ack> -D -1) counts the operation alone.
// Before each measured process 2 GiB of memory are touched and freed (see
// warm_memory.h); CORE_BENCH_COLD_MEMORY set in the environment leaves that
// out.
// The files go to $TMPDIR (or /tmp) and are removed at the end.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "../warm_memory.h"
#include "bench_measure.h"
#include "core_yardstick.h"
#include "delay/delay.h"
#include "error/error.h"
#include "io/io.h"
#include "network/network.h"
#include "quor.h"

namespace {

/* ------------------------------------------------------------------------ */
/* the generated netlist                                                     */
/* ------------------------------------------------------------------------ */

// Writes a random netlist of `nodes` gates over nodes/100 + 16 inputs; the
// gates that nothing reads are the outputs. Half of the fanins come from the
// last thousand signals (deep paths), half from all earlier ones.
void write_netlist(const std::string& path, int nodes, unsigned seed) {
    std::mt19937 random(seed);
    int inputs = nodes / 100 + 16;
    std::vector<std::string> names;
    names.reserve(inputs + nodes);
    for (int i = 0; i < inputs; i++)
        names.push_back("i" + std::to_string(i));
    std::vector<char> read(inputs + nodes, 0);
    std::string body;
    std::vector<int> fanins;
    for (int g = 0; g < nodes; g++) {
        int signals = inputs + g;
        int count = 2 + (int)(random() % 3);
        fanins.clear();
        while ((int)fanins.size() < count) {
            int window = signals < 1000 ? signals : 1000;
            int pick =
                random() % 2 ? signals - 1 - (int)(random() % window) : (int)(random() % signals);
            bool taken = false;
            for (int f : fanins)
                taken = taken || f == pick;
            if (!taken)
                fanins.push_back(pick);
        }
        names.push_back("n" + std::to_string(g));
        body += ".names";
        for (int f : fanins) {
            body += ' ';
            body += names[f];
            read[f] = 1;
        }
        body += ' ';
        body += names.back();
        body += '\n';
        int cubes = 1 + (int)(random() % 3);
        for (int c = 0; c < cubes; c++) {
            for (int k = 0; k < count; k++)
                body += "01-"[random() % 3];
            body += " 1\n";
        }
    }
    FILE* file = fopen(path.c_str(), "w");
    if (!file) {
        perror(path.c_str());
        exit(2);
    }
    fprintf(file, ".model random%d\n.inputs", nodes);
    for (int i = 0; i < inputs; i++)
        fprintf(file, "%s %s", i % 16 == 15 ? " \\\n" : "", names[i].c_str());
    fprintf(file, "\n.outputs");
    int listed = 0;
    for (int s = inputs; s < inputs + nodes; s++)
        if (!read[s])
            fprintf(file, "%s %s", ++listed % 16 == 0 ? " \\\n" : "", names[s].c_str());
    fprintf(file, "\n");
    fwrite(body.data(), 1, body.size(), file);
    fprintf(file, ".end\n");
    fclose(file);
}

/* ------------------------------------------------------------------------ */
/* measurements                                                              */
/* ------------------------------------------------------------------------ */

// The figures of one size, in the order printed.
enum figure_t {
    YARDSTICK,
    READ,
    CHECK,
    DUP,
    FREE,
    DFS,
    TRACE,
    WRITE,
    SWEEP,
    READ_PEAK, // MiB above the process's peak before the read
    PEAK,      // MiB, the whole process
    YARDSTICK_PEAK,
    FIGURE_COUNT
};
const char* const figure_names[] = {"yardstick",   "read_blif",    "network_check",
                                    "network_dup", "network_free", "network_dfs",
                                    "delay_trace", "write_blif",   "sweep"};
constexpr int timed_count = SWEEP + 1;

// Tells the profiler listening on CORE_BENCH_PROFILE_CONTROL to count (or
// stop counting) when `figure` is the one CORE_BENCH_PROFILE names, and
// waits for its answer.
void profile_gate(figure_t figure, bool counting) {
    static const char* named = getenv("CORE_BENCH_PROFILE");
    static const char* control = getenv("CORE_BENCH_PROFILE_CONTROL");
    static const char* ack = getenv("CORE_BENCH_PROFILE_ACK");
    if (!named || !control || !ack || std::string(named) != figure_names[figure])
        return;
    FILE* to = fopen(control, "w");
    if (!to)
        return;
    fputs(counting ? "enable\n" : "disable\n", to);
    fclose(to);
    if (FILE* from = fopen(ack, "r")) {
        char answer[16];
        if (!fgets(answer, sizeof answer, from))
            answer[0] = 0;
        fclose(from);
    }
}

void fail_bench(const char* what) {
    fprintf(stderr, "%s failed: %s\n", what, error_string());
    _exit(1);
}

// The yardstick in this process: reading the file into memory and the graph.
void measure_yardstick(const std::string& path, double* figures) {
    double before = peak_rss_mib();
    double start = cpu_seconds();
    FILE* file = fopen(path.c_str(), "rb");
    std::string text;
    char block[1 << 16];
    for (size_t got; (got = fread(block, 1, sizeof block, file)) > 0;)
        text.append(block, got);
    fclose(file);
    core_yardstick::graph_t graph;
    if (!core_yardstick::read(text, graph))
        fail_bench("the yardstick");
    figures[YARDSTICK] = cpu_seconds() - start;
    figures[YARDSTICK_PEAK] = peak_rss_mib() - before;
}

// Each operation of the network core in turn, in this process.
void measure_core(const std::string& path, double* figures) {
    quorout = stdout;
    quorerr = stderr;
    init_quor(0);
    double before = peak_rss_mib();

    /* read */
    profile_gate(READ, true);
    double start = cpu_seconds();
    FILE* file = fopen(path.c_str(), "r");
    network_t* network = nullptr;
    if (read_blif(file, &network) != 1 || !network)
        fail_bench("read_blif");
    fclose(file);
    figures[READ] = cpu_seconds() - start;
    profile_gate(READ, false);
    figures[READ_PEAK] = peak_rss_mib() - before;
    if (getenv("CORE_BENCH_READ_ONLY"))
        return;

    /* check, copy, release the copy */
    profile_gate(CHECK, true);
    start = cpu_seconds();
    if (!network_check(network))
        fail_bench("network_check");
    figures[CHECK] = cpu_seconds() - start;
    profile_gate(CHECK, false);
    profile_gate(DUP, true);
    start = cpu_seconds();
    network_t* copy = network_dup(network);
    figures[DUP] = cpu_seconds() - start;
    profile_gate(DUP, false);
    profile_gate(FREE, true);
    start = cpu_seconds();
    network_free(copy);
    figures[FREE] = cpu_seconds() - start;
    profile_gate(FREE, false);

    /* order and trace */
    profile_gate(DFS, true);
    start = cpu_seconds();
    array_t* order = network_dfs(network);
    figures[DFS] = cpu_seconds() - start;
    profile_gate(DFS, false);
    array_free(order);
    profile_gate(TRACE, true);
    start = cpu_seconds();
    if (!delay_trace(network, DELAY_MODEL_UNIT))
        fail_bench("delay_trace");
    figures[TRACE] = cpu_seconds() - start;
    profile_gate(TRACE, false);

    /* write, then sweep */
    std::string written = path + ".out";
    profile_gate(WRITE, true);
    start = cpu_seconds();
    file = fopen(written.c_str(), "w");
    write_blif(file, network, 0, 0);
    fclose(file);
    figures[WRITE] = cpu_seconds() - start;
    profile_gate(WRITE, false);
    unlink(written.c_str());
    profile_gate(SWEEP, true);
    start = cpu_seconds();
    network_sweep(network);
    figures[SWEEP] = cpu_seconds() - start;
    profile_gate(SWEEP, false);
    figures[PEAK] = peak_rss_mib();
}

void print_size(int nodes, const double* figures) {
    printf("%8d nodes (peak %.0f MiB; read %.0f MiB, %.0f bytes/node; yardstick %.0f MiB, "
           "%.0f bytes/node)\n",
           nodes, figures[PEAK], figures[READ_PEAK], figures[READ_PEAK] * 1048576.0 / nodes,
           figures[YARDSTICK_PEAK], figures[YARDSTICK_PEAK] * 1048576.0 / nodes);
}

// One size after one round: each time and its ratio to the yardstick.
void print_times(const double* figures) {
    for (int k = 0; k < timed_count; k++)
        printf("  %-14s %8.3f s  %6.2fx yardstick\n", figure_names[k], figures[k],
               figures[k] / figures[YARDSTICK]);
}

// One size after several rounds: the least and the median of each time, the
// least as a ratio to the yardstick's least.
void print_times(const double* least, const double* median) {
    for (int k = 0; k < timed_count; k++)
        printf("  %-14s %8.3f s least  %8.3f s median  %6.2fx yardstick\n", figure_names[k],
               least[k], median[k], least[k] / least[YARDSTICK]);
}

// The largest size against the smallest, figure by figure.
void print_ratios(const char* label, const std::vector<double>& large,
                  const std::vector<double>& small) {
    printf("%s", label);
    for (int k = 0; k < timed_count; k++)
        printf("  %s %.1fx", figure_names[k], large[k] / small[k]);
    printf("\n");
}

// Unless CORE_BENCH_COLD_MEMORY is set, every measured process starts right
// after 2 GiB of memory (more than the largest size's peak) were touched and
// freed, so that no size finds memory warmer than another.
void warm_before_run() {
    static const bool cold = getenv("CORE_BENCH_COLD_MEMORY") != nullptr;
    if (!cold)
        warm_free_memory(std::size_t(2) << 30);
}

// Runs the yardstick and the core measurements of one file, each in a child
// process; false when one of them did not report.
bool measure_size(const std::string& path, std::vector<double>& figures) {
    double yardstick[FIGURE_COUNT] = {};
    warm_before_run();
    bool ran = in_child(
                   [&](int fd) {
                       double own[FIGURE_COUNT] = {};
                       measure_yardstick(path, own);
                       if (write(fd, own, sizeof own) != (ssize_t)sizeof own)
                           _exit(1);
                   },
                   yardstick, FIGURE_COUNT) &&
               (warm_before_run(), true) &&
               in_child(
                   [&](int fd) {
                       double own[FIGURE_COUNT] = {};
                       measure_core(path, own);
                       if (write(fd, own, sizeof own) != (ssize_t)sizeof own)
                           _exit(1);
                   },
                   figures.data(), FIGURE_COUNT);
    figures[YARDSTICK] = yardstick[YARDSTICK];
    figures[YARDSTICK_PEAK] = yardstick[YARDSTICK_PEAK];
    return ran;
}

// The least and the median of each figure over the rounds of one size.
void summarize(const std::vector<std::vector<double>>& rounds, std::vector<double>& least,
               std::vector<double>& median) {
    least.assign(FIGURE_COUNT, 0.0);
    median.assign(FIGURE_COUNT, 0.0);
    for (int k = 0; k < FIGURE_COUNT; k++) {
        std::vector<double> values;
        for (const std::vector<double>& round : rounds)
            values.push_back(round[k]);
        std::sort(values.begin(), values.end());
        size_t n = values.size();
        least[k] = values[0];
        median[k] = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; i++)
        sizes.push_back(atoi(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000};
    const char* tmp = getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    const char* rounds_text = getenv("CORE_BENCH_ROUNDS");
    int rounds = rounds_text ? atoi(rounds_text) : 1;
    if (rounds < 1)
        rounds = 1;

    std::vector<std::string> paths;
    for (int nodes : sizes) {
        paths.push_back(folder + "/network_core_" + std::to_string(getpid()) + "_" +
                        std::to_string(nodes) + ".blif");
        write_netlist(paths.back(), nodes, 1000u + (unsigned)nodes);
    }
    auto remove_files = [&]() {
        for (const std::string& path : paths)
            unlink(path.c_str());
    };

    // Measures size s; on a failure removes the files and says which size.
    auto measured_or_reported = [&](size_t s, std::vector<double>& figures) {
        if (measure_size(paths[s], figures))
            return true;
        remove_files();
        fprintf(stderr, "the measurement of %d nodes failed\n", sizes[s]);
        return false;
    };

    /* one round: each size as it is measured */
    if (rounds == 1) {
        std::vector<std::vector<double>> all;
        for (size_t s = 0; s < sizes.size(); s++) {
            std::vector<double> figures(FIGURE_COUNT, 0.0);
            if (!measured_or_reported(s, figures))
                return 1;
            print_size(sizes[s], figures.data());
            print_times(figures.data());
            fflush(stdout);
            all.push_back(figures);
        }
        remove_files();
        if (all.size() > 1) {
            std::string label = std::to_string(sizes.back()) + " nodes against " +
                                std::to_string(sizes.front()) + " nodes:";
            print_ratios(label.c_str(), all.back(), all.front());
        }
        return 0;
    }

    /* several rounds, the sizes taking turns */
    std::vector<std::vector<std::vector<double>>> measured(sizes.size());
    for (int round = 0; round < rounds; round++)
        for (size_t s = 0; s < sizes.size(); s++) {
            std::vector<double> figures(FIGURE_COUNT, 0.0);
            if (!measured_or_reported(s, figures))
                return 1;
            measured[s].push_back(figures);
        }
    remove_files();
    std::vector<std::vector<double>> least(sizes.size()), median(sizes.size());
    for (size_t s = 0; s < sizes.size(); s++) {
        summarize(measured[s], least[s], median[s]);
        printf("%d rounds: ", rounds);
        print_size(sizes[s], least[s].data());
        print_times(least[s].data(), median[s].data());
    }
    if (sizes.size() > 1) {
        std::string against =
            std::to_string(sizes.back()) + " nodes against " + std::to_string(sizes.front());
        print_ratios((against + " nodes, least:").c_str(), least.back(), least.front());
        print_ratios((against + " nodes, median:").c_str(), median.back(), median.front());
    }
    return 0;
}
