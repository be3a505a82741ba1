// Table-lookup mapping benchmarks, each run in a child process of its own:
// - xl_ao, xl_split and xl_decomp_two followed by xl_ao on wide ANDs of 9 to
//   401 literals and on random single-node functions of 8 to 16 inputs and
//   20 to 2000 cubes, for k = 4 and 5;
// - xl_k_decomp (plain and -e) for k = 4 and 5 on collapsed parity
//   functions of 9 to 21 inputs, on the symmetric functions 9sym, rd73 and
//   rd84 of the shared PLA set, and on random nodes of 6 to 10 inputs (the
//   exhaustive variant with -f raised to the node's fanins).
// Each line gives the LUT count (internal nodes), the depth (unit-delay
// levels), the lower bounds for one output of s inputs (at least
// ceil((s - 1) / (k - 1)) LUTs and ceil(log_k s) levels), the processor time
// of the command line, and whether the mapped network simulates equal to
// the original and keeps every node within k fanins.
//
// - the table-lookup quality table: generated ripple adders, array
//   multipliers, parity trees, decoders and equality comparators after
//   tech_decomp -a 2 -o 2, mapped by xl_partition -n k, then xl_rl -n k,
//   and xl_imp -n k followed by xl_cover -n k (its size limits: above 200
//   internal nodes nothing is done) or xl_cover -n k -u 100000 (greedy at
//   every size); circuits of at most 10 inputs also collapsed first;
// - covering time: xl_cover -u 100000 on decomposed adders and parity trees
//   of doubling size, with the time ratio to the half-size run.
//
// - xl_imp -n k (k = 4, 5) on networks of 10, 100 and 1000 random wide nodes
//   of 8 inputs and 16 cubes each (the time per tenfold node count).
//
// - the whole flow (xl_imp; xl_part_coll; xl_cover -u 100000; xl_rl) in the
//   quality table, and for k = 5 the blocks of two LUTs each after it:
//   greedy matching (xl_merge -l) and the solver route (the stand-in as
//   ./lindo) side by side, with the bound LUTs - floor(m / 2), m the LUTs of
//   at most four inputs;
// - time against size: xl_part_coll -n 5 after xl_imp on adders and parity
//   trees of tenfold size, xl_merge -l after the flow for k = 4 (every LUT
//   a candidate) on doubling sizes, and after xl_partition -n 4 alone on
//   larger ones; xl_partition -n 5 on tenfold sizes and xl_rl -n 5 after it
//   on doubling sizes.
//
// - the whole flow step by step (the LUTs after each command) on the parity
//   trees with k = 4 and the adders with k = 5, the adder also with its
//   carry gates built the other way round; small gate networks covered
//   with k = 5 by each solver code.
//
//   xl_bench [ao|ao_wide|ao_nodes|kdecomp|kdecomp_scaling|kdecomp_parity [largest [smallest [k]]]|
//             quality|flow_steps|cover|cover_case family size k [blif]|improve|merge|scaling|merge_time|partition_time|all]
//
// Targets (Release, one core): on a wide AND, xl_ao reaches the LUT bound
// exactly and xl_split the balanced tree's count; xl_ao on one node at most
// quadratic in its cubes (doubling them, at most 4.5 times the time), a
// 2000-cube node in under 5 s. xl_k_decomp reaches the LUT bound exactly on
// an n-input parity (n = 21 with k = 5: 5 LUTs), its depth the LUT count;
// the exhaustive variant at most 2.5 times the time per fanin more; the
// plain variant at most 4.5 times the time for doubled cube counts.
// xl_cover about quadratic in the network (doubling the nodes, at most 4.5
// times the time); its greedy script no more LUTs than xl_partition on the
// parity trees and adders, and at most twice the LUT bound except on the
// decoders and multipliers. The whole flow no more LUTs than any earlier
// script on the adders and parity trees, at most 1.75 LUTs per bit on the
// adders with k = 5; xl_part_coll near-linear (ten times the nodes, at most
// 15 times the time), xl_merge at most quadratic (doubling the nodes, at
// most 4.5 times the time).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "../cube_nodes.h"
#include "../network/bench_measure.h"
#include "../network_checks.h"
#include "command/command.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "lut_figures.h"
#include "pld_circuits.h"
#include "quor.h"

