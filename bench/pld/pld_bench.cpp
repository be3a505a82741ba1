// FPGA-mapping benchmarks on generated circuits, each measurement in a child
// process of its own:
// - the diagnostic commands _xl_cnets and _xl_nodevalue -v 3 on random
//   layered DAGs of 10^5 and 10^6 nodes;
// - pld_replace_node_by_network replacing every node of a parity tree of
//   10^4 and 10^5 XOR2 nodes by a three-node XOR network (the result checked
//   by random simulation against the tree).
// - act_map -h 2 (area mode) on generated adders, array multipliers and
//   random DAGs after decomp -g, with the block count and the node count.
// - act_map -h 2 in delay mode at modes 0.0 (the delay covering with a
//   negligible delay weight), 0.5 and 1.0 on the same circuits, with the
//   latest output arrival and the time against area mode.
// - act_map -r (act_break_network, the netlist sent to /dev/null) and the
//   quick phase of act_map -q after the area mapping, each timed alone:
//   instances, OR-gate blocks, nodes before and after breaking, the gain.
// - act_map -n 1, -n 3 and -l (greedy collapse without a solver, node
//   remapping) with blocks before and after, time and peak memory; the
//   same with the project's stand-in solver as ./lindo (exact on programs
//   of up to 24 candidates, refusing larger ones, which then fall back to
//   the greedy collapse), with the last program's candidates and rows.
// - _act_bool -p and -c -p (Boolean matching of every node) after decomp -g
//   and on random DAGs of nodes with 2 to 8 fanins: matches, OR-gate
//   matches and time.
// - ite_map -m 0 (old ITE construction) and method 1 (the default) with
//   -V 0, -V -1, -u and -w, beside act_map -h 2 and -h 4 on the same networks
//   after decomp -g: blocks, direct matches of method 0, time.
// - ite_map -r and _ite_mux on the same networks: blocks (or multiplexer
//   nodes) after, OR-gate blocks, time.
// - the improvement steps of ite_map (-n 1, -n 3, -L, -N, -U, -D, -a) and
//   mapping methods 2 and 3 on the same networks: blocks after the mapping
//   and after each iteration, iterations run, time (methods 2 and 3 also
//   against method 1's).
// - act_map -h 1 and -h 4 with -M 4 to 7 on random nodes of 5 to 7 fanins
//   (time per node), and apply on pairs of reduced ACTs of growing size.
// Each line gives the processor time (of the commands, the least of five
// runs) and the ratio to the network ten times
// smaller.
//
//   pld_bench [commands|replace|act|delay|break|improve|solver|act_bool|ite|ite_break|
//              ite_improve|ordered|apply|all]
//   pld_bench generate DIR      (writes the generated circuits as BLIF)
//
// Targets (Release, one core): every measurement linear (ten times the
// nodes, at most twelve times the time); the two commands on 10^6 nodes
// in under 1 s; act_map on 10^4 nodes in under 10 s.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "../network/bench_measure.h"
#include "../network_checks.h"
#include "command/command.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "pld/act_internal.h"
#include "pld/ite_internal.h"
#include "pld/pld_internal.h"
#include "pld_circuits.h"
#include "quor.h"
#include "sparse/sparse.h"

