// Signal transition graphs generated in families of growing size, each run
// through the environment's commands in a child process of its own: the
// processor time of the timed commands and the child's peak memory.
//
//   astg_bench [part ...]   parts: read components flow cycles lock syn stg to_f
//                           partition
//                           ring_components ring_flow
//                           (default: all but the ring_ parts)
//   ASTG_BENCH_K, ASTG_BENCH_K_MAX: the range of k of the handshakes of the
//                           stg and partition parts (stg: no rings then)
//
// read:       rings of a+/k b+/k a-/k b-/k with 10^4, 10^5 and 10^6
//             transitions: read_astg and write_astg. Targets: 10^5 read in
//             under 1 s and written in under 0.5 s, 10^6 at most 12 times
//             10^5, under 1 KB per vertex.
// components: k disjoint fork-joins (2^k state-machine allocations), k = 8
//             to 14: _astg_smc, at most 2.5 times per step up to k = 12;
//             rings of 10^5 and 10^6 transitions: the connected and the
//             strong component search on their own (in the process, on the
//             graph read), then astg_current; linear, 10^6 under 1 s.
// flow:       k independent handshakes (4^k states), k = 6 to 9, Muller
//             pipelines and rings of 10^3 to 10^5 transitions: _astg_flow
//             -o /dev/null and astg_print_stat (on the rings first the copy
//             the interpreter keeps for undo, made and released on its own).
//             Targets: k = 8 in under 1 s, at most 5 times per step, the
//             10^5 ring in under 1 s.
// cycles:     k diamonds in series on a ring (2^k simple cycles), k = 10 to
//             16: _astg_cycle -c, k + 2 at most 5 times k.
// lock:       Muller pipelines of 4 to 12 stages: astg_lockgraph and
//             astg_contract on the middle stage.
// syn:        Muller pipelines of 3 to 8 stages and k parallel outputs:
//             astg_syn, astg_syn -m and astg_syn -r; the 8-stage pipeline in
//             under 10 s; the records, glitching cubes and cubes left
//             unreduced of the default run are counted from its report.
// stg:        k independent handshakes (4^k states), k = 6 to 9, and rings
//             of 10^4 and 2 * 10^4 transitions: astg_to_stg, astg_to_stg -m
//             and _write_sg /dev/null. Targets: k = 8 (65,536 states) in
//             under 2 s, at most 5 times per step; the rings convert without
//             overflowing the stack (their state names hold one group per
//             place, so names grow with the square of the ring).
// to_f:       k parallel handshakes (k = 3 to 6) and Muller pipelines of 3
//             to 8 stages: astg_to_f and astg_to_f -h, with the subsets
//             that gave a cube and the cubes of F and R of an untimed run.
//             Targets: the 6-stage pipeline in under 5 s, k = 5 in under 30 s.
// ring_components, ring_flow: only the ring rows of components and flow.
// partition:  k independent handshakes (4^k states), k = 3 to 7, and 5
//             handshakes beside a ring of 5 signals (10,240 states),
//             converted to a state transition graph with two classes (all
//             states, and every other state): one check_partitions with
//             every signal (10^4 states in under 0.1 s), and
//             partition_states greedy,
//             greedy after narrowing (k up to 5) and exhaustive (k up to
//             4): a failing test runs the class closure from every state,
//             quadratic in the states. Then k handshakes sharing a pulsing
//             output (2k + 1 signals, coding conflicts), k = 4 to 7
//             (ASTG_BENCH_SHARED_K, ASTG_BENCH_SHARED_K_MAX), under two
//             records: "blocks" (states joined by silent moves or one code)
//             and "halves" (all states, and every other state):
//             partition_states greedy, very greedy, cover and exhaustive,
//             each under a time limit, with the tests each ran (calls of
//             check_partitions) and whether greedy stays within the
//             signals plus one.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "timed_commands.h"
#include "astg/astg.h"
#include "command/command.h"
#include "espresso/espresso.h"
#include "stg/stg.h"
#include "util/util.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"