namespace {

using namespace lut_figures;

void start_quor() {
    define_cube_size(64);
    init_quor(0);
}

/* figures of a mapped network */

// The internal nodes of the balanced tree of fan-in k over n leaves, the
// one-literal leaves swept away: subtrees over consecutive chunks of
// ceil(n / k) leaves.
int balanced_tree_luts(int n, int k) {
    if (n <= 1)
        return 0;
    int chunk = (n + k - 1) / k, count = 1;
    for (int start = 0; start < n; start += chunk)
        count += balanced_tree_luts(std::min(chunk, n - start), k);
    return count;
}

/* circuits */

std::vector<node_t*> inputs_of(network_t* network, int n) {
    std::vector<node_t*> inputs;
    for (int i = 0; i < n; i++)
        inputs.push_back(pld_circuits::add_input(network, "x" + std::to_string(i)));
    return inputs;
}

// o = x0 x1 ... x(n-1) as one node.
network_t* wide_and(int n) {
    network_t* network = network_alloc();
    std::vector<node_t*> inputs = inputs_of(network, n);
    node_t* node = cube_node(inputs, std::vector<std::string>{std::string(n, '1')});
    network_add_node(network, node);
    pld_circuits::add_output(network, node, "o");
    return network;
}

// One random node of `cubes` cubes over n inputs.
network_t* random_function(int n, int cubes, unsigned seed) {
    std::mt19937 random(seed);
    network_t* network = network_alloc();
    std::vector<node_t*> inputs = inputs_of(network, n);
    node_t* node = random_node(random, inputs, cubes);
    network_add_node(network, node);
    pld_circuits::add_output(network, node, "o");
    return network;
}

// The ripple adder of two-input gates with each carry's a b gate built
// before its c half gate (the generator's own order is the reverse).
network_t* ripple_adder_generate_first(int bits) {
    arith_networks::builder_t b;
    std::vector<node_t*> x, y;
    arith_networks::operands(b, bits, x, y);
    node_t* carry = b.zero();
    for (int i = 0; i < bits; i++) {
        node_t* half = b.xor2(x[i], y[i]);
        b.output(b.xor2(half, carry), "s" + std::to_string(i));
        node_t* generated = b.and2(x[i], y[i]);
        node_t* carried = b.and2(carry, half);
        carry = b.or2(generated, carried);
    }
    b.output(carry, "cout");
    return b.network;
}

/* one mapping run */

// The largest input support among the outputs (the inputs in an output's
// cone), and the outputs not driven by an input.
void output_figures(network_t* network, double* widest_support, double* driven) {
    int widest = 0, count = 0;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        widest = std::max(widest, output_support(output));
        count += node_type(node_get_fanin(output, 0)) != NODE_PI;
    }
    *widest_support = widest;
    *driven = count;
}

struct MapResult {
    double luts, depth, seconds, same, widest, support, outputs;
};

// Runs a command line on a fresh network in a child process; false when it
// did not finish within the limit.
template <typename Build> bool map_run(Build build, const std::string& line, MapResult* result) {
    return within_limit(
        [&](double* figures) {
            start_quor();
            network_t* network = build();
            network_t* original = network_dup(network);
            FILE* saved = quorout;
            quorout = fopen("/dev/null", "w");
            double start = cpu_seconds();
            com_execute(&network, line.c_str());
            double seconds = cpu_seconds() - start;
            fclose(quorout);
            quorout = saved;
            MapResult r{(double)network_num_internal(network),
                        (double)depth_of(network),
                        seconds,
                        (double)simulated_equal(network, original, 16, 5),
                        (double)widest_fanin(network),
                        0,
                        0};
            output_figures(original, &r.support, &r.outputs);
            memcpy(figures, &r, sizeof r);
        },
        (double*)result, 7, 300.0);
}

// map_run repeated, the least time kept: the scaling figures of runs of
// tens of milliseconds are otherwise noise.
template <typename Build>
bool map_run_least(Build build, const std::string& line, MapResult* result, int runs) {
    for (int run = 0; run < runs; run++) {
        MapResult r{};
        if (!map_run(build, line, &r))
            return false;
        if (run == 0 || r.seconds < result->seconds)
            *result = r;
    }
    return true;
}

void print_header(const char* circuit) {
    printf("%-16s %-44s %6s %6s %6s %6s %9s  %s\n", circuit, "script", "LUTs", "bound", "depth",
           "bound", "time s", "check");
}

// One line; `ratio_to` > 0 adds the time against that earlier run.
void print_result(const std::string& circuit, const std::string& line, int k, const MapResult& r,
                  double ratio_to, const std::string& remark) {
    int s = (int)r.support;
    bool ok = r.same && r.widest <= k;
    printf("%-16s %-44s %6.0f %6d %6.0f %6d %9.3f  %s", circuit.c_str(), line.c_str(), r.luts,
           std::max((int)r.outputs, lut_bound(s, k)), r.depth, level_bound(s, k), r.seconds,
           ok ? "ok" : "FAILED");
    if (ratio_to > 0)
        printf("  x%.2f for 2x size", r.seconds / ratio_to);
    printf("%s\n", remark.c_str());
}