namespace {

void start_quor() {
    define_cube_size(64);
    init_quor(0);
}

// The least processor time of five runs of a command line on the network,
// its output sent nowhere.
double command_seconds(network_t** network, const char* line) {
    FILE* saved = quorout;
    quorout = fopen("/dev/null", "w");
    double seconds = 1e30;
    for (int run = 0; run < 5; run++) {
        double start = cpu_seconds();
        com_execute(network, line);
        seconds = std::min(seconds, cpu_seconds() - start);
    }
    fclose(quorout);
    quorout = saved;
    return seconds;
}

// The growth of time and size against the previous run of a family, once
// there is one.
void print_growth(double seconds, double previous_seconds, double size, double previous_size,
                  const char* unit) {
    if (previous_seconds > 0)
        printf("   x%.1f time for x%.1f %s", seconds / previous_seconds, size / previous_size,
               unit);
}

void print_line(const char* what, int size, double seconds, double previous) {
    printf("%-28s %9d nodes %9.3f s", what, size, seconds);
    if (previous > 0)
        printf("   x%.1f for 10x nodes", seconds / previous);
    printf("\n");
}

/* the diagnostic commands on random DAGs */

void run_commands() {
    const char* lines[] = {"_xl_cnets", "_xl_nodevalue -v 3"};
    double previous[2] = {0, 0};
    for (int size : {100000, 1000000}) {
        double figures[2];
        bool done = in_child(
            [&](int out) {
                start_quor();
                network_t* network = pld_circuits::random_layered_dag(size, 7);
                for (int i = 0; i < 2; i++)
                    figures[i] = command_seconds(&network, lines[i]);
                (void)!write(out, figures, sizeof figures);
            },
            figures, 2);
        for (int i = 0; i < 2; i++) {
            if (!done) {
                printf("%-28s %9d nodes   failed\n", lines[i], size);
                continue;
            }
            print_line(lines[i], size, figures[i], previous[i]);
            previous[i] = figures[i];
        }
    }
}

/* replacing every node by a three-node network */

// t1 = p q', t2 = p' q, y = t1 + t2 over inputs named after the node's
// two fanins.
network_t* xor_network(node_t* node) {
    network_t* net = network_alloc();
    node_t* p = pld_circuits::add_input(net, node_long_name(node_get_fanin(node, 0)));
    node_t* q = pld_circuits::add_input(net, node_long_name(node_get_fanin(node, 1)));
    node_t* t1 = gate(net, {p, q}, {"10"});
    node_t* t2 = gate(net, {p, q}, {"01"});
    pld_circuits::add_output(net, gate(net, {t1, t2}, {"1-", "-1"}), "y");
    return net;
}

void run_replace() {
    double previous = 0;
    for (int size : {10000, 100000}) {
        double figures[2];
        bool done = in_child(
            [&](int out) {
                start_quor();
                network_t* network = pld_circuits::parity_tree(size + 1);
                network_t* reference = network_dup(network);
                std::vector<node_t*> nodes;
                std::vector<network_t*> pieces;
                lsGen_t* gen;
                node_t* node;
                foreach_node(network, gen, node) {
                    if (node_type(node) == NODE_INTERNAL) {
                        nodes.push_back(node);
                        pieces.push_back(xor_network(node));
                    }
                }
                double start = cpu_seconds();
                for (std::size_t i = 0; i < nodes.size(); i++)
                    pld_replace_node_by_network(nodes[i], pieces[i]);
                figures[0] = cpu_seconds() - start;
                figures[1] = simulated_equal(network, reference, 4, 11);
                (void)!write(out, figures, sizeof figures);
            },
            figures, 2);
        if (!done) {
            printf("%-28s %9d nodes   failed\n", "replace_node_by_network", size);
            continue;
        }
        print_line("replace_node_by_network", size, figures[0], previous);
        printf("%-28s %s\n", "", figures[1] ? "same functions" : "FUNCTIONS DIFFER");
        previous = figures[0];
    }
}

/* act_map on generated circuits */

struct ActResult {
    double nodes, blocks, seconds, latest;
};

// The latest arrival time among the drivers of the outputs.
double latest_output_arrival(network_t* network, st_table_t* cost_table) {
    double latest = 0.0;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        char* record = nullptr;
        if (st_lookup(cost_table, node_long_name(node_get_fanin(output, 0)), &record))
            latest = std::max(latest, ((act_cost_t*)record)->arrival_time);
    }
    return latest;
}

// A delay file for the benchmarks: 1.0 for one fanout, 0.2 more per fanout.
std::string delay_file() {
    static std::string path;
    if (path.empty()) {
        char name[] = "/tmp/pld_bench_delay_XXXXXX";
        int fd = mkstemp(name);
        FILE* file = fdopen(fd, "w");
        fprintf(file, "4 1 1.0 2 1.2 3 1.4 4 1.6\n");
        fclose(file);
        path = name;
    }
    return path;
}

// decomp -g, then area mappings with heuristic 2 of three copies; the
// nodes mapped, the blocks and the least processor time of a mapping.
ActResult act_map_run(network_t* (*build)(int), int size, double mode = 0.0) {
    ActResult result{};
    in_child(
        [&](int out) {
            start_quor();
            network_t* network = build(size);
            com_execute(&network, "decomp -g");
            result.nodes = network_num_internal(network);
            result.seconds = 1e30;
            for (int run = 0; run < 3; run++) {
                network_t* copy = network_dup(network);
                act_map_options_t* options = act_map_options_alloc();
                options->heuristic_num = 2;
                options->collapse_fanin = 3;
                options->decomp_fanin = 4;
                options->mode = (float)mode;
                if (mode != 0.0)
                    options->delayfile = util_strsav(delay_file().c_str());
                st_table_t* cost_table = st_init_table(strcmp, st_strhash);
                double start = cpu_seconds();
                copy = act_map_network(copy, options, cost_table);
                result.blocks = print_network(copy, cost_table, -1);
                result.latest = latest_output_arrival(copy, cost_table);
                result.seconds = std::min(result.seconds, cpu_seconds() - start);
                free_cost_table(cost_table);
                st_free_table(cost_table);
                act_map_options_free(options);
                network_free(copy);
            }
            (void)!write(out, &result, sizeof result);
        },
        (double*)&result, 4);
    return result;
}

network_t* dag_of_size(int size) { return pld_circuits::random_layered_dag(size, 5); }

// A family of generated circuits and the sizes it is measured at.
struct Family {
    const char* name;
    network_t* (*build)(int);
    std::vector<int> sizes;
};