// The calls of check_partitions, counted through the linker's wrapping of
// the symbol (see CMakeLists.txt): the tests a partition search runs.
long g_partition_tests = 0;

extern "C" {
int* __real__Z16check_partitionsP7graph_tP13bwd_classes_tjPjP7array_tS5_P10st_table_tS7_S7_(
    stg_t*, bwd_classes_t*, astg_scode, unsigned int*, array_t*, array_t*, st_table_t*,
    st_table_t*, st_table_t*);
int* __wrap__Z16check_partitionsP7graph_tP13bwd_classes_tjPjP7array_tS5_P10st_table_tS7_S7_(
    stg_t* stg, bwd_classes_t* record, astg_scode signals, unsigned int* visited,
    array_t* candidates, array_t* exclusions, st_table_t* edge_trans, st_table_t* state_marking,
    st_table_t* groups) {
    g_partition_tests++;
    return __real__Z16check_partitionsP7graph_tP13bwd_classes_tjPjP7array_tS5_P10st_table_tS7_S7_(
        stg, record, signals, visited, candidates, exclusions, edge_trans, state_marking, groups);
}
}

namespace {

std::string g_file_of(const std::string& text) {
    return timed_commands::temp_file_of(text, "astg_bench");
}

/* ---- generated graphs ---- */

// A ring of n transitions (n a multiple of 4) of the input a and the output
// b with copy numbers.
std::string ring(int n) {
    int groups = n / 4;
    std::string text = ".model ring\n.inputs a\n.outputs b\n.graph\n";
    for (int k = 0; k < groups; k++) {
        std::string c = "/" + std::to_string(k), next = "/" + std::to_string((k + 1) % groups);
        text += "a+" + c + " b+" + c + "\nb+" + c + " a-" + c + "\na-" + c + " b-" + c + "\nb-" +
                c + " a+" + next + "\n";
    }
    text += ".marking {<b-/" + std::to_string(groups - 1) + ",a+/0>}\n.end\n";
    return text;
}

// k disjoint rings, each a fork into two branches joined again.
std::string fork_joins(int k) {
    std::string text = ".model forks\n.dummy d\n.graph\n";
    for (int i = 0; i < k; i++) {
        auto t = [&](int j) { return "d/" + std::to_string(10 * i + j + 1); };
        text += t(0) + " " + t(1) + " " + t(2) + "\n" + t(1) + " " + t(3) + "\n" + t(2) + " " +
                t(3) + "\n" + t(3) + " " + t(0) + "\n";
    }
    text += ".end\n";
    return text;
}

// The model line and the signals of k handshakes: inputs r_i, outputs a_i
// and the given further outputs.
std::string handshake_signals(const std::string& model, int k, const std::string& more_outputs) {
    std::string text = ".model " + model + "\n.inputs";
    for (int i = 0; i < k; i++)
        text += " r" + std::to_string(i);
    text += "\n.outputs";
    for (int i = 0; i < k; i++)
        text += " a" + std::to_string(i);
    return text + more_outputs + "\n";
}

// k handshakes r_i/a_i that share nothing.
std::string handshakes(int k) {
    std::string text = handshake_signals("hs" + std::to_string(k), k, "") + ".graph\n", marking;
    for (int i = 0; i < k; i++) {
        std::string r = "r" + std::to_string(i), a = "a" + std::to_string(i);
        text += r + "+ " + a + "+\n" + a + "+ " + r + "-\n" + r + "- " + a + "-\n" + a + "- " + r +
                "+\n";
        marking += " <" + a + "-," + r + "+>";
    }
    return text + ".marking {" + marking.substr(1) + "}\n.end\n";
}

// A Muller pipeline of n stages c1..cn between the environment signals c0
// and c(n+1).
std::string muller(int n) {
    auto c = [](int i) { return "c" + std::to_string(i); };
    std::string text = ".model muller" + std::to_string(n) + "\n.inputs " + c(0) + " " + c(n + 1) +
                       "\n.outputs";
    for (int i = 1; i <= n; i++)
        text += " " + c(i);
    text += "\n.graph\n";
    std::string marks;
    for (int i = 0; i <= n; i++) {
        text += c(i + 1) + "- " + c(i) + "+\n" + c(i + 1) + "+ " + c(i) + "-\n";
        text += c(i) + "+ " + c(i + 1) + "+\n" + c(i) + "- " + c(i + 1) + "-\n";
        marks += " <" + c(i + 1) + "-," + c(i) + "+>";
    }
    return text + ".marking {" + marks.substr(1) + "}\n.end\n";
}

// The input a changing with k outputs that all follow it.
std::string parallel(int k) {
    std::string text = ".model par" + std::to_string(k) + "\n.inputs a\n.outputs", marks;
    for (int i = 0; i < k; i++)
        text += " x" + std::to_string(i);
    text += "\n.graph\n";
    for (int i = 0; i < k; i++) {
        std::string x = "x" + std::to_string(i);
        text += "a+ " + x + "+\n" + x + "+ a-\na- " + x + "-\n" + x + "- a+\n";
        marks += " <" + x + "-,a+>";
    }
    return text + ".marking {" + marks.substr(1) + "}\n.end\n";
}

// k diamonds in series on a ring: 2^k simple cycles.
std::string diamonds(int k) {
    std::string text = ".model diamonds\n.dummy d\n.graph\n";
    for (int i = 0; i < k; i++) {
        auto t = [&](int j) { return "d/" + std::to_string(3 * i + j); };
        text += "s" + std::to_string(i) + " " + t(1) + " " + t(2) + "\n" + t(1) + " " + t(3) + "\n" +
                t(2) + " " + t(3) + "\n" + t(3) + " s" + std::to_string((i + 1) % k) + "\n";
    }
    text += ".marking {s0}\n.end\n";
    return text;
}

/* ---- one measurement ---- */

// Runs the set-up lines untimed and the timed lines timed, in a child with
// standard output sent away; the processor seconds of each timed line (the
// machine is shared, so elapsed time says little), the peak MiB and the
// status of the last line.
std::vector<double> measure(const std::string& text, const std::vector<std::string>& setup,
                            const std::vector<std::string>& timed) {
    std::string file = g_file_of(text);
    std::vector<double> figures = timed_commands::run("read_astg " + file, setup, timed, false, 0,
                                                      [](network_t*, std::vector<double>&) {});
    unlink(file.c_str());
    return figures;
}

// One table row: the name, then each timed figure, the peak memory and the
// status.
void row(const std::string& name, const std::vector<std::string>& timed,
         const std::vector<double>& figures) {
    printf("%-22s", name.c_str());
    for (size_t i = 0; i < timed.size(); i++)
        printf("  %s %8.3f s", timed[i].c_str(), figures[i]);
    printf("  peak %7.1f MiB  status %g\n", figures[timed.size()], figures[timed.size() + 1]);
    fflush(stdout);
}

void bench_read() {
    for (int n : {10000, 100000, 1000000}) {
        std::string file = g_file_of(ring(n));
        std::vector<std::string> timed = {"read_astg " + file, "write_astg /dev/null"};
        row("ring " + std::to_string(n), timed, measure(ring(4), {}, timed));
        unlink(file.c_str());
    }
}

// Processor seconds of `step`, added to `figures`.
template <typename Step> void time_step(std::vector<double>& figures, Step step) {
    double start = cpu_seconds();
    step();
    figures.push_back(cpu_seconds() - start);
}

// The rings through astg_current, and before it, in the same process on the
// graph read, the connected and the strong component search on their own.
void bench_ring_components() {
    for (int n : {100000, 1000000}) {
        std::string file = g_file_of(ring(n));
        std::vector<double> figures = timed_commands::run(
            "read_astg " + file, {}, {"astg_current"}, false, 2,
            [](network_t* network, std::vector<double>& figures) {
                astg_graph_t* graph = astg_current(network);
                time_step(figures, [&] { astg_connected_comp(graph, nullptr, nullptr, 0); });
                time_step(figures, [&] { astg_strong_comp(graph, nullptr, nullptr, 0); });
            });
        unlink(file.c_str());
        printf("%-22s  components %8.3f s  strong components %8.3f s  astg_current %8.3f s"
               "  peak %7.1f MiB  status %g\n",
               ("ring " + std::to_string(n)).c_str(), figures[0], figures[1], figures[2],
               figures[3], figures[4]);
        fflush(stdout);
    }
}

void bench_components() {
    for (int k = 8; k <= 14; k++)
        row("fork-joins " + std::to_string(k), {"_astg_smc"}, measure(fork_joins(k), {}, {"_astg_smc"}));
    bench_ring_components();
}

// The rings through _astg_flow and astg_print_stat, and before them, in the
// same process on the graph read, the copy the interpreter keeps for undo
// (astg_duplicate, then astg_delete of the copy) on its own.
void bench_ring_flow() {
    std::vector<std::string> timed = {"_astg_flow -q -o /dev/null", "astg_print_stat"};
    for (int n : {1000, 10000, 100000}) {
        std::string file = g_file_of(ring(n));
        std::vector<double> figures = timed_commands::run(
            "read_astg " + file, {}, timed, false, 2,
            [](network_t* network, std::vector<double>& figures) {
                astg_graph_t* copy = nullptr;
                time_step(figures, [&] { copy = astg_duplicate(astg_current(network), nullptr); });
                time_step(figures, [&] { astg_delete(copy); });
            });
        unlink(file.c_str());
        printf("%-22s  duplicate %8.3f s  delete %8.3f s", ("ring " + std::to_string(n)).c_str(),
               figures[0], figures[1]);
        row("", timed, std::vector<double>(figures.begin() + 2, figures.end()));
    }
}

void bench_flow() {
    std::vector<std::string> timed = {"_astg_flow -q -o /dev/null", "astg_print_stat"};
    for (int k = 6; k <= 9; k++)
        row("handshakes " + std::to_string(k), timed, measure(handshakes(k), {}, timed));
    for (int n : {4, 8, 12})
        row("muller " + std::to_string(n), timed, measure(muller(n), {}, timed));
    bench_ring_flow();
}

void bench_cycles() {
    for (int k = 10; k <= 16; k += 2)
        row("diamonds " + std::to_string(k), {"_astg_cycle -c"},
            measure(diamonds(k), {}, {"_astg_cycle -c"}));
}

void bench_lock() {
    for (int n = 4; n <= 12; n += 2) {
        std::string middle = "c" + std::to_string(n / 2 + 1);
        std::vector<std::string> timed = {"astg_lockgraph", "astg_contract " + middle};
        row("muller " + std::to_string(n), timed, measure(muller(n), {}, timed));
    }
}

// The lines that the command writes on standard output for the graph, in
// one untimed run in a child process.
std::vector<std::string> report_of(const std::string& text, const std::string& command) {
    std::string graph = g_file_of(text), report = g_file_of("");
    double figures[1];
    in_child(
        [&](int out) {
            int file = open(report.c_str(), O_WRONLY | O_TRUNC);
            dup2(file, STDOUT_FILENO);
            network_t* network = network_alloc();
            com_execute(&network, ("read_astg " + graph).c_str());
            com_execute(&network, command.c_str());
            fflush(stdout);
            double done = 1;
            write(out, &done, sizeof done);
        },
        figures, 1);
    std::vector<std::string> lines;
    FILE* file = fopen(report.c_str(), "r");
    char line[4096];
    while (file && fgets(line, sizeof line, file))
        lines.push_back(line);
    if (file)
        fclose(file);
    unlink(graph.c_str());
    unlink(report.c_str());
    return lines;
}

// The records of the reduction, the cubes found glitching (each time the
// test reached the constant-1 check) and those left unreduced, counted in
// the debug report of one untimed run.
void syn_counts(const std::string& text, const std::string& command) {
    int records = 0, glitching = 0, unreduced = 0;
    for (const std::string& l : report_of(text, command + " -v 2")) {
        records += l.rfind("\t(", 0) == 0;
        glitching += l.rfind("glitching cube = ", 0) == 0;
        unreduced += l.rfind("warning: no valid reduction", 0) == 0;
    }
    printf("%22s  records %d  glitching %d  unreduced %d\n", "", records, glitching, unreduced);
}

void bench_syn() {
    for (const char* options : {"", " -m", " -r"}) {
        std::string command = std::string("astg_syn") + options;
        for (int n = 3; n <= 8; n++) {
            row("muller " + std::to_string(n), {command}, measure(muller(n), {}, {command}));
            if (!*options)
                syn_counts(muller(n), command);
        }
        for (int k = 2; k <= 5; k++) {
            row("parallel " + std::to_string(k), {command}, measure(parallel(k), {}, {command}));
            if (!*options)
                syn_counts(parallel(k), command);
        }
    }
}

// The range of k of a family: ASTG_BENCH_K and ASTG_BENCH_K_MAX override
// the defaults.
int k_from_env(const char* name, int k) { return getenv(name) ? atoi(getenv(name)) : k; }

void bench_stg() {
    std::vector<std::string> timed = {"astg_to_stg", "astg_to_stg -m", "_write_sg /dev/null"};
    for (int k = k_from_env("ASTG_BENCH_K", 6); k <= k_from_env("ASTG_BENCH_K_MAX", 9); k++)
        row("handshakes " + std::to_string(k), timed, measure(handshakes(k), {}, timed));
    if (getenv("ASTG_BENCH_K_MAX"))
        return;
    for (int n : {10000, 20000})
        row("ring " + std::to_string(n), timed, measure(ring(n), {}, timed));
}

// Over all signals: the subsets fired that gave a cube, and the cubes of F
// and R once made containment-free, counted in the debug report of one
// untimed run.
void to_f_counts(const std::string& text) {
    int subsets = 0, on = 0, off = 0, *counted = nullptr;
    for (const std::string& l : report_of(text, "astg_to_f -h -l -v 4")) {
        subsets += l.rfind("if we fire", 0) == 0;
        if (l == "on-set cover\n" || l == "off-set cover\n")
            counted = l[1] == 'n' ? &on : &off;
        else if (counted && l.find_first_not_of("01-\n") == std::string::npos)
            ++*counted;
        else
            counted = nullptr;
    }
    printf("%22s  subsets giving a cube %d  F %d  R %d\n", "", subsets, on, off);
}

void bench_to_f() {
    std::vector<std::string> timed = {"astg_to_f", "astg_to_f -h"};
    for (int k = 3; k <= 6; k++) {
        row("handshakes " + std::to_string(k), timed, measure(handshakes(k), {}, timed));
        to_f_counts(handshakes(k));
    }
    for (int n = 3; n <= 8; n++) {
        row("muller " + std::to_string(n), timed, measure(muller(n), {}, timed));
        to_f_counts(muller(n));
    }
}

// The graph of the text, read and converted from its initial state; the
// conversion leaves its unreduced graph and tables in the globals.
astg_graph_t* converted(const std::string& text) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    astg_graph_t* astg = astg_read(file, "bench.g");
    fclose(file);
    astg_scode code = 0;
    astg_initial_state(astg, &code);
    bwd_astg_to_stg(astg, code, 0, 0);
    return astg;
}