std::vector<std::string> scripts_for(int k) {
    std::string n = std::to_string(k);
    return {"xl_ao -n " + n, "xl_split -n " + n, "xl_decomp_two -n " + n + "; xl_ao -n " + n};
}

/* wide ANDs */

void run_wide_ands() {
    print_header("wide AND");
    for (int k : {4, 5}) {
        for (int n : {9, 25, 49, 101, 201, 401}) {
            std::vector<std::string> scripts = scripts_for(k);
            for (std::size_t s = 0; s < scripts.size(); s++) {
                MapResult r{};
                std::string circuit = "and" + std::to_string(n) + " k=" + std::to_string(k);
                if (!map_run([&] { return wide_and(n); }, scripts[s], &r)) {
                    printf("%-16s %-44s timeout\n", circuit.c_str(), scripts[s].c_str());
                    continue;
                }
                /* the targets: xl_ao the LUT bound, xl_split the balanced tree */
                std::string remark;
                if (s == 0)
                    remark = r.luts == lut_bound(n, k) ? "  (bound reached)" : "  (BOUND MISSED)";
                if (s == 1) {
                    int tree = balanced_tree_luts(n, k);
                    remark = "  (balanced tree " + std::to_string(tree) +
                             (r.luts == tree ? ", reached)" : ", MISSED)");
                }
                print_result(circuit, scripts[s], k, r, 0, remark);
            }
        }
    }
}

/* random single-node functions */

// `only_ao`: xl_ao alone, without the slower scripts beside it, each run
// the least of three.
void run_random_nodes(bool only_ao) {
    print_header("random node");
    struct Size {
        int inputs;
        std::vector<int> cubes;
    } sizes[] = {{8, {20, 125, 250, 500}}, {12, {20, 125, 250, 500, 1000}},
                 {16, {20, 125, 250, 500, 1000, 2000}}};
    for (int k : {4, 5}) {
        for (const Size& size : sizes) {
            std::vector<std::string> scripts = scripts_for(k);
            if (only_ao)
                scripts.resize(1);
            std::vector<double> previous(scripts.size(), 0.0);
            int previous_cubes = 0;
            for (int cubes : size.cubes) {
                for (std::size_t s = 0; s < scripts.size(); s++) {
                    MapResult r{};
                    std::string circuit = std::to_string(size.inputs) + "in/" + std::to_string(cubes) +
                                          "c k=" + std::to_string(k);
                    /* the kernel split grows far faster than the packing */
                    if (s == 1 && cubes > 250) {
                        printf("%-16s %-44s skipped (above 250 cubes)\n", circuit.c_str(),
                               scripts[s].c_str());
                        continue;
                    }
                    unsigned seed = (unsigned)(size.inputs * 10007 + cubes);
                    if (!map_run_least([&] { return random_function(size.inputs, cubes, seed); }, scripts[s],
                                       &r, only_ao ? 3 : 1)) {
                        printf("%-16s %-44s timeout\n", circuit.c_str(), scripts[s].c_str());
                        previous[s] = 0;
                        continue;
                    }
                    double ratio_to = previous_cubes * 2 == cubes ? previous[s] : 0;
                    print_result(circuit, scripts[s], k, r, ratio_to, "");
                    previous[s] = r.seconds;
                }
                previous_cubes = cubes;
            }
        }
    }
}

/* Roth-Karp decomposition */

// The XOR of n inputs, collapsed into one node.
network_t* collapsed_parity(int n) {
    network_t* network = pld_circuits::parity_tree(n);
    com_execute(&network, "collapse");
    return network;
}

// A PLA of the shared set, or null when it is not there.
network_t* shared_pla(const std::string& name) {
    std::string path = std::string(PLA_DATA_DIR) + "/" + name + ".pla";
    network_t* network = nullptr;
    std::string line = "read_pla " + path;
    if (com_execute(&network, line.c_str()) != 0)
        return nullptr;
    return network;
}

