// Retiming of generated networks, unmapped (unit-fanout model) and mapped
// onto a small library with a rising-edge flip-flop; times are processor
// times.
//
// translate: ripple-carry adders and random 2-input logic of 10^3 to 10^5
//   nodes cut by latches into 2, 4 and 8 stages; the time of the
//   translation into the retiming graph, of the graph's period and of the
//   rebuild of the unchanged graph, the rebuilt network checked against the
//   original by 64 cycles of bit-parallel random simulation, and by
//   verify_fsm when it has at most 24 latches; the heap the rebuilt network
//   holds (MiB); with RETIME_BENCH_BLIF set to a directory, each rebuilt
//   network is written there as BLIF, to compare rebuilds of two builds,
//   and with RETIME_BENCH_GRAPH set to a directory, each graph is written
//   there (its vertices and edges by id, the period) before the rebuild.
//   With RETIME_BENCH_CORE set to a core number, the three steps run on
//   that core alone, holding the lock file RETIME_BENCH_LOCK (if set) for
//   them only, so that generating and mapping the circuit does not occupy a
//   shared measuring core. Times are printed to 0.1 ms; before the steps
//   the allocator merges the small blocks freed earlier, so that they are
//   not charged for what making the circuit or an earlier round freed.
//   With RETIME_BENCH_ROUNDS=N (N > 1) the table goes row by row (a kind of
//   circuit, a stage count and a model at each size); each circuit is made
//   once, its three steps run once unmeasured (the checks are those of this
//   run), and then in N rounds, the sizes taking turns round by round so
//   that a slow spell of the machine falls on all of them alike. A size
//   with k times fewer nodes than the row's largest is measured min(k, 10)
//   times in each round, so that its short times get as many tries as the
//   long ones get machine time; the least time is then that of a run that
//   found what the run before it of the same circuit left in the caches.
//   With RETIME_BENCH_COLD set as well, the caches are flushed before every
//   measured run by reading a buffer larger than the last-level cache, so
//   that every run of every size starts from the same cold state.
//   Each line then gives the least and the median of every time (the heap
//   figure is the least) with the number of runs, and a line under the row
//   the ratios of each size's times to those of the size before, from the
//   least and from the median times.
//   Without it (or with N = 1) every circuit is measured once, by size.
//   Targets: each step under 2 s
//   at 10^5 nodes (Release, one core), ten times the nodes at most 12 times
//   the time.
// retime: random logic of 50 to 2,000 gates with three registers piled in
//   front of every output, and random machines with a tenth as many state
//   latches; `retime -i` (relaxation) and `retime -i -f` (constraint graph)
//   with the lower bound, the initial and the achieved period, the register
//   counts and the time, the result's graph checked for legality (and its
//   behaviour simulated when every register has a known initial value).
//   Targets: 2,000 vertices under 10 s, doubling the vertices at most 4.5
//   times the time.
// minreg: the same kinds of circuits of 25 to 300 vertices, their initial
//   states moved onto a cycle under all-0 inputs so that they have a
//   predecessor; plain `retime` and `retime -m`, both with initial states; the register counts, the
//   achieved periods, the times and the peak memory of the run (each run in
//   a child process), the results checked by verify_fsm (up to 40 latches)
//   or random simulation. Targets: 200 vertices with -m under 60 s and
//   1 GiB, doubling the vertices at most 10 times the time.
// initial: plain `retime` with initial states and `retime -i` on circuits
//   of 50 to 2,000 vertices; the share of the initial-state computation is
//   the difference of the two times.
//
//   retime_bench [translate|retime|minreg|initial|all [circuit_prefix [model]]]
// (a model, mapped or unmapped, keeps only its rows of the translate table)
#include <algorithm>
#include <array>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "command/command.h"
#include "espresso/espresso.h"
#include "map/map.h"
#include "network/network.h"
#include "pipeline_networks.h"
#include "quor.h"
#include "retime/retime.h"
#include "sparse/sparse.h"