// A class record over the states of the unreduced graph of the last
// conversion, in graph order, without classes yet.
bwd_classes_t states_of_conversion() {
    bwd_classes_t record{array_make(vertex_t*, 0), st_init_table(st_ptrcmp, st_ptrhash), nullptr};
    for (lsHandle_t* item = g_get_vertices(global_orig_stg)->first; item; item = item->next) {
        st_insert(record.index, (const char*)item->data,
                  (char*)(intptr_t)array_length(record.states));
        array_store_last(vertex_t*, record.states, (vertex_t*)item->data);
    }
    return record;
}

// The class record over the unreduced graph of a conversion: class 0 all
// states, class 1 every other one.
bwd_classes_t two_classes() {
    bwd_classes_t record = states_of_conversion();
    int n = array_length(record.states);
    record.classes = sf_new(2, n);
    set_t all = set_new(n), half = set_new(n);
    for (int i = 0; i < n; i++) {
        set_insert(all, i);
        if (i % 2 == 0)
            set_insert(half, i);
    }
    sf_addset(record.classes, all);
    sf_addset(record.classes, half);
    set_free(all);
    set_free(half);
    return record;
}

// k handshakes beside a ring that raises and then lowers the n signals
// x0 (an input) .. x(n-1) in turn: 4^k * 2n states.
std::string handshakes_and_ring(int k, int n) {
    std::string text = handshakes(k);
    auto x = [](int i) { return "x" + std::to_string(i); };
    std::string inputs = " " + x(0), outputs, ring;
    for (int i = 1; i < n; i++)
        outputs += " " + x(i);
    for (int i = 0; i < 2 * n; i++) {
        std::string from = x(i % n) + (i < n ? "+" : "-");
        std::string to = x((i + 1) % n) + ((i + 1) % (2 * n) < n ? "+" : "-");
        ring += from + " " + to + "\n";
    }
    text.insert(text.find("\n.outputs"), inputs);
    text.insert(text.find("\n.graph"), outputs);
    text.insert(text.find(".marking"), ring);
    text.insert(text.find("}\n.end"), " <" + x(n - 1) + "-," + x(0) + "+>");
    return text;
}