// `only_scaling`: the time ratios alone (random nodes and doubled cube
// counts), each run the least of three.
void run_k_decomp(bool only_scaling) {
    print_header("Roth-Karp");
    int runs = only_scaling ? 3 : 1;
    for (int k : {4, 5}) {
        std::string n = std::to_string(k);
        std::vector<std::string> scripts = {"xl_k_decomp -n " + n, "xl_k_decomp -e -n " + n};
        std::vector<int> parity_sizes = {9, 11, 13, 15, 17, 19, 21};
        std::vector<const char*> plas = {"9sym", "rd73", "rd84"};
        if (only_scaling) {
            parity_sizes.clear();
            plas.clear();
        }

        /* collapsed parity: the LUT bound, a chain as deep */
        for (int inputs : parity_sizes) {
            for (const std::string& script : scripts) {
                MapResult r{};
                std::string circuit = "par" + std::to_string(inputs) + " k=" + n;
                /* collapsing alone grows as 2^n; beyond 7 inputs the exhaustive
                   variant only AND-OR maps */
                if (inputs > 17 || (script != scripts[0] && inputs > 11)) {
                    printf("%-16s %-44s skipped\n", circuit.c_str(), script.c_str());
                    continue;
                }
                if (!map_run([&] { return collapsed_parity(inputs); }, script, &r)) {
                    printf("%-16s %-44s timeout\n", circuit.c_str(), script.c_str());
                    continue;
                }
                print_result(circuit, script, k, r, 0,
                             r.luts == lut_bound(inputs, k) ? "  (bound reached)" : "  (BOUND MISSED)");
            }
        }

        /* the symmetric PLAs, each output collapsed first */
        for (const char* name : plas) {
            for (const std::string& script : scripts) {
                MapResult r{};
                std::string circuit = std::string(name) + " k=" + n;
                if (!map_run([&] { return shared_pla(name); }, script, &r)) {
                    printf("%-16s %-44s timeout or missing\n", circuit.c_str(), script.c_str());
                    continue;
                }
                print_result(circuit, script, k, r, 0, "");
            }
        }

        /* random nodes: the exhaustive variant over every split */
        double previous[2] = {0, 0};
        for (int inputs = 6; inputs <= 10; inputs++) {
            std::string f = std::to_string(inputs);
            std::vector<std::string> lines = {scripts[0], scripts[1] + " -f " + f};
            for (std::size_t s = 0; s < lines.size(); s++) {
                MapResult r{};
                std::string circuit = "rand" + f + "in k=" + n;
                unsigned seed = (unsigned)(inputs * 31 + k);
                if (!map_run_least([&] { return random_function(inputs, 2 * inputs, seed); }, lines[s], &r,
                                   runs)) {
                    printf("%-16s %-44s timeout\n", circuit.c_str(), lines[s].c_str());
                    previous[s] = 0;
                    continue;
                }
                print_result(circuit, lines[s], k, r, 0,
                             previous[s] > 0 ? "  x" + std::to_string(r.seconds / previous[s]).substr(0, 4) +
                                                   " for one input more"
                                             : "");
                previous[s] = r.seconds;
            }
        }

        /* the plain variant on doubled cube counts (12 inputs) */
        double before = 0;
        for (int cubes : {25, 50, 100, 200, 400}) {
            MapResult r{};
            std::string circuit = "12in/" + std::to_string(cubes) + "c k=" + n;
            if (!map_run_least([&] { return random_function(12, cubes, (unsigned)cubes); }, scripts[0], &r,
                               runs)) {
                printf("%-16s %-44s timeout\n", circuit.c_str(), scripts[0].c_str());
                before = 0;
                continue;
            }
            print_result(circuit, scripts[0], k, r, before, "");
            before = r.seconds;
        }
    }
}

// The plain variant on collapsed parity of one input more at each step:
// the node and its complement each have 2^(n-1) cubes, so every step
// doubles both cube counts.
// From `smallest` to `largest` inputs, for k = 4 and 5 or for `only_k`.
void run_k_decomp_parity_scaling(int largest, int smallest, int only_k) {
    print_header("Roth-Karp");
    for (int k : {4, 5}) {
        if (only_k && k != only_k)
            continue;
        std::string line = "xl_k_decomp -n " + std::to_string(k);
        double before = 0;
        for (int inputs = smallest; inputs <= largest; inputs++) {
            MapResult r{};
            std::string circuit = "par" + std::to_string(inputs) + " k=" + std::to_string(k);
            if (!map_run_least([&] { return collapsed_parity(inputs); }, line, &r, inputs < 14 ? 3 : 1)) {
                printf("%-16s %-44s timeout\n", circuit.c_str(), line.c_str());
                break;
            }
            std::string remark = r.luts == lut_bound(inputs, k) ? "  (bound reached)" : "  (BOUND MISSED)";
            if (before > 0)
                remark += "  x" + std::to_string(r.seconds / before).substr(0, 4) + " for both cube counts doubled";
            print_result(circuit, line, k, r, 0, remark);
            before = r.seconds;
        }
    }
}

/* the quality table */

// A generated circuit broken into two-input gates.
network_t* decomposed(network_t* (*build)(int), int size) {
    network_t* network = build(size);
    com_execute(&network, "tech_decomp -a 2 -o 2");
    return network;
}