namespace {

// Processor time of the process, so that other load on the machine does not
// count.
struct clock_type {
    typedef double time_point;
    static time_point now() {
        timespec time;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
        return time.tv_sec + 1e-9 * time.tv_nsec;
    }
};

double seconds_since(clock_type::time_point start) { return clock_type::now() - start; }

// Bytes of heap in use, small blocks and mapped ones.
double heap_bytes() {
    struct mallinfo2 info = mallinfo2();
    return (double)info.uordblks + (double)info.hblkhd;
}

const char LIBRARY[] = "GATE zero 0 O=CONST0;\n"
                       "GATE one 0 O=CONST1;\n"
                       "GATE inv 1 O=!a; PIN a INV 1 999 1 0.2 1 0.2\n"
                       "GATE nand2 2 O=!(a*b); PIN * INV 1 999 1 0.2 1 0.2\n"
                       "GATE nor2 2 O=!(a+b); PIN * INV 1 999 1 0.2 1 0.2\n"
                       "GATE xor2 4 O=a*!b+!a*b; PIN * UNKNOWN 2 999 1.9 0.3 1.9 0.3\n"
                       "LATCH dff 4 Q=D; PIN D NONINV 1 999 1 0.2 1 0.2\n"
                       "SEQ Q ANY RISING_EDGE\n"
                       "CONTROL CLK 1 999 1 0.2 1 0.2\n"
                       "CONSTRAINT D 0.2 0.2\n";

// Runs a command line on a network, its output discarded.
int quietly(network_t** network, const std::string& line) {
    FILE* saved_out = quorout;
    FILE* saved_err = quorerr;
    quorout = quorerr = fopen("/dev/null", "w");
    int status = com_execute(network, line.c_str());
    fclose(quorout);
    quorout = saved_out;
    quorerr = saved_err;
    return status;
}

void load_library() {
    char name[] = "/tmp/retime_bench_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0 || write(fd, LIBRARY, sizeof LIBRARY - 1) != (ssize_t)(sizeof LIBRARY - 1)) {
        perror("retime_bench");
        exit(1);
    }
    close(fd);
    network_t* none = network_alloc();
    if (quietly(&none, std::string("read_library ") + name) != 0) {
        fprintf(stderr, "the library does not load\n");
        exit(1);
    }
    network_free(none);
    unlink(name);
}

struct circuit_t {
    std::string name;
    int nodes; // combinational nodes asked for
    int stages;
};

network_t* make(const circuit_t& circuit) {
    network_t* network = circuit.name.rfind("adder", 0) == 0
                             ? arith_networks::ripple_adder(circuit.nodes / 5)
                             : pipeline_networks::random_logic(circuit.nodes, 11, true);
    pipeline_networks::cut_into_stages(network, circuit.stages);
    return network;
}

// verify_fsm of the network against the other one, through a file.
const char* verified(network_t* network, network_t* other) {
    char name[] = "/tmp/retime_bench_XXXXXX.blif";
    int fd = mkstemps(name, 5);
    if (fd < 0)
        return "?";
    close(fd);
    network_t* copy = network_dup(other);
    quietly(&copy, std::string("write_blif ") + name);
    network_free(copy);
    copy = network_dup(network);
    FILE* saved_err = quorerr;
    char* text = nullptr;
    size_t size = 0;
    quorerr = open_memstream(&text, &size);
    int status = com_execute(&copy, (std::string("verify_fsm -m product ") + name).c_str());
    fclose(quorerr);
    quorerr = saved_err;
    bool same = status == 0 && strstr(text, "same sequential behavior");
    free(text);
    network_free(copy);
    unlink(name);
    return same ? "same" : "DIFFERENT";
}