// One row of the partition part: the graph converted, one check_partitions
// with every signal, and the searches up to the sizes `k` allows.
void partition_row(const std::string& name, const std::string& text, int k) {
    {
        double figures[6];
        in_child(
            [&](int out) {
                int null = open("/dev/null", O_WRONLY);
                dup2(null, STDOUT_FILENO);
                astg_graph_t* astg = converted(text);
                bwd_classes_t record = two_classes();
                int n = array_length(record.states);
                double results[6] = {(double)n, -1, -1, -1, -1, 0};

                /* one test with every signal */
                array_t* candidates = array_make(set_t, n);
                for (int i = 0; i < n; i++)
                    array_store_last(set_t, candidates, set_new(2));
                set_t visited = set_new(n);
                array_t* exclusions =
                    bwd_exclusion_sets(astg, global_orig_stg, global_edge_trans,
                                       global_state_marking, global_orig_stg_names);
                /* the second of two runs: the first also fills the cache of
                   newly enabled signals */
                double start = 0;
                for (int run = 0; run < 2; run++) {
                    start = cpu_seconds();
                    int* assignment = check_partitions(global_orig_stg, &record, ~0u, visited,
                                                       candidates, exclusions, global_edge_trans,
                                                       global_state_marking, global_orig_stg_names);
                    results[1] = cpu_seconds() - start;
                    FREE(assignment);
                }

                /* the searches */
                int modes[3][2] = {{1, 1}, {2, 1}, {0, 1}};
                for (int m = 0; m < 3; m++) {
                    if ((modes[m][0] == 0 && k > 4) || k > 5)
                        continue;
                    start = cpu_seconds();
                    st_table_t* table = partition_states(
                        astg, global_orig_stg, &record, 0, modes[m][0], modes[m][1], 4096, 0,
                        global_edge_trans, global_state_marking, global_orig_stg_names);
                    results[2 + m] = cpu_seconds() - start;
                    if (table)
                        st_free_table(table);
                }
                results[5] = peak_rss_mib();
                write(out, results, sizeof results);
            },
            figures, 6);
        printf("%-18s  states %6.0f  check %8.4f s  greedy %8.3f s  narrowed %8.3f s  "
               "exhaustive %8.3f s  peak %7.1f MiB\n",
               name.c_str(), figures[0], figures[1], figures[2], figures[3], figures[4],
               figures[5]);
        fflush(stdout);
    }
}