void run_quality() {
    print_header("circuit");
    struct Circuit {
        std::string name;
        network_t* (*build)(int);
        int size;
        int inputs;
    } circuits[] = {
        {"adder8", pld_circuits::ripple_adder_gates, 8, 17},   {"adder16", pld_circuits::ripple_adder_gates, 16, 33},
        {"adder32", pld_circuits::ripple_adder_gates, 32, 65}, {"adder64", pld_circuits::ripple_adder_gates, 64, 129},
        {"mult4", pld_circuits::array_multiplier, 4, 8},       {"mult6", pld_circuits::array_multiplier, 6, 12},
        {"mult8", pld_circuits::array_multiplier, 8, 16},      {"parity16", pld_circuits::parity_tree, 16, 16},
        {"parity32", pld_circuits::parity_tree, 32, 32},       {"parity64", pld_circuits::parity_tree, 64, 64},
        {"decoder4", pld_circuits::decoder, 4, 4},             {"decoder5", pld_circuits::decoder, 5, 5},
        {"decoder6", pld_circuits::decoder, 6, 6},             {"decoder7", pld_circuits::decoder, 7, 7},
        {"equal8", pld_circuits::equality_comparator, 8, 16},  {"equal16", pld_circuits::equality_comparator, 16, 32},
        {"equal32", pld_circuits::equality_comparator, 32, 64},
    };
    for (int k : {4, 5}) {
        std::string n = std::to_string(k);
        for (const Circuit& c : circuits) {
            double fewest = 1e30; // the fewest LUTs of the earlier scripts
            for (const std::string& script : quality_scripts(k)) {
                if (collapses_first(script) && c.inputs > collapse_input_limit)
                    continue;
                MapResult r{};
                std::string circuit = c.name + " k=" + n;
                auto build = [&] { return decomposed(c.build, c.size); };
                if (!map_run(build, script, &r)) {
                    printf("%-16s %-44s timeout\n", circuit.c_str(), script.c_str());
                    continue;
                }
                std::string remark;
                if (script == full_flow(k)) {
                    /* the targets: no more LUTs than before, adders at most 1.75 LUTs per bit for k = 5 */
                    remark = r.luts <= fewest ? "  (<= earlier scripts)" : "  (MORE than earlier scripts)";
                    if (k == 5 && c.build == pld_circuits::ripple_adder_gates)
                        remark += r.luts <= 1.75 * c.size ? "  (<= 1.75n)" : "  (ABOVE 1.75n)";
                } else {
                    fewest = std::min(fewest, r.luts);
                }
                print_result(circuit, script, k, r, 0, remark);
            }
        }
    }
}

/* the whole flow step by step */

// The LUTs after each step of the whole flow on the circuits where it maps
// worse than covering alone (parity trees, k = 4) or misses 1.75n (adders,
// k = 5), with the adder also built with its carry gates the other way
// round. Beside the flow: the trivial collapse alone (the first step of the
// partial collapse), and the covering after the partial collapse by the
// split method (-h 4) and, on the small circuits, the exact solver (-h 0).
// Then small gate networks covered directly by each solver code.
void run_flow_steps() {
    print_header("flow steps");
    struct Steps {
        std::string name;
        network_t* (*build)(int);
        int size;
        int k;
        std::vector<std::string> scripts;
    };
    std::vector<Steps> runs;

    /* the flow prefix by prefix */
    struct Circuit {
        std::string name;
        network_t* (*build)(int);
        int size;
        int k;
    } circuits[] = {
        {"parity16", pld_circuits::parity_tree, 16, 4},
        {"parity64", pld_circuits::parity_tree, 64, 4},
        {"adder16", pld_circuits::ripple_adder_gates, 16, 5},
        {"adder64", pld_circuits::ripple_adder_gates, 64, 5},
        {"adder16ab", ripple_adder_generate_first, 16, 5},
        {"adder64ab", ripple_adder_generate_first, 64, 5},
    };
    for (const Circuit& c : circuits) {
        std::string n = std::to_string(c.k);
        std::string imp = "xl_imp -n " + n, coll = imp + "; xl_part_coll -n " + n;
        std::vector<std::string> scripts = {"xl_partition -n " + n + " -t", imp, coll,
                                            coll + "; xl_cover -n " + n + " -u 100000", full_flow(c.k),
                                            coll + "; xl_cover -n " + n + " -h 4"};
        if (c.size <= 16)
            scripts.push_back(coll + "; xl_cover -n " + n + " -h 0");
        runs.push_back(Steps{c.name, c.build, c.size, c.k, scripts});
    }

    /* the gate networks themselves covered with k = 5 by solver code: greedy
       (-h 2, what code 3 runs above 40 columns), split (-h 4) and, where it
       ends in time, exact (-h 0) */
    std::string greedy = "xl_cover -n 5 -h 2", split = "xl_cover -n 5 -h 4", exact = "xl_cover -n 5 -h 0";
    runs.push_back(Steps{"adder4", pld_circuits::ripple_adder_gates, 4, 5, {greedy, split, exact}});
    runs.push_back(Steps{"adder8", pld_circuits::ripple_adder_gates, 8, 5, {greedy, split}});
    runs.push_back(Steps{"parity16", pld_circuits::parity_tree, 16, 5, {greedy, split, exact}});

    for (const Steps& run : runs) {
        std::string circuit = run.name + " k=" + std::to_string(run.k);
        for (const std::string& script : run.scripts) {
            MapResult r{};
            if (!map_run([&] { return decomposed(run.build, run.size); }, script, &r)) {
                printf("%-16s %-44s timeout\n", circuit.c_str(), script.c_str());
                continue;
            }
            print_result(circuit, script, run.k, r, 0, "");
        }
    }
}