void run_act() {
    const Family families[] = {
        {"adder (full-adder nodes)", pld_circuits::ripple_adder_nodes, {256, 2560, 25600}},
        {"adder (2-input gates)", pld_circuits::ripple_adder_gates, {160, 1600, 16000}},
        {"array multiplier", pld_circuits::array_multiplier, {12, 38, 120}},
        {"random DAG", dag_of_size, {1000, 10000, 100000}},
    };
    for (const Family& family : families) {
        double previous = 0, previous_nodes = 0;
        for (int size : family.sizes) {
            ActResult r = act_map_run(family.build, size);
            printf("act_map -h 2 %-26s size %6d: %7.0f nodes %7.0f blocks %8.3f s", family.name,
                   size, r.nodes, r.blocks, r.seconds);
            print_growth(r.seconds, previous, r.nodes, previous_nodes, "nodes");
            printf("\n");
            previous = r.seconds;
            previous_nodes = r.nodes;
        }
    }
}

// Delay mode at modes 0.0, 0.5 and 1.0 on the same circuits: blocks, the
// latest output arrival and the time against area mode.
void run_act_delay() {
    const Family families[] = {
        {"adder (full-adder nodes)", pld_circuits::ripple_adder_nodes, {256, 2560}},
        {"array multiplier", pld_circuits::array_multiplier, {12, 38}},
        {"random DAG", dag_of_size, {1000, 10000}},
    };
    for (const Family& family : families) {
        double previous = 0;
        for (int size : family.sizes) {
            ActResult area = act_map_run(family.build, size);
            for (double mode : {0.0, 0.5, 1.0}) {
                ActResult r = act_map_run(family.build, size, mode == 0.0 ? 1e-9 : mode);
                printf("act_map -h 2 -m %.1f %-24s size %5d: %7.0f nodes %7.0f blocks "
                       "arrival %8.1f %7.3f s (x%.2f area time)",
                       mode, family.name, size, r.nodes, r.blocks, r.latest, r.seconds,
                       r.seconds / area.seconds);
                if (mode == 1.0 && previous > 0)
                    printf("   x%.1f time for x10 size", r.seconds / previous);
                printf("\n");
                if (mode == 1.0)
                    previous = r.seconds;
            }
        }
    }
}

// act_map's default options in area mode (heuristic 2).
act_map_options_t* default_options() {
    act_map_options_t* options = act_map_options_alloc();
    options->heuristic_num = 2;
    options->collapse_fanin = 3;
    options->gain_factor = 0.01f;
    options->decomp_fanin = 4;
    return options;
}

// Releases a run's cost table and options.
void release_run(st_table_t* cost_table, act_map_options_t* options) {
    free_cost_table(cost_table);
    st_free_table(cost_table);
    act_map_options_free(options);
}

/* breaking into basic blocks and the quick phase */

struct BreakResult {
    double nodes, blocks, instances, or_blocks, nodes_after, break_seconds, map_seconds,
        fanout_weighted, quick_seconds, gain;
};

// decomp -g and an area mapping (-h 2), then either act_break_network
// (netlist to /dev/null) or the quick phase, each timed on its own.
BreakResult break_run(network_t* (*build)(int), int size) {
    BreakResult result{};
    in_child(
        [&](int out) {
            start_quor();
            network_t* network = build(size);
            com_execute(&network, "decomp -g");
            result.nodes = network_num_internal(network);
            for (int step = 0; step < 2; step++) {
                network_t* copy = network_dup(network);
                act_map_options_t* options = default_options();
                st_table_t* cost_table = st_init_table(strcmp, st_strhash);
                double start = cpu_seconds();
                copy = act_map_network(copy, options, cost_table);
                result.map_seconds = cpu_seconds() - start;
                result.blocks = print_network(copy, cost_table, -1);
                start = cpu_seconds();
                if (step == 0) {
                    BDNET_FILE = fopen("/dev/null", "w");
                    copy = act_break_network(copy, cost_table);
                    result.break_seconds = cpu_seconds() - start;
                    fclose(BDNET_FILE);
                    BDNET_FILE = nullptr;
                    result.instances = instance_num;
                    result.or_blocks = num_or_patterns;
                    result.nodes_after = network_num_internal(copy);
                } else {
                    result.fanout_weighted = 0;
                    lsGen_t* gen;
                    node_t* node;
                    foreach_node(copy, gen, node) {
                        if (node_type(node) == NODE_INTERNAL)
                            result.fanout_weighted += 1 + node_num_fanout(node);
                    }
                    result.gain = act_quick_phase(copy, options, cost_table);
                    result.quick_seconds = cpu_seconds() - start;
                }
                release_run(cost_table, options);
                network_free(copy);
            }
            (void)!write(out, &result, sizeof result);
        },
        (double*)&result, 10);
    return result;
}

void run_break() {
    const Family families[] = {
        {"adder (full-adder nodes)", pld_circuits::ripple_adder_nodes, {256, 2560, 25600}},
        {"array multiplier", pld_circuits::array_multiplier, {12, 38, 120}},
        {"random DAG", dag_of_size, {1000, 10000, 100000}},
    };
    for (const Family& family : families) {
        BreakResult previous{};
        for (int size : family.sizes) {
            BreakResult r = break_run(family.build, size);
            printf("act_map -r %-26s size %6d: %7.0f instances %6.0f OR %7.0f -> %7.0f nodes "
                   "%8.3f s",
                   family.name, size, r.instances, r.or_blocks, r.nodes, r.nodes_after,
                   r.break_seconds);
            print_growth(r.break_seconds, previous.break_seconds, r.instances, previous.instances,
                         "blocks");
            printf("\n");
            printf("act_map -q %-26s size %6d: gain %5.0f of %7.0f blocks %8.3f s "
                   "(bound: %.0f node+fanout costings x %.2g s per node = %.3f s)",
                   family.name, size, r.gain, r.blocks, r.quick_seconds, r.fanout_weighted,
                   r.map_seconds / r.nodes, r.fanout_weighted * r.map_seconds / r.nodes);
            print_growth(r.quick_seconds, previous.quick_seconds, r.nodes, previous.nodes, "nodes");
            printf("\n");
            previous = r;
        }
    }
}