// k parallel handshakes r_i/a_i that share the output z: when every a_i
// has risen, z pulses (z+ then z-), then every handshake returns to zero
// and all of them start again. 2k + 1 signals; the code with every r_i and
// a_i high and z low comes twice (before z+ and after z-): a coding
// conflict.
std::string shared_output(int k) {
    std::string text = handshake_signals("shared" + std::to_string(k), k, " z") + ".graph\nz+ z-\n", marking;
    for (int i = 0; i < k; i++) {
        std::string r = "r" + std::to_string(i), a = "a" + std::to_string(i);
        text += r + "+ " + a + "+\n" + a + "+ z+\nz- " + r + "-\n" + r + "- " + a + "-\n" + a + "-";
        for (int j = 0; j < k; j++) {
            text += " r" + std::to_string(j) + "+";
            marking += " <" + a + "-,r" + std::to_string(j) + "+>";
        }
        text += "\n";
    }
    return text + ".marking {" + marking.substr(1) + "}\n.end\n";
}

// The class record of a shared-output graph's conversion, as a flow-table
// minimiser would merge it: the states joined by moves that enable no new
// signal form one class each.
bwd_classes_t classes_by_output(astg_graph_t* astg) {
    bwd_classes_t record = states_of_conversion();
    int n = array_length(record.states);
    std::vector<int> parent(n);
    for (int i = 0; i < n; i++)
        parent[i] = i;
    std::function<int(int)> root = [&](int i) { return parent[i] == i ? i : parent[i] = root(parent[i]); };
    for (lsHandle_t* item = g_get_edges(global_orig_stg)->first; item; item = item->next) {
        edge_t* move = (edge_t*)item->data;
        char *from = nullptr, *to = nullptr;
        st_lookup(record.index, (const char*)g_e_source(move), &from);
        st_lookup(record.index, (const char*)g_e_dest(move), &to);
        if (bwd_new_enabled_signals(move, global_edge_trans, global_state_marking) == 0)
            parent[root((int)(intptr_t)from)] = root((int)(intptr_t)to);
    }
    /* the states of one code, merged by the conversion, join too */
    std::map<astg_scode, int> first_of_code;
    for (int i = 0; i < n; i++) {
        char* markings = nullptr;
        st_lookup(global_state_marking, array_item(char*, record.states, i), &markings);
        auto [at, fresh] =
            first_of_code.insert({array_item(astg_marking_t*, (array_t*)markings, 0)->code, i});
        if (!fresh)
            parent[root(i)] = root(at->second);
    }
    std::vector<int> klass(n, -1);
    int classes = 0;
    for (int i = 0; i < n; i++)
        if (klass[root(i)] < 0)
            klass[root(i)] = classes++;
    record.classes = sf_new(classes, n);
    set_t empty = set_new(n);
    for (int c = 0; c < classes; c++)
        sf_addset(record.classes, empty);
    set_free(empty);
    for (int i = 0; i < n; i++)
        set_insert(sf_set(record.classes, klass[root(i)]), i);
    return record;
}