/* covering time against network size */

// xl_cover with the greedy method on decomposed ripple adders and parity
// trees of doubling size: the time and its ratio to the half-size run.
void run_cover_scaling() {
    print_header("cover scaling");
    struct Family {
        std::string name;
        network_t* (*build)(int);
        std::vector<int> sizes;
    } families[] = {
        {"adder", pld_circuits::ripple_adder_gates, {8, 16, 32, 64}},
        {"parity", pld_circuits::parity_tree, {16, 32, 64, 128}},
    };
    for (int k : {4, 5}) {
        std::string script = "xl_cover -n " + std::to_string(k) + " -u 100000";
        for (const Family& family : families) {
            double previous = 0.0;
            for (int size : family.sizes) {
                MapResult r{};
                std::string circuit = family.name + std::to_string(size) + " k=" + std::to_string(k);
                auto build = [&] { return decomposed(family.build, size); };
                if (!map_run(build, script, &r)) {
                    printf("%-16s %-44s timeout\n", circuit.c_str(), script.c_str());
                    previous = 0.0;
                    continue;
                }
                print_result(circuit, script, k, r, previous > 0.01 ? previous : 0, "");
                previous = r.seconds;
            }
        }
    }
}

// One run of the covering scaling table: the family ("adder" or "parity"),
// its size and k; with a path, the decomposed network is written there
// instead (for comparing covers and traces between builds).
void run_cover_case(const std::string& family, int size, int k, const char* path) {
    network_t* (*build)(int) = family == "adder" ? pld_circuits::ripple_adder_gates : pld_circuits::parity_tree;
    if (path) {
        start_quor();
        network_t* network = decomposed(build, size);
        com_execute(&network, (std::string("write_blif ") + path).c_str());
        return;
    }
    print_header("cover case");
    std::string script = "xl_cover -n " + std::to_string(k) + " -u 100000";
    MapResult r{};
    std::string circuit = family + std::to_string(size) + " k=" + std::to_string(k);
    if (!map_run([&] { return decomposed(build, size); }, script, &r))
        printf("%-16s %-44s timeout\n", circuit.c_str(), script.c_str());
    else
        print_result(circuit, script, k, r, 0, "");
}

/* merging pairs of LUTs into blocks */

struct MergeResult {
    double luts, clbs, bound, seconds, same, answered;
};

// Counts the lines of a file that start with `prefix`.
int lines_starting(const char* path, const char* prefix) {
    FILE* file = fopen(path, "r");
    if (!file)
        return -1;
    int count = 0;
    char line[4096];
    while (fgets(line, sizeof line, file))
        count += strncmp(line, prefix, strlen(prefix)) == 0;
    fclose(file);
    return count;
}