/* the improvement loop and the last gasp (no solver in the run directory) */

struct ImproveResult {
    double nodes, plain, blocks, seconds, peak_mib;
};

network_t* decomposed(network_t* (*build)(int), int size) {
    network_t* network = build(size);
    com_execute(&network, "decomp -g");
    return network;
}

// The circuit after decomp -g mapped plainly, then with the improvement loop
// of `iterations` (and the last gasp): the plain and improved blocks, the
// improved run's time and the peak memory.
ImproveResult plain_and_improved(network_t* (*build)(int), int size, int iterations,
                                 int last_gasp) {
    ImproveResult result{};
    network_t* network = decomposed(build, size);
    result.nodes = network_num_internal(network);
    act_map_options_t* options = default_options();
    st_table_t* cost_table = st_init_table(strcmp, st_strhash);
    network_t* plain = network_dup(network);
    plain = act_map_network(plain, options, cost_table);
    result.plain = print_network(plain, cost_table, -1);
    free_cost_table(cost_table);
    network_free(plain);
    options->num_iteration = iterations;
    options->last_gasp = last_gasp;
    double start = cpu_seconds();
    network = act_map_network(network, options, cost_table);
    result.seconds = cpu_seconds() - start;
    result.blocks = print_network(network, cost_table, -1);
    result.peak_mib = peak_rss_mib();
    release_run(cost_table, options);
    return result;
}

ImproveResult improve_run(network_t* (*build)(int), int size, int iterations, int last_gasp) {
    ImproveResult result{};
    in_child(
        [&](int out) {
            start_quor();
            result = plain_and_improved(build, size, iterations, last_gasp);
            (void)!write(out, &result, sizeof result);
        },
        (double*)&result, 5);
    return result;
}

void run_improve() {
    const Family families[] = {
        {"adder (full-adder nodes)", pld_circuits::ripple_adder_nodes, {64, 128, 256}},
        {"array multiplier", pld_circuits::array_multiplier, {6, 8, 12}},
        {"random DAG", dag_of_size, {250, 500, 1000}},
    };
    struct Setting {
        const char* what;
        int iterations, last_gasp;
    } settings[] = {{"-n 1", 1, 0}, {"-n 3", 3, 0}, {"-l", 0, 1}};
    for (const Setting& setting : settings)
        for (const Family& family : families) {
            ImproveResult previous{};
            for (int size : family.sizes) {
                ImproveResult r = improve_run(family.build, size, setting.iterations,
                                              setting.last_gasp);
                printf("act_map %-5s %-26s size %5d: %6.0f nodes %6.0f -> %6.0f blocks %8.3f s "
                       "peak %6.1f MiB",
                       setting.what, family.name, size, r.nodes, r.plain, r.blocks, r.seconds,
                       r.peak_mib);
                print_growth(r.seconds, previous.seconds, r.nodes, previous.nodes, "nodes");
                printf("\n");
                previous = r;
            }
        }
}

/* the improvement loop with the test stand-in solver as ./lindo */

#ifdef STANDIN_LINDO
struct SolverResult {
    ImproveResult map;
    double candidates, rows, program_bytes, answered;
};