// One search of partition_states per mode on the converted graph, each in a
// child of its own under a time limit: the processor seconds and the tests
// (calls of check_partitions) it ran; greedy modes test each signal once
// and the final set, so at most the signals plus one.
void search_rows(const std::string& name, const std::string& text, int signals, bool blocks) {
    struct mode {
        const char* name;
        int cover_mode, greedy_mode;
        double limit;
    };
    const mode modes[] = {{"greedy", 0, 1, 60}, {"very greedy", 0, 2, 60}, {"cover", 2, 0, 20},
                          {"exhaustive", 0, 0, 20}};
    for (const mode& m : modes) {
        double figures[5] = {0, 0, 0, 0, 0};
        bool done = within_limit(
            [&](double* out) {
                int null = open("/dev/null", O_WRONLY);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
                astg_graph_t* astg = converted(text);
                bwd_classes_t record = blocks ? classes_by_output(astg) : two_classes();
                out[0] = array_length(record.states);
                st_table_t* codes = st_init_table(st_numcmp, st_numhash);
                for (int i = 0; i < out[0]; i++) {
                    char* markings = nullptr;
                    st_lookup(global_state_marking, array_item(char*, record.states, i), &markings);
                    st_insert(codes,
                              (char*)(intptr_t)array_item(astg_marking_t*, (array_t*)markings, 0)
                                  ->code,
                              nullptr);
                }
                out[1] = codes->num_entries;
                st_free_table(codes);
                g_partition_tests = 0;
                double start = cpu_seconds();
                st_table_t* table = partition_states(
                    astg, global_orig_stg, &record, m.cover_mode, m.greedy_mode, 1, 4096, 0,
                    global_edge_trans, global_state_marking, global_orig_stg_names);
                out[2] = cpu_seconds() - start;
                out[3] = g_partition_tests;
                out[4] = table != nullptr;
            },
            figures, 5, m.limit);
        printf("%-18s  signals %2d  %-11s  ", name.c_str(), signals, m.name);
        if (!done) {
            printf("skipped: over the %.0f s limit\n", m.limit);
        } else {
            printf("states %6.0f  codes %6.0f  %8.3f s  tests %5.0f  %s", figures[0], figures[1],
                   figures[2], figures[3], figures[4] ? "partition found" : "no partition");
            if (m.greedy_mode)
                printf("  greedy <= signals + 1: %s", figures[3] <= signals + 1 ? "yes" : "NO");
            printf("\n");
        }
        fflush(stdout);
    }
}