// The flow, then the timed `merge` command line, in a fresh directory of its
// own (holding the stand-in solver as ./lindo when `solver`). The blocks are
// the LUTs left after the merge less the matched pairs; their lower bound
// is LUTs - floor(m / 2) with m the LUTs of at most four inputs (only those
// share a block, two to a block).
template <typename Build>
bool merge_run(Build build, const std::string& flow, const std::string& merge, bool solver, MergeResult* result) {
    return within_limit(
        [&](double* figures) {
            char dir[] = "/tmp/xl_bench_merge_XXXXXX";
            if (!mkdtemp(dir) || chdir(dir) != 0)
                _exit(1);
#ifdef STANDIN_LINDO
            if (solver) {
                std::error_code failed;
                std::filesystem::copy_file(STANDIN_LINDO, "lindo", failed);
                if (failed)
                    _exit(1);
            }
#endif
            setenv("TMPDIR", dir, 1);
            start_quor();
            network_t* network = build();
            network_t* original = network_dup(network);
            FILE* saved = quorout;
            quorout = fopen("/dev/null", "w");
            quorerr = fopen("errors.txt", "w");
            dup2(fileno(quorerr), 2); // the stand-in's own refusals too
            com_execute(&network, flow.c_str());
            MergeResult r{(double)network_num_internal(network), 0, 0, 0, 0, 1};
            double start = cpu_seconds();
            com_execute(&network, merge.c_str());
            r.seconds = cpu_seconds() - start;
            fclose(quorout);
            quorout = saved;
            fflush(quorerr);

            /* the blocks and their bound on the merged network */
            int small = 0;
            lsGen_t* gen;
            node_t* node;
            foreach_node(network, gen, node) {
                if (node_type(node) == NODE_INTERNAL && node_num_fanin(node) <= 4)
                    small++;
            }
            int luts = network_num_internal(network);
            r.clbs = luts - lines_starting("merge.txt", "Merge node ");
            r.bound = luts - small / 2;
            r.same = simulated_equal(network, original, 16, 5);
            /* a refused or failed solver run leaves "continuing without it" */
            r.answered = !solver || lines_starting("errors.txt", "lindo: ") == 0;
            std::error_code failed;
            std::filesystem::remove_all(dir, failed);
            memcpy(figures, &r, sizeof r);
        },
        (double*)result, 6, 300.0);
}

// For k = 5 after the whole flow: the blocks of the greedy matching
// (xl_merge -l) and of the solver route with the stand-in solver side by
// side (the stand-in enumerates, so it refuses programs above 24 pairs and
// the command falls back to the greedy matching).
void run_merge() {
    printf("%-12s %6s %14s %14s %6s %9s %9s  %s\n", "circuit k=5", "LUTs", "CLBs greedy", "CLBs solver",
           "bound", "greedy s", "solver s", "check");
    struct Circuit {
        std::string name;
        network_t* (*build)(int);
        int size;
    } circuits[] = {
        {"adder2", pld_circuits::ripple_adder_gates, 2},      {"adder4", pld_circuits::ripple_adder_gates, 4},
        {"adder8", pld_circuits::ripple_adder_gates, 8},      {"adder16", pld_circuits::ripple_adder_gates, 16},
        {"adder32", pld_circuits::ripple_adder_gates, 32},    {"mult3", pld_circuits::array_multiplier, 3},
        {"mult4", pld_circuits::array_multiplier, 4},         {"mult6", pld_circuits::array_multiplier, 6},
        {"parity16", pld_circuits::parity_tree, 16},          {"parity64", pld_circuits::parity_tree, 64},
        {"decoder4", pld_circuits::decoder, 4},               {"decoder6", pld_circuits::decoder, 6},
        {"equal8", pld_circuits::equality_comparator, 8},     {"equal32", pld_circuits::equality_comparator, 32},
    };
    for (const Circuit& c : circuits) {
        auto build = [&] { return decomposed(c.build, c.size); };
        MergeResult greedy{}, solver{};
        bool greedy_done = merge_run(build, full_flow(5), "xl_merge -l -o merge.txt", false, &greedy);
        bool solver_done = false;
#ifdef STANDIN_LINDO
        solver_done = merge_run(build, full_flow(5), "xl_merge -o merge.txt", true, &solver);
#endif
        if (!greedy_done) {
            printf("%-12s timeout\n", c.name.c_str());
            continue;
        }
        std::string by_solver = !solver_done        ? "n/a"
                                : solver.answered ? std::to_string((int)solver.clbs)
                                                  : std::to_string((int)solver.clbs) + " (refused)";
        bool ok = greedy.same && (!solver_done || solver.same);
        printf("%-12s %6.0f %14.0f %14s %6.0f %9.3f %9.3f  %s\n", c.name.c_str(), greedy.luts, greedy.clbs,
               by_solver.c_str(), greedy.bound, greedy.seconds, solver_done ? solver.seconds : 0.0,
               ok ? "ok" : "FAILED");
    }
}

/* time against network size: partial collapse and merging */