// The measuring core of RETIME_BENCH_CORE while it lives, under the lock
// file of RETIME_BENCH_LOCK: taken before the timed steps, given back after.
class measuring_core_t {
  public:
    measuring_core_t() {
        const char* core = getenv("RETIME_BENCH_CORE");
        if (!core)
            return;
        if (const char* lock = getenv("RETIME_BENCH_LOCK")) {
            lock_ = open(lock, O_RDWR | O_CREAT, 0666);
            if (lock_ < 0 || flock(lock_, LOCK_EX) != 0) {
                perror("retime_bench: lock");
                exit(1);
            }
        }
        sched_getaffinity(0, sizeof saved_, &saved_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(atoi(core), &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0) {
            perror("retime_bench: core");
            exit(1);
        }
        pinned_ = true;
    }
    ~measuring_core_t() {
        if (pinned_)
            sched_setaffinity(0, sizeof saved_, &saved_);
        if (lock_ >= 0)
            close(lock_);
    }
    measuring_core_t(const measuring_core_t&) = delete;
    measuring_core_t& operator=(const measuring_core_t&) = delete;

  private:
    int lock_ = -1;
    bool pinned_ = false;
    cpu_set_t saved_;
};

// The network of a circuit, mapped when asked; null (its line printed)
// when the mapping fails.
network_t* prepared(const circuit_t& circuit, int mapped) {
    network_t* network = make(circuit);
    if (mapped && quietly(&network, "map") != 0) {
        printf("%-14s mapping failed\n", circuit.name.c_str());
        network_free(network);
        return nullptr;
    }
    return network;
}

// The figures of one run of the three steps.
struct step_times_t {
    double period = 0.0;
    double graph = 0.0, cycle = 0.0, rebuild = 0.0; // seconds
    double rebuild_mib = 0.0;
};

// Has the allocator merge and sort the small blocks that were freed before
// (by the making of the circuits or an earlier round): it does so at large
// requests, a bounded number of blocks at a time, which would otherwise
// fall into the timed steps and charge them for the earlier frees.
void settle_heap() {
    for (int i = 0; i < 256; i++) {
        void* large = malloc(1 << 16);
        free(large);
    }
}

// Pushes the data of earlier work out of the caches (and the page-table
// entries out of the translation buffers) by reading a buffer larger than
// the last-level cache, so that a measured run starts from the same state
// whatever ran before it. Reading leaves the lines clean: the run is not
// charged for writing them back.
void flush_caches() {
    static std::vector<long> buffer(size_t(96) << 20 >> 3, 1);
    volatile long sum = 0;
    long total = 0;
    for (size_t k = 0; k < buffer.size(); k += 8)
        total += buffer[k];
    sum = total;
    (void)sum;
}

// Writes every vertex and edge of the graph with the period, in id order,
// to compare the graphs of two builds.
void dump_graph(re_graph_t* graph, double period, const std::string& file) {
    FILE* out = fopen(file.c_str(), "w");
    if (!out)
        return;
    fprintf(out, "period %.17g latch_type %d clock %s\n", period, graph->latch_type,
            graph->clock_name ? graph->clock_name : "-");
    for (array_t* list : {graph->primary_inputs, graph->primary_outputs}) {
        for (int i = 0; i < array_length(list); i++)
            fprintf(out, " %d", array_item(re_node_t*, list, i)->id);
        fprintf(out, "\n");
    }
    for (int i = 0; i < array_length(graph->nodes); i++) {
        re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
        fprintf(out, "v %d %d %s %.17g %.17g %.17g in", vertex->id, vertex->type,
                vertex->node ? node_long_name(vertex->node) : "-", vertex->area, vertex->delay,
                vertex->constraint);
        for (int j = 0; j < array_length(vertex->fanins); j++)
            fprintf(out, " %d", array_item(re_edge_t*, vertex->fanins, j)->id);
        fprintf(out, " out");
        for (int j = 0; j < array_length(vertex->fanouts); j++)
            fprintf(out, " %d", array_item(re_edge_t*, vertex->fanouts, j)->id);
        fprintf(out, "\n");
    }
    for (int i = 0; i < array_length(graph->edges); i++) {
        re_edge_t* edge = array_item(re_edge_t*, graph->edges, i);
        fprintf(out, "e %d %d %d %d %d %.17g %.17g values %d latches", edge->id, edge->from->id,
                edge->to->id, edge->fanin_index, edge->weight, edge->cost, edge->breadth,
                edge->num_initial_values);
        for (int k = 0; edge->latches && k < edge->weight; k++)
            fprintf(out, " %s",
                    edge->latches[k] ? node_long_name(edge->latches[k]->latch_output) : "-");
        fprintf(out, "\n");
    }
    fclose(out);
}

// The three steps on the network, timed: its graph, the graph's period and
// the rebuild of the unchanged graph (the graph written to `dump` when
// given, before the rebuild); the graph is freed, the rebuilt network
// returned.
network_t* timed_steps(network_t* network, int mapped, step_times_t& times,
                       const std::string& dump = "") {
    re_graph_t* graph;
    network_t* rebuilt;
    settle_heap();
    {
        measuring_core_t core;
        clock_type::time_point start = clock_type::now();
        graph = retime_network_to_graph(network, 1, mapped);
        times.graph = seconds_since(start);
        start = clock_type::now();
        times.period = re_cycle_delay(graph, 0.0);
        times.cycle = seconds_since(start);
        if (!dump.empty())
            dump_graph(graph, times.period, dump);
        double heap_before = heap_bytes();
        start = clock_type::now();
        rebuilt = retime_graph_to_network(graph, mapped);
        re_delete_temp_nodes(network);
        re_delete_temp_nodes(rebuilt);
        times.rebuild = seconds_since(start);
        times.rebuild_mib = (heap_bytes() - heap_before) / (1 << 20);
    }
    re_graph_free(graph);
    return rebuilt;
}

// The rebuilt network written out (with RETIME_BENCH_BLIF), then checked
// against the original: "simulated" and "verify_fsm" columns.
std::string checks(const circuit_t& circuit, int mapped, network_t* network,
                   network_t** rebuilt) {
    if (const char* directory = getenv("RETIME_BENCH_BLIF")) {
        std::string file = circuit.name;
        for (char& c : file)
            c = c == '/' ? '_' : c;
        quietly(rebuilt, std::string("write_blif ") + directory + "/" + file +
                             (mapped ? "_mapped" : "_unmapped") + ".blif");
    }
    const char* simulation =
        pipeline_networks::same_simulation(network, *rebuilt, 64) ? "same" : "DIFFERENT";
    const char* verification =
        lsLength(network->latch) <= 24 ? verified(*rebuilt, network) : "-";
    char text[32];
    snprintf(text, sizeof text, "%-9s %s", simulation, verification);
    return text;
}

void measure(const circuit_t& circuit, int mapped) {
    network_t* network = prepared(circuit, mapped);
    if (!network)
        return;
    step_times_t times;
    std::string dump;
    if (const char* directory = getenv("RETIME_BENCH_GRAPH")) {
        dump = std::string(directory) + "/" + circuit.name;
        for (size_t k = strlen(directory) + 1; k < dump.size(); k++)
            dump[k] = dump[k] == '/' ? '_' : dump[k];
        dump += mapped ? "_mapped.graph" : "_unmapped.graph";
    }
    network_t* rebuilt = timed_steps(network, mapped, times, dump);
    std::string checked = checks(circuit, mapped, network, &rebuilt);
    printf("%-14s %-8s %7d %7d %2d %8.2f %9.4f %9.4f %9.4f %7.1f  %s\n", circuit.name.c_str(),
           mapped ? "mapped" : "unmapped", network_num_internal(network),
           lsLength(network->latch), circuit.stages, times.period, times.graph, times.cycle,
           times.rebuild, times.rebuild_mib, checked.c_str());
    fflush(stdout);
    network_free(rebuilt);
    network_free(network);
}

// The least and the median of some figures.
void least_and_median(std::vector<double> values, double& least, double& median) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    least = values[0];
    median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One row of the table in several rounds: the circuits of one kind, stage
// count and model at each of their sizes, the sizes taking turns round by
// round so that a slow spell of the machine falls on all of them alike.
// Each size's line gives the least and the median of each time (the heap
// figure is the least); the rebuilt network is checked after the first
// round. Then the ratio of each size to the one before, from the least and
// from the median times.
void measure_rounds(const std::vector<circuit_t>& row, int mapped, int rounds) {
    std::vector<network_t*> networks;
    std::vector<circuit_t> kept;
    for (const circuit_t& circuit : row)
        if (network_t* network = prepared(circuit, mapped)) {
            networks.push_back(network);
            kept.push_back(circuit);
        }
    size_t sizes = networks.size();
    std::vector<std::vector<step_times_t>> runs(sizes);
    std::vector<std::string> checked(sizes);
    std::vector<int> repeats(sizes);
    bool cold = getenv("RETIME_BENCH_COLD") != nullptr;
    for (size_t s = 0; s < sizes; s++) {
        step_times_t times;
        network_t* rebuilt = timed_steps(networks[s], mapped, times);
        checked[s] = checks(kept[s], mapped, networks[s], &rebuilt);
        network_free(rebuilt);
        repeats[s] = std::min(10, std::max(1, kept.back().nodes / kept[s].nodes));
    }
    for (int round = 0; round < rounds; round++)
        for (size_t s = 0; s < sizes; s++)
            for (int repeat = 0; repeat < repeats[s]; repeat++) {
                step_times_t times;
                if (cold)
                    flush_caches();
                network_free(timed_steps(networks[s], mapped, times));
                runs[s].push_back(times);
            }

    /* least [0] and median [1] of graph, period and rebuild, by size */
    std::vector<std::array<std::array<double, 3>, 2>> summary(sizes);
    for (size_t s = 0; s < sizes; s++) {
        std::vector<double> graph, cycle, rebuild, mib;
        for (const step_times_t& times : runs[s]) {
            graph.push_back(times.graph);
            cycle.push_back(times.cycle);
            rebuild.push_back(times.rebuild);
            mib.push_back(times.rebuild_mib);
        }
        double least_mib, median_mib;
        least_and_median(graph, summary[s][0][0], summary[s][1][0]);
        least_and_median(cycle, summary[s][0][1], summary[s][1][1]);
        least_and_median(rebuild, summary[s][0][2], summary[s][1][2]);
        least_and_median(mib, least_mib, median_mib);
        printf("%-14s %-8s %7d %7d %2d %8.2f %9.4f %9.4f %9.4f %9.4f %9.4f %9.4f %7.1f %4d  %s\n",
               kept[s].name.c_str(), mapped ? "mapped" : "unmapped",
               network_num_internal(networks[s]), lsLength(networks[s]->latch), kept[s].stages,
               runs[s][0].period, summary[s][0][0], summary[s][1][0], summary[s][0][1],
               summary[s][1][1], summary[s][0][2], summary[s][1][2], least_mib,
               (int)runs[s].size(), checked[s].c_str());
    }
    for (size_t s = 1; s < sizes; s++) {
        printf("  %s against %s, %s:", kept[s].name.c_str(), kept[s - 1].name.c_str(),
               mapped ? "mapped" : "unmapped");
        const char* labels[2] = {"least", "median"};
        for (int m = 0; m < 2; m++)
            printf("  %s graph %.1fx period %.1fx rebuild %.1fx", labels[m],
                   summary[s][m][0] / summary[s - 1][m][0], summary[s][m][1] / summary[s - 1][m][1],
                   summary[s][m][2] / summary[s - 1][m][2]);
        printf("\n");
    }
    fflush(stdout);
    for (network_t* network : networks)
        network_free(network);
}

// What a command line printed on quorout, and its processor time.
std::string captured(network_t** network, const std::string& line, double* seconds,
                     int* status) {
    FILE* saved_out = quorout;
    FILE* saved_err = quorerr;
    char* text = nullptr;
    size_t size = 0;
    quorout = open_memstream(&text, &size);
    quorerr = fopen("/dev/null", "w");
    clock_type::time_point start = clock_type::now();
    *status = com_execute(network, line.c_str());
    *seconds = seconds_since(start);
    fclose(quorout);
    fclose(quorerr);
    quorout = saved_out;
    quorerr = saved_err;
    std::string result(text, size);
    free(text);
    return result;
}

// The number after `key` in a text, or -1.
double figure_after(const std::string& text, const std::string& key) {
    size_t at = text.find(key);
    return at == std::string::npos ? -1.0 : strtod(text.c_str() + at + key.size(), nullptr);
}

struct retime_circuit_t {
    std::string name;
    int gates;
    bool cyclic;
};

network_t* make_retime_circuit(const retime_circuit_t& circuit) {
    if (circuit.cyclic)
        return pipeline_networks::random_machine(circuit.gates, circuit.gates / 10 + 1, 5);
    network_t* network = pipeline_networks::random_logic(circuit.gates, 5);
    pipeline_networks::registers_at_outputs(network, 3);
    return network;
}

// One retime run: the periods, the registers and the time, the result's
// graph checked, and its behaviour compared with the original when the
// registers kept known initial values.
void measure_retime(const retime_circuit_t& circuit, int mapped, const char* options) {
    network_t* original = make_retime_circuit(circuit);
    if (mapped && quietly(&original, "map") != 0) {
        printf("%-12s mapping failed\n", circuit.name.c_str());
        network_free(original);
        return;
    }
    network_t* network = network_dup(original);
    int vertices = network_num_internal(network) + network_num_pi(network) +
                   network_num_po(network) - 2 * lsLength(network->latch);
    int registers_before = lsLength(network->latch);
    double seconds;
    int status;
    std::string line = std::string("retime ") + (mapped ? "" : "-n ") + options;
    std::string out = captured(&network, line, &seconds, &status);

    /* the figures of the run */
    double initial = figure_after(out, "RETIME: Initial clk = ");
    double bound = figure_after(out, "Lower bound on the cycle time = ");
    double achieved = figure_after(out, "achieved = ");
    re_graph_t* graph = retime_network_to_graph(network, 1, mapped);
    re_delete_temp_nodes(network);
    const char* legal = graph && retime_check_graph(graph) ? "legal" : "ILLEGAL";
    re_graph_free(graph);
    bool known = true;
    for (lsHandle_t* item = network->latch->first; item; item = item->next)
        known &= ((latch_t*)item->data)->initial_value <= 1;
    const char* behaviour = !known ? "-"
                            : pipeline_networks::same_simulation(original, network, 64)
                                ? "same"
                                : "DIFFERENT";
    char reached[16] = "none";
    if (achieved >= 0.0)
        snprintf(reached, sizeof reached, "%8.2f", achieved);
    printf("%-12s %-8s %-6s %6d %6d %6d %8.2f %8.2f %8s %9.3f  %-7s %s\n", circuit.name.c_str(),
           mapped ? "mapped" : "unmapped", options, vertices, registers_before,
           lsLength(network->latch), bound, initial, reached, seconds, legal, behaviour);
    fflush(stdout);
    network_free(network);
    network_free(original);
}

// Runs `measure` in a child process, then ends its line with the child's
// peak memory in MiB.
template <typename Measure> void in_child(Measure measure) {
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        measure();
        fflush(stdout);
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    printf(" %8.1f\n", usage.ru_maxrss / 1024.0);
    fflush(stdout);
}

// One retime run on a copy of the original: the figures of its output, the
// network it leaves and whether the initial states were kept.
struct run_t {
    network_t* network;
    double seconds, achieved;
    int registers;
    bool kept;
};

run_t run_retime(network_t* original, int mapped, const char* options) {
    run_t result;
    result.network = network_dup(original);
    int status;
    std::string line = std::string("retime ") + (mapped ? "" : "-n ") + options;
    std::string out = captured(&result.network, line, &result.seconds, &status);
    result.achieved = figure_after(out, "achieved = ");
    result.registers = lsLength(result.network->latch);
    result.kept = out.find("RETIMING DOES NOT PRESERVE") == std::string::npos;
    return result;
}

// The result's behaviour against the original's: verify_fsm up to 40
// latches, else random simulation; "-" without known initial values.
std::string checked(network_t* result, network_t* original) {
    for (lsHandle_t* item = result->latch->first; item; item = item->next)
        if (((latch_t*)item->data)->initial_value > 1)
            return "-";
    if (lsLength(result->latch) <= 40 && lsLength(original->latch) <= 40)
        return verified(result, original);
    return pipeline_networks::same_simulation(original, result, 64) ? "sim-same" : "sim-DIFF";
}

int vertex_count(network_t* network) {
    return network_num_internal(network) + network_num_pi(network) + network_num_po(network) -
           2 * lsLength(network->latch);
}

// Every circuit of the sizes whose name starts with the prefix, unmapped
// and mapped, with its initial state moved onto a cycle: `measure` prints
// its line in a child process.
template <typename Measure>
void each_circuit(const char* prefix, const std::vector<int>& sizes, Measure measure) {
    for (int gates : sizes)
        for (bool cyclic : {false, true})
            for (int mapped : {0, 1}) {
                retime_circuit_t circuit{(cyclic ? "cyclic" : "piled") + std::to_string(gates),
                                         gates, cyclic};
                if (circuit.name.rfind(prefix, 0) != 0)
                    continue;
                in_child([&] {
                    network_t* original = make_retime_circuit(circuit);
                    pipeline_networks::initial_state_on_a_cycle(original);
                    if (mapped && quietly(&original, "map") != 0) {
                        printf("%-10s mapping failed", circuit.name.c_str());
                        return;
                    }
                    printf("%-10s %-8s %5d %5d ", circuit.name.c_str(),
                           mapped ? "mapped" : "unmapped", vertex_count(original),
                           lsLength(original->latch));
                    measure(original, mapped);
                    network_free(original);
                });
            }
}

void minreg_table(const char* prefix) {
    printf("%-10s %-8s %5s %5s %6s %6s %7s %7s %8s %8s %-5s %-9s %-9s %8s\n", "circuit", "model",
           "verts", "regs", "plain", "-m", "T plain", "T -m", "s plain", "s -m", "kept",
           "chk plain", "chk -m", "peak MiB");
    each_circuit(prefix, {25, 50, 100, 200, 300}, [](network_t* original, int mapped) {
        run_t plain = run_retime(original, mapped, "");
        run_t minimum = run_retime(original, mapped, "-m");
        const char* kept = plain.kept && minimum.kept ? "both"
                           : plain.kept               ? "plain"
                           : minimum.kept             ? "-m"
                                                      : "none";
        printf("%6d %6d %7.2f %7.2f %8.3f %8.3f %-5s %-9s %-9s", plain.registers,
               minimum.registers, plain.achieved, minimum.achieved, plain.seconds,
               minimum.seconds, kept, checked(plain.network, original).c_str(),
               checked(minimum.network, original).c_str());
        network_free(plain.network);
        network_free(minimum.network);
    });
}

void initial_table(const char* prefix) {
    printf("%-10s %-8s %5s %5s %6s %7s %8s %8s %6s %-5s %-9s %8s\n", "circuit", "model", "verts",
           "regs", "after", "T", "s states", "s -i", "share", "kept", "checked", "peak MiB");
    each_circuit(prefix, {50, 100, 250, 500, 1000, 2000}, [](network_t* original, int mapped) {
        run_t states = run_retime(original, mapped, "");
        run_t unknown = run_retime(original, mapped, "-i");
        double share =
            states.seconds > 0.0 ? (states.seconds - unknown.seconds) / states.seconds : 0.0;
        printf("%6d %7.2f %8.3f %8.3f %5.0f%% %-5s %-9s", states.registers, states.achieved,
               states.seconds, unknown.seconds, 100.0 * share, states.kept ? "yes" : "no",
               checked(states.network, original).c_str());
        network_free(states.network);
        network_free(unknown.network);
    });
}

void translation_table(const char* prefix, const std::string& model, int rounds) {
    const std::vector<int> sizes = {1000, 10000, 100000};
    auto circuit_of = [](bool adder, int nodes, int stages) {
        return adder ? circuit_t{"adder" + std::to_string(nodes / 5) + "/" +
                                     std::to_string(stages),
                                 nodes, stages}
                     : circuit_t{"random" + std::to_string(nodes) + "/" + std::to_string(stages),
                                 nodes, stages};
    };
    auto chosen = [&](const circuit_t& circuit) { return circuit.name.rfind(prefix, 0) == 0; };
    auto chosen_model = [&](int mapped) {
        return model.empty() || model == (mapped ? "mapped" : "unmapped");
    };
    std::vector<circuit_t> extra = {{"adder4/2", 20, 2}, {"random60/3", 60, 3}};

    /* one round: the circuits by size, each measured as it is made */
    if (rounds == 1) {
        std::vector<circuit_t> circuits;
        for (int nodes : sizes)
            for (int stages : {2, 4, 8})
                for (bool adder : {true, false})
                    circuits.push_back(circuit_of(adder, nodes, stages));
        circuits.insert(circuits.end(), extra.begin(), extra.end());
        printf("%-14s %-8s %7s %7s %2s %8s %9s %9s %9s %7s  %-9s %s\n", "circuit", "model",
               "nodes", "latches", "st", "period", "graph(s)", "period(s)", "rebuild(s)",
               "rb MiB", "simulated", "verify_fsm");
        for (const circuit_t& circuit : circuits) {
            if (!chosen(circuit))
                continue;
            for (int mapped : {0, 1})
                if (chosen_model(mapped))
                    measure(circuit, mapped);
        }
        return;
    }

    /* several rounds: a row of sizes at a time */
    printf("%d rounds%s, times in seconds, least and median of the runs\n", rounds,
           getenv("RETIME_BENCH_COLD") ? ", caches flushed before each run" : "");
    printf("%-14s %-8s %7s %7s %2s %8s %9s %9s %9s %9s %9s %9s %7s %4s  %-9s %s\n", "circuit",
           "model", "nodes", "latches", "st", "period", "graph", "(median)", "period",
           "(median)", "rebuild", "(median)", "rb MiB", "runs", "simulated", "verify_fsm");
    std::vector<std::vector<circuit_t>> rows;
    for (int stages : {2, 4, 8})
        for (bool adder : {true, false}) {
            rows.emplace_back();
            for (int nodes : sizes)
                rows.back().push_back(circuit_of(adder, nodes, stages));
        }
    for (const circuit_t& circuit : extra)
        rows.push_back({circuit});
    for (std::vector<circuit_t>& row : rows) {
        row.erase(std::remove_if(row.begin(), row.end(),
                                 [&](const circuit_t& circuit) { return !chosen(circuit); }),
                  row.end());
        if (row.empty())
            continue;
        for (int mapped : {0, 1})
            if (chosen_model(mapped))
                measure_rounds(row, mapped, rounds);
    }
}

void retime_table(const char* prefix, const std::vector<const char*>& runs,
                  const std::vector<int>& sizes) {
    printf("%-12s %-8s %-6s %6s %6s %6s %8s %8s %8s %9s  %-7s %s\n", "circuit", "model", "run",
           "verts", "regs", "after", "bound", "initial", "achieved", "time(s)", "graph",
           "simulated");
    for (int gates : sizes)
        for (bool cyclic : {false, true}) {
            retime_circuit_t circuit{(cyclic ? "cyclic" : "piled") + std::to_string(gates), gates,
                                     cyclic};
            if (circuit.name.rfind(prefix, 0) != 0)
                continue;
            for (int mapped : {0, 1})
                for (const char* run : runs)
                    measure_retime(circuit, mapped, run);
        }
}

} // namespace

int main(int argc, char** argv) {
    std::string table = argc > 1 ? argv[1] : "all";
    const char* prefix = argc > 2 ? argv[2] : "";
    std::string model = argc > 3 ? argv[3] : "";
    const char* rounds_text = getenv("RETIME_BENCH_ROUNDS");
    int rounds = rounds_text && atoi(rounds_text) > 1 ? atoi(rounds_text) : 1;
    define_cube_size(64);
    init_quor(0);
    load_library();

    if (table == "translate" || table == "all")
        translation_table(prefix, model, rounds);
    if (table == "retime" || table == "all")
        retime_table(prefix, {"-i", "-i -f"}, {50, 100, 250, 500, 1000, 2000});
    if (table == "minreg" || table == "all")
        minreg_table(prefix);
    if (table == "initial" || table == "all")
        initial_table(prefix);

    end_quor();
    sf_cleanup();
    sm_cleanup();
    undefine_cube_size();
    return 0;
}