void bench_partition() {
    for (int k = k_from_env("ASTG_BENCH_K", 3); k <= k_from_env("ASTG_BENCH_K_MAX", 7); k++)
        partition_row("handshakes " + std::to_string(k), handshakes(k), k);
    /* 10^4 states: 5 handshakes beside a ring of 10 transitions */
    partition_row("handshakes 5+ring 5", handshakes_and_ring(5, 5), 7);
    /* the four searches on graphs with coding conflicts, 9 to 15 signals */
    for (int k = k_from_env("ASTG_BENCH_SHARED_K", 4); k <= k_from_env("ASTG_BENCH_SHARED_K_MAX", 7);
         k++)
        for (bool blocks : {true, false})
            search_rows((blocks ? "shared blocks " : "shared halves ") + std::to_string(k),
                        shared_output(k), 2 * k + 1, blocks);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::pair<std::string, std::function<void()>>> parts = {
        {"read", bench_read},
        {"components", bench_components},
        {"flow", bench_flow},
        {"cycles", bench_cycles},
        {"lock", bench_lock},
        {"syn", bench_syn},
        {"stg", bench_stg},
        {"to_f", bench_to_f},
        {"partition", bench_partition},
        {"ring_components", bench_ring_components},
        {"ring_flow", bench_ring_flow}};
    define_cube_size(64);
    init_quor(0);
    for (const auto& [name, run] : parts) {
        bool wanted = argc == 1 && name.compare(0, 5, "ring_") != 0;
        for (int i = 1; i < argc; i++)
            wanted = wanted || name == argv[i];
        if (wanted) {
            printf("== %s\n", name.c_str());
            run();
        }
    }
    end_quor();
    return 0;
}