// The timed `line` after the untimed `before` on decomposed adders and
// parity trees of the given sizes, with the time ratio to the previous size.
void run_scaling(const std::string& title, const std::string& before, const std::string& line,
                 const std::vector<int>& adder_sizes, const std::vector<int>& parity_sizes) {
    print_header(title.c_str());
    struct Family {
        std::string name;
        network_t* (*build)(int);
        const std::vector<int>& sizes;
    } families[] = {{"adder", pld_circuits::ripple_adder_gates, adder_sizes},
                    {"parity", pld_circuits::parity_tree, parity_sizes}};
    for (const Family& family : families) {
        double previous = 0.0;
        int previous_size = 0;
        for (int size : family.sizes) {
            MapResult r{};
            std::string circuit = family.name + std::to_string(size);
            auto build = [&] {
                network_t* network = decomposed(family.build, size);
                if (!before.empty())
                    com_execute(&network, before.c_str());
                return network;
            };
            if (!map_run(build, line, &r)) {
                printf("%-16s %-44s timeout\n", circuit.c_str(), line.c_str());
                previous = 0.0;
                continue;
            }
            std::string remark;
            if (previous > 0.01)
                remark = "  x" + std::to_string(r.seconds / previous).substr(0, 5) + " for " +
                         std::to_string(size / previous_size) + "x size";
            print_result(circuit, line, 5, r, 0, remark);
            previous = r.seconds;
            previous_size = size;
        }
    }
}

/* the improvement scripts */

// `count` random nodes of 8 inputs and 16 cubes over the same inputs, each
// driving an output of its own.
network_t* random_wide_nodes(int count) {
    std::mt19937 random((unsigned)count);
    network_t* network = network_alloc();
    std::vector<node_t*> inputs = inputs_of(network, 8);
    for (int i = 0; i < count; i++) {
        node_t* node = random_node(random, inputs, 16);
        network_add_node(network, node);
        pld_circuits::add_output(network, node, "o" + std::to_string(i));
    }
    return network;
}

void run_improve() {
    print_header("wide nodes");
    for (int k : {4, 5}) {
        std::string script = "xl_imp -n " + std::to_string(k);
        double before = 0;
        for (int count : {10, 100, 1000}) {
            MapResult r{};
            std::string circuit = std::to_string(count) + "x8in k=" + std::to_string(k);
            if (!map_run([&] { return random_wide_nodes(count); }, script, &r)) {
                printf("%-16s %-44s timeout\n", circuit.c_str(), script.c_str());
                before = 0;
                continue;
            }
            print_result(circuit, script, k, r, 0,
                         before > 0 ? "  x" + std::to_string(r.seconds / before).substr(0, 5) +
                                          " for 10x nodes"
                                    : "");
            before = r.seconds;
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::string part = argc > 1 ? argv[1] : "all";
    if (part == "ao" || part == "all") {
        run_wide_ands();
        run_random_nodes(false);
    }
    if (part == "ao_wide")
        run_wide_ands();
    if (part == "ao_nodes")
        run_random_nodes(true);
    if (part == "kdecomp" || part == "all")
        run_k_decomp(false);
    if (part == "kdecomp_scaling")
        run_k_decomp(true);
    if (part == "kdecomp_parity")
        run_k_decomp_parity_scaling(argc > 2 ? atoi(argv[2]) : 16, argc > 3 ? atoi(argv[3]) : 9,
                                    argc > 4 ? atoi(argv[4]) : 0);
    if (part == "quality" || part == "all")
        run_quality();
    if (part == "flow_steps" || part == "all")
        run_flow_steps();
    if (part == "cover" || part == "all")
        run_cover_scaling();
    if (part == "cover_case" && argc > 4)
        run_cover_case(argv[2], atoi(argv[3]), atoi(argv[4]), argc > 5 ? argv[5] : nullptr);
    if (part == "improve" || part == "all")
        run_improve();
    if (part == "merge" || part == "all")
        run_merge();
    if (part == "scaling" || part == "all")
        run_scaling("partial collapse", "xl_imp -n 5", "xl_part_coll -n 5", {10, 100, 1000}, {16, 160, 1600});
    /* after the flow for four inputs every LUT is a merging candidate */
    if (part == "scaling" || part == "merge_time" || part == "all")
        run_scaling("merging", full_flow(4), "xl_merge -l -o /dev/null", {64, 128, 256, 512},
                    {128, 256, 512, 1024});
    /* the same on larger networks, whose LUTs come from the partition alone
       (the whole flow's covering takes minutes beyond 512 bits) */
    if (part == "scaling" || part == "merge_time" || part == "all")
        run_scaling("merging, larger", "xl_partition -n 4", "xl_merge -l -o /dev/null", {512, 1024, 2048, 4096},
                    {1024, 2048, 4096, 8192});
    if (part == "scaling" || part == "partition_time" || part == "all") {
        run_scaling("partition", "", "xl_partition -n 5", {10, 100, 1000}, {16, 160, 1600});
        run_scaling("level reduction", "xl_partition -n 5", "xl_rl -n 5", {64, 128, 256, 512},
                    {128, 256, 512, 1024});
    }
    return 0;
}