std::string file_text(const char* name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The words of a program text: candidates (INTEGER lines) and "<= 1" rows.
void count_program(const std::string& text, SolverResult& result) {
    for (std::size_t at = text.find("INTEGER"); at != std::string::npos;
         at = text.find("INTEGER", at + 1))
        result.candidates++;
    for (std::size_t at = text.find("<= 1"); at != std::string::npos; at = text.find("<= 1", at + 1))
        result.rows++;
    result.program_bytes = text.size();
}

// act_map -n <iterations> in a fresh directory holding the stand-in as
// ./lindo; the program of the last collapse step is copied by the stand-in.
SolverResult solver_run(network_t* (*build)(int), int size, int iterations) {
    SolverResult result{};
    in_child(
        [&](int out) {
            char dir[] = "/tmp/pld_bench_lindo_XXXXXX";
            if (!mkdtemp(dir) || chdir(dir) != 0)
                _exit(1);
            std::error_code failed;
            std::filesystem::copy_file(STANDIN_LINDO, "lindo", failed);
            if (failed)
                _exit(1);
            setenv("TMPDIR", dir, 1);
            setenv("FAKE_LINDO_COPY", "model.txt", 1);
            start_quor();
            FILE* errors = fopen("errors.txt", "w");
            quorerr = errors;
            dup2(fileno(errors), 2); // the stand-in's own refusals too
            result.map = plain_and_improved(build, size, iterations, 0);
            fclose(errors);
            count_program(file_text("model.txt"), result);
            /* a refused or failed run leaves "continuing without it" */
            result.answered = file_text("errors.txt").empty();
            std::filesystem::remove_all(dir, failed);
            (void)!write(out, &result, sizeof result);
        },
        (double*)&result, 9);
    return result;
}

void run_improve_solver() {
    const Family families[] = {
        {"adder (full-adder nodes)", pld_circuits::ripple_adder_nodes, {4, 8, 16, 32, 64, 128}},
        {"array multiplier", pld_circuits::array_multiplier, {3, 4, 6, 8}},
        {"random DAG", dag_of_size, {30, 60, 125, 250, 500}},
    };
    for (int iterations : {1, 3})
        for (const Family& family : families) {
            SolverResult previous{};
            for (int size : family.sizes) {
                SolverResult r = solver_run(family.build, size, iterations);
                printf("act_map -n %d (stand-in solver) %-26s size %4d: %6.0f nodes %6.0f -> %6.0f "
                       "blocks, last program %3.0f candidates %3.0f rows %6.0f bytes (%s) %8.3f s "
                       "peak %6.1f MiB",
                       iterations, family.name, size, r.map.nodes, r.map.plain, r.map.blocks,
                       r.candidates, r.rows, r.program_bytes,
                       r.answered ? "solved" : "a step refused: greedy", r.map.seconds,
                       r.map.peak_mib);
                if (previous.map.seconds > 0)
                    printf("   x%.1f time x%.2f memory for x%.1f nodes",
                           r.map.seconds / previous.map.seconds,
                           r.map.peak_mib / previous.map.peak_mib,
                           r.map.nodes / previous.map.nodes);
                printf("\n");
                previous = r;
            }
        }
}
#endif

/* Boolean matching of every node: _act_bool -p and -c -p */

struct BoolResult {
    double nodes, matches, or_matches, seconds;
};

network_t* mixed_dag(int size) { return pld_circuits::random_mixed_fanin(size, 8, 11); }

// One run of the command on the network, its report read back.
BoolResult act_bool_run(network_t* (*build)(int), int size, bool generated, const char* line) {
    BoolResult result{};
    in_child(
        [&](int out) {
            start_quor();
            network_t* network = generated ? decomposed(build, size) : build(size);
            result.nodes = network_num_internal(network);
            FILE* report = tmpfile();
            fflush(stdout);
            int saved = dup(1);
            dup2(fileno(report), 1);
            double start = cpu_seconds();
            com_execute(&network, line);
            result.seconds = cpu_seconds() - start;
            fflush(stdout);
            dup2(saved, 1);
            close(saved);
            rewind(report);
            int matches = 0, or_matches = 0;
            if (fscanf(report, "out of %d matches, %d use OR gate", &matches, &or_matches) == 2) {
                result.matches = matches;
                result.or_matches = or_matches;
            }
            fclose(report);
            (void)!write(out, &result, sizeof result);
        },
        (double*)&result, 4);
    return result;
}

void run_act_bool() {
    struct BoolFamily {
        const char* name;
        network_t* (*build)(int);
        bool decompose;
        std::vector<int> sizes;
    } families[] = {
        {"adder (full-adder nodes)", pld_circuits::ripple_adder_nodes, true, {256, 2560}},
        {"array multiplier", pld_circuits::array_multiplier, true, {12, 38}},
        {"random DAG", dag_of_size, true, {1000, 10000}},
        {"random DAG, 2-8 fanins", mixed_dag, false, {1000, 10000}},
    };
    for (const char* line : {"_act_bool -p", "_act_bool -c -p"})
        for (const BoolFamily& family : families) {
            BoolResult previous{};
            for (int size : family.sizes) {
                BoolResult r = act_bool_run(family.build, size, family.decompose, line);
                printf("%-16s %-26s size %6d: %7.0f nodes %7.0f matches %6.0f OR %8.3f s", line,
                       family.name, size, r.nodes, r.matches, r.or_matches, r.seconds);
                print_growth(r.seconds, previous.seconds, r.nodes, previous.nodes, "nodes");
                printf("\n");
                previous = r;
            }
        }
}

/* ITE mapping with the old construction beside act_map */

struct IteResult {
    double nodes, blocks, matches, seconds;
};

// One ITE mapping command on the decomposed circuit: blocks, the direct
// matches of method 0 and the processor time.
IteResult ite_run(network_t* (*build)(int), int size, const char* line, bool decompose = true) {
    IteResult result{};
    in_child(
        [&](int out) {
            start_quor();
            network_t* network = decompose ? decomposed(build, size) : build(size);
            result.nodes = network_num_internal(network);
            double start = cpu_seconds();
            com_execute(&network, line);
            result.seconds = cpu_seconds() - start;
            result.blocks = ite_print_network(network, -1);
            lsGen_t* gen;
            node_t* node;
            foreach_node(network, gen, node) {
                if (node_type(node) == NODE_INTERNAL && ite_record_of(node)->match)
                    result.matches++;
            }
            network_free(network);
            (void)!write(out, &result, sizeof result);
        },
        (double*)&result, 4);
    return result;
}

// act_map on the same decomposed circuit.
IteResult act_run(network_t* (*build)(int), int size, int heuristic) {
    IteResult result{};
    in_child(
        [&](int out) {
            start_quor();
            network_t* network = decomposed(build, size);
            result.nodes = network_num_internal(network);
            act_map_options_t* options = default_options();
            options->heuristic_num = heuristic;
            st_table_t* cost_table = st_init_table(strcmp, st_strhash);
            double start = cpu_seconds();
            network = act_map_network(network, options, cost_table);
            result.seconds = cpu_seconds() - start;
            result.blocks = print_network(network, cost_table, -1);
            release_run(cost_table, options);
            network_free(network);
            (void)!write(out, &result, sizeof result);
        },
        (double*)&result, 4);
    return result;
}

void run_ite_map() {
    const Family families[] = {
        {"adder (full-adder nodes)", pld_circuits::ripple_adder_nodes, {256, 2560}},
        {"array multiplier", pld_circuits::array_multiplier, {12, 38}},
        {"random DAG", dag_of_size, {1000, 10000}},
    };
    const char* lines[] = {"ite_map -m 0",      "ite_map",    "ite_map -V 0", "ite_map -V -1",
                           "ite_map -u",        "ite_map -w", "act_map -h 2", "act_map -h 4"};
    for (const Family& family : families) {
        for (const char* line : lines) {
            IteResult previous{};
            for (int size : family.sizes) {
                IteResult r = strncmp(line, "act_map", 7) == 0
                                  ? act_run(family.build, size, line[11] - '0')
                                  : ite_run(family.build, size, line);
                printf("%-14s %-26s size %5d: %6.0f nodes %6.0f blocks", line, family.name, size,
                       r.nodes, r.blocks);
                if (strcmp(line, "ite_map -m 0") == 0)
                    printf(" (%6.0f direct)", r.matches);
                printf(" %8.3f s", r.seconds);
                print_growth(r.seconds, previous.seconds, r.nodes, previous.nodes, "nodes");
                printf("\n");
                previous = r;
            }
        }
    }

    /* wider nodes, not decomposed: more splits, where the variable choice counts */
    for (const char* line : {"ite_map -m 0", "ite_map", "ite_map -V 0", "ite_map -V -1", "ite_map -u",
                             "ite_map -w"}) {
        IteResult previous{};
        for (int size : {1000, 10000}) {
            IteResult r = ite_run(mixed_dag, size, line, false);
            printf("%-14s %-26s size %5d: %6.0f nodes %6.0f blocks %8.3f s", line,
                   "random DAG, 2-8 fanins", size, r.nodes, r.blocks, r.seconds);
            print_growth(r.seconds, previous.seconds, r.nodes, previous.nodes, "nodes");
            printf("\n");
            previous = r;
        }
    }
}

/* breaking into blocks and the multiplexer network */

struct IteBreakResult {
    double nodes, after, or_blocks, seconds;
};

IteBreakResult ite_break_run(network_t* (*build)(int), int size, const char* line) {
    IteBreakResult result{};
    in_child(
        [&](int out) {
            start_quor();
            network_t* network = decomposed(build, size);
            result.nodes = network_num_internal(network);
            num_or_patterns = 0;
            double start = cpu_seconds();
            com_execute(&network, line);
            result.seconds = cpu_seconds() - start;
            result.after = network_num_nonzero_cost_nodes(network);
            result.or_blocks = num_or_patterns;
            network_free(network);
            (void)!write(out, &result, sizeof result);
        },
        (double*)&result, 4);
    return result;
}

void run_ite_break() {
    const Family families[] = {
        {"adder (full-adder nodes)", pld_circuits::ripple_adder_nodes, {256, 2560}},
        {"array multiplier", pld_circuits::array_multiplier, {12, 38}},
        {"random DAG", dag_of_size, {1000, 10000}},
    };
    for (const char* line : {"ite_map -r", "_ite_mux"})
        for (const Family& family : families) {
            IteBreakResult previous{};
            for (int size : family.sizes) {
                IteBreakResult r = ite_break_run(family.build, size, line);
                printf("%-11s %-26s size %5d: %6.0f nodes -> %6.0f %s (%5.0f OR) %8.3f s", line,
                       family.name, size, r.nodes, r.after,
                       line[0] == '_' ? "mux nodes" : "blocks", r.or_blocks, r.seconds);
                print_growth(r.seconds, previous.seconds, r.nodes, previous.nodes, "nodes");
                printf("\n");
                previous = r;
            }
        }
}

/* the improvement steps of ite_map */

// An ite_map option set as the improvement engine reads it.
struct IteSteps {
    const char* name;
    int iterations, last_gasp, map_method;
    int collapse_new, update_expensive, decomp_factored, bdd_alternate;
};

struct IteImproveResult {
    double nodes, seconds, iterations;
    double blocks[6]; // after mapping, then after each iteration, then the last gasp
};

// The decomposed circuit mapped, then improved one iteration at a time
// (stopping at the first that gains nothing, as ite_map does), then the
// last gasp; the block count after each step and the time of it all.
IteImproveResult ite_improve_run(network_t* (*build)(int), int size, const IteSteps& steps) {
    IteImproveResult result{};
    in_child(
        [&](int out) {
            start_quor();
            network_t* network = decomposed(build, size);
            result.nodes = network_num_internal(network);
            ACT_ITE_DEBUG = ACT_ITE_STATISTICS = 0;
            act_is_or_used = 1;
            act_map_options_t* options = act_ite_default_options();
            options->map_method = steps.map_method;
            options->collapse_method_new = steps.collapse_new;
            options->collapse_update_expensive = steps.update_expensive;
            options->decomp_method_factored = steps.decomp_factored;
            options->bdd_alternate = steps.bdd_alternate;
            int step = 0;
            double start = cpu_seconds();
            act_ite_map_network(network, options);
            result.blocks[step++] = ite_print_network(network, -1);
            options->num_iteration = 1;
            for (int i = 0; i < steps.iterations && step < 5; i++) {
                ite_improve_network(network, options);
                result.blocks[step++] = ite_print_network(network, -1);
                result.iterations++;
                if (result.blocks[step - 1] >= result.blocks[step - 2])
                    break;
            }
            if (steps.last_gasp) {
                act_last_gasp(network, options);
                result.blocks[step++] = ite_print_network(network, -1);
            }
            result.seconds = cpu_seconds() - start;
            for (; step < 6; step++)
                result.blocks[step] = -1;
            act_map_options_free(options);
            network_free(network);
            (void)!write(out, &result, sizeof result);
        },
        (double*)&result, 9);
    return result;
}

void run_ite_improve() {
    const Family families[] = {
        {"adder (full-adder nodes)", pld_circuits::ripple_adder_nodes, {256, 2560}},
        {"array multiplier", pld_circuits::array_multiplier, {12, 38}},
        {"random DAG", dag_of_size, {1000, 10000}},
    };
    const IteSteps runs[] = {
        {"ite_map", 0, 0, 1, 0, 0, 0, 0},      {"ite_map -n 1", 1, 0, 1, 0, 0, 0, 0},
        {"ite_map -n 3", 3, 0, 1, 0, 0, 0, 0}, {"ite_map -L", 0, 1, 1, 0, 0, 0, 0},
        {"ite_map -n 3 -N", 3, 0, 1, 1, 0, 0, 0}, {"ite_map -n 3 -U", 3, 0, 1, 0, 1, 0, 0},
        {"ite_map -n 3 -D", 3, 0, 1, 0, 0, 1, 0}, {"ite_map -L -a", 0, 1, 1, 0, 0, 0, 1},
        {"ite_map -m 2", 0, 0, 2, 0, 0, 0, 0}, {"ite_map -m 3", 0, 0, 3, 0, 0, 0, 0},
    };
    for (const Family& family : families) {
        double plain[2] = {0, 0};
        for (const IteSteps& steps : runs) {
            IteImproveResult previous{};
            for (std::size_t k = 0; k < family.sizes.size(); k++) {
                IteImproveResult r = ite_improve_run(family.build, family.sizes[k], steps);
                if (steps.iterations == 0 && !steps.last_gasp && steps.map_method == 1)
                    plain[k] = r.seconds;
                printf("%-16s %-24s size %5d: %6.0f nodes, blocks", steps.name, family.name,
                       family.sizes[k], r.nodes);
                for (double blocks : r.blocks)
                    if (blocks >= 0)
                        printf(" %.0f", blocks);
                printf(" (%.0f iterations) %8.3f s", r.iterations, r.seconds);
                if (steps.map_method > 1 && plain[k] > 0)
                    printf(" (x%.1f method 1)", r.seconds / plain[k]);
                print_growth(r.seconds, previous.seconds, r.nodes, previous.nodes, "nodes");
                printf("\n");
                fflush(stdout);
                previous = r;
            }
        }
    }
}

/* ordered ACTs: the exhaustive order search and apply */

struct OrderedResult {
    double blocks, seconds;
};

// act_map with the given options on 12 random nodes of `fanin` fanins.
OrderedResult ordered_run(int fanin, int heuristic, int maxoptimal) {
    OrderedResult result{};
    in_child(
        [&](int out) {
            start_quor();
            network_t* network = pld_circuits::random_fixed_fanin(12, fanin, 9);
            act_map_options_t* options = act_map_options_alloc();
            options->heuristic_num = heuristic;
            options->collapse_fanin = 3;
            options->decomp_fanin = 4;
            MAXOPTIMAL = maxoptimal;
            util_srandom(1);
            st_table_t* cost_table = st_init_table(strcmp, st_strhash);
            double start = cpu_seconds();
            network = act_map_network(network, options, cost_table);
            result.blocks = print_network(network, cost_table, -1);
            result.seconds = cpu_seconds() - start;
            free_cost_table(cost_table);
            st_free_table(cost_table);
            act_map_options_free(options);
            (void)!write(out, &result, sizeof result);
        },
        (double*)&result, 2);
    return result;
}

void run_ordered() {
    for (int fanin : {5, 6, 7}) {
        for (int heuristic : {1, 4}) {
            double previous = 0;
            for (int m = 4; m <= 7; m++) {
                OrderedResult r = ordered_run(fanin, heuristic, m);
                printf("act_map -h %d -M %d, 12 nodes of %d fanins: %5.0f blocks %9.4f s/node", heuristic,
                       m, fanin, r.blocks, r.seconds / 12);
                if (previous > 0 && m == fanin)
                    printf("   x%.1f against -M %d (target about %d)", r.seconds / previous, m - 1,
                           m);
                printf("\n");
                previous = r.seconds;
            }
        }
        OrderedResult tree = ordered_run(fanin, 2, 6);
        printf("act_map -h 2,       12 nodes of %d fanins: %5.0f blocks\n", fanin, tree.blocks);
    }
}

// The global ACT of an OR of `cubes` random cubes over the inputs.
act_vertex_t* random_cover_act(network_t* network, array_t* order, std::mt19937& random,
                               int cubes) {
    int n = array_length(order);
    act_vertex_t* sum = nullptr;
    for (int c = 0; c < cubes; c++) {
        act_vertex_t* product = nullptr;
        for (int literals = 0; literals < 4; literals++) {
            node_t* input = array_item(node_t*, order, random() % n);
            act_vertex_t* literal = act_slot_of(input)->global->act->root;
            act_vertex_t* next =
                product ? apply(product, literal, random() % 2 ? 0 : 1) : p_rootCopy(literal);
            if (product)
                p_dagDestroy(product);
            product = next;
        }
        act_vertex_t* next = sum ? apply(sum, product, 4) : product;
        if (sum) {
            p_dagDestroy(sum);
            p_dagDestroy(product);
        }
        sum = next;
    }
    (void)network;
    return sum;
}

void run_apply() {
    for (int cubes : {8, 16, 32, 64}) {
        double figures[3];
        in_child(
            [&](int out) {
                start_quor();
                std::mt19937 random(17);
                network_t* network = network_alloc();
                array_t* order = array_make(node_t*, 0);
                for (int i = 0; i < 24; i++)
                    array_store_last(node_t*, order,
                                     pld_circuits::add_input(network, "x" + std::to_string(i)));
                for (int i = 0; i < 24; i++)
                    p_applyCreate(array_item(node_t*, order, i), order);
                act_vertex_t* f = random_cover_act(network, order, random, cubes);
                act_vertex_t* g = random_cover_act(network, order, random, cubes);
                double start = cpu_seconds();
                act_vertex_t* r = nullptr;
                for (int run = 0; run < 5; run++) {
                    if (r)
                        p_dagDestroy(r);
                    r = apply(f, g, 8);
                }
                figures[0] = (cpu_seconds() - start) / 5;
                figures[1] = p_act_size(f);
                figures[2] = p_act_size(g);
                (void)!write(out, figures, sizeof figures);
            },
            figures, 3);
        printf("apply xor: operands of %6.0f and %6.0f vertices %9.5f s\n", figures[1], figures[2],
               figures[0]);
    }
}

/* the circuit files */

int generate(const std::string& dir) {
    start_quor();
    struct Circuit {
        std::string name;
        network_t* network;
    } circuits[] = {
        {"adder16_nodes", pld_circuits::ripple_adder_nodes(16)},
        {"adder16_gates", pld_circuits::ripple_adder_gates(16)},
        {"mult8", pld_circuits::array_multiplier(8)},
        {"parity64", pld_circuits::parity_tree(64)},
        {"decoder5", pld_circuits::decoder(5)},
        {"equal16", pld_circuits::equality_comparator(16)},
        {"dag1000", pld_circuits::random_layered_dag(1000, 3)},
    };
    int status = 0;
    for (Circuit& c : circuits) {
        std::string path = dir + "/" + c.name + ".blif";
        if (!pld_circuits::write_blif_file(c.network, path)) {
            perror(path.c_str());
            status = 1;
        }
        network_free(c.network);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "generate") == 0)
        return generate(argv[2]);
    std::string part = argc > 1 ? argv[1] : "all";
    if (part == "commands" || part == "all")
        run_commands();
    if (part == "replace" || part == "all")
        run_replace();
    if (part == "act" || part == "all")
        run_act();
    if (part == "delay" || part == "all")
        run_act_delay();
    if (part == "break" || part == "all")
        run_break();
    if (part == "improve" || part == "all")
        run_improve();
    if (part == "act_bool" || part == "all")
        run_act_bool();
    if (part == "ite" || part == "all")
        run_ite_map();
    if (part == "ite_break" || part == "all")
        run_ite_break();
    if (part == "ite_improve" || part == "all")
        run_ite_improve();
#ifdef STANDIN_LINDO
    if (part == "improve" || part == "solver" || part == "all")
        run_improve_solver();
#endif
    if (part == "ordered" || part == "all")
        run_ordered();
    if (part == "apply" || part == "all")
        run_apply();
    return 0;
}
