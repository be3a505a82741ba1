// The table-lookup baseline run, for k = 4 and 5 on generated circuits and
// on shared PLAs and BLIF circuits, each checked and compared with the
// stored figures of lut_baseline.txt. Scripts:
//   xl_partition -n k, then xl_rl -n k;
//   xl_imp -n k; xl_cover -n k (its size limits: above 200 internal nodes
//   the network keeps what xl_imp made) and the same with -u 100000 (greedy
//   covering at every size);
//   collapse; xl_imp -n k; xl_cover -n k, on circuits of at most 10 inputs;
//   the whole flow xl_imp; xl_part_coll; xl_cover -u 100000; xl_rl.
//
// Circuits: ripple adders of 8 to 64 bits, array multipliers 4 to 8 bits,
// XOR2 parity trees of 16 to 64 inputs, decoders of 4 to 7 inputs and
// equality comparators of 8 to 32 bits after tech_decomp -a 2 -o 2; the
// PLAs 5xp1, 9sym, rd73, rd84, clip, sao2, misex2, t481 (read_pla) and the
// BLIF circuits z4ml, count, alu2, C432, C880 (read_blif), both prepared by
// decomp -g; tech_decomp -a 2 -o 2 (skipped when the shared folder is
// missing, unless ZORVEL_REQUIRE_SHARED_DATA=1).
//
// Each line gives the LUTs (internal nodes) and depth (internal nodes on
// the longest path to an output) with their lower bounds (at least
// max(driven outputs, ceil((s - 1) / (k - 1))) LUTs and ceil(log_k s)
// levels for an output of s inputs), the known construction's figures
// where there is one, the baseline's figures and the time.
//
// The run fails (exit status 1) when a mapped network does not verify
// (BDDs, or 4096 random patterns on the circuits marked so), has a node
// above k fanins, beats a lower bound (a miscount), has more LUTs or a
// greater depth than the baseline, or exceeds the time limit on a row the
// baseline holds (a row that never mapped within the limit is reported). With --update the baseline file takes
// every new row and every better figure; a row is never dropped.
//
//   lut_baseline [--update] [-k K] [baseline file]
//
// -k runs the rows of one k only (two runs side by side must not update
// the same file).
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "../network/bench_measure.h"
#include "command/command.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "lut_figures.h"
#include "pld_circuits.h"
#include "quor.h"
#include "sim/sim.h"

namespace {

using namespace lut_figures;

/* figures of a mapped network */

// The largest input support among the outputs, and the outputs driven
// neither by an input nor by a constant.
void output_figures(network_t* network, int* widest_support, int* driven) {
    *widest_support = *driven = 0;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        *widest_support = std::max(*widest_support, output_support(output));
        node_t* driver = node_get_fanin(output, 0);
        *driven += node_type(driver) != NODE_PI && node_function(driver) != FUNC_ZERO &&
                   node_function(driver) != FUNC_ONE;
    }
}

/* known constructions */

// The internal nodes of the balanced k-ary tree over n leaves: the sum of
// ceil(n / k^i) over the levels i >= 1 until one node is left.
int tree_luts(int n, int k) {
    int count = 0;
    for (int width = n; width > 1;) {
        width = (width + k - 1) / k;
        count += width;
    }
    return count;
}

struct Reference {
    int luts, depth; // -1: no figure
};

// The construction's LUTs and levels of a generated circuit.
Reference reference_of(const std::string& family, int n, int k) {
    if (family == "adder")
        return k == 5 ? Reference{3 * n / 2, n / 2} : Reference{2 * n, n};
    if (family == "parity")
        return {tree_luts(n, k), level_bound(n, k)};
    if (family == "decoder") {
        if (n <= k)
            return {1 << n, 1};
        if (n < 2 * k)
            return {(1 << n) + (1 << (n - k + 1)), 2};
        return {-1, -1};
    }
    if (family == "equal") {
        int pairs = (n + 1) / 2;
        return {pairs + tree_luts(pairs, k), 1 + level_bound(pairs, k)};
    }
    if (family == "mult")
        return {2 * n * n, -1};
    return {-1, -1};
}

/* circuits */

struct Circuit {
    std::string name;
    std::string family; // generated family, or "pla" / "blif"
    int size;
    bool simulate; // equivalence by random patterns instead of BDDs
};

std::vector<Circuit> circuits() {
    std::vector<Circuit> list;
    for (int n : {8, 16, 32, 64})
        list.push_back({"adder" + std::to_string(n), "adder", n, false});
    for (int n : {4, 6, 8})
        list.push_back({"mult" + std::to_string(n), "mult", n, n == 8});
    for (int n : {16, 32, 64})
        list.push_back({"parity" + std::to_string(n), "parity", n, false});
    for (int m : {4, 5, 6, 7})
        list.push_back({"decoder" + std::to_string(m), "decoder", m, false});
    for (int n : {8, 16, 32})
        list.push_back({"equal" + std::to_string(n), "equal", n, false});
    for (const char* name : {"5xp1", "9sym", "rd73", "rd84", "clip", "sao2", "misex2", "t481"})
        list.push_back({name, "pla", 0, false});
    for (const char* name : {"z4ml", "count", "alu2", "C432", "C880"})
        list.push_back({name, "blif", 0, std::string(name) == "C432"});
    return list;
}

// The shared folder beside the project, or the one ZORVEL_SHARED_DATA names.
std::string shared_path(const Circuit& c) {
    const char* named = getenv("ZORVEL_SHARED_DATA");
    std::string folder = named ? named : DATA_DIR;
    return c.family == "pla" ? folder + "/pla/" + c.name + ".pla"
                             : folder + "/blif/" + c.name + ".blif";
}

// The circuit prepared for mapping, or null when its file is missing.
network_t* build(const Circuit& c) {
    network_t* network = nullptr;
    if (c.family == "pla" || c.family == "blif") {
        std::string line = (c.family == "pla" ? "read_pla " : "read_blif ") + shared_path(c);
        if (com_execute(&network, line.c_str()) != 0 || !network)
            return nullptr;
        com_execute(&network, "decomp -g");
    } else if (c.family == "adder") {
        network = pld_circuits::ripple_adder_gates(c.size);
    } else if (c.family == "mult") {
        network = pld_circuits::array_multiplier(c.size);
    } else if (c.family == "parity") {
        network = pld_circuits::parity_tree(c.size);
    } else if (c.family == "decoder") {
        network = pld_circuits::decoder(c.size);
    } else {
        network = pld_circuits::equality_comparator(c.size);
    }
    com_execute(&network, "tech_decomp -a 2 -o 2");
    return network;
}

/* one run */

struct Figures {
    double found, luts, depth, seconds, verified, widest, support, driven;
};


// Maps a fresh copy of the circuit in a child process and checks it
// against the prepared network; false on a timeout.
bool run(const Circuit& c, const std::string& script, Figures* figures) {
    return within_limit(
        [&](double* out) {
            define_cube_size(64);
            init_quor(0);
            Figures f{};
            network_t* network = build(c);
            if (network && collapses_first(script) && network_num_pi(network) > collapse_input_limit) {
                f.found = 2; /* not run: too many inputs */
                network_free(network);
                network = nullptr;
            }
            if (network) {
                network_t* original = network_dup(network);
                FILE* saved = quorout;
                quorout = fopen("/dev/null", "w");
                double start = cpu_seconds();
                com_execute(&network, script.c_str());
                f.seconds = cpu_seconds() - start;
                f.verified = c.simulate ? sim_verify(network, original, 4096) == 0
                                        : network_verify(network, original, 1) == 1;
                fclose(quorout);
                quorout = saved;
                int support, driven;
                output_figures(original, &support, &driven);
                f = Figures{1,
                            (double)network_num_internal(network),
                            (double)depth_of(network),
                            f.seconds,
                            f.verified,
                            (double)widest_fanin(network),
                            (double)support,
                            (double)driven};
            }
            memcpy(out, &f, sizeof f);
        },
        (double*)figures, 8, 900.0);
}

/* the baseline file: circuit, k, script, LUTs, depth separated by tabs */

struct Stored {
    int luts, depth;
};
using Baseline = std::map<std::string, Stored>;

std::string key_of(const std::string& circuit, int k, const std::string& script) {
    return circuit + "\t" + std::to_string(k) + "\t" + script;
}

Baseline read_baseline(const std::string& path) {
    Baseline baseline;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, '\t');)
            fields.push_back(field);
        if (fields.size() == 5)
            baseline[fields[0] + "\t" + fields[1] + "\t" + fields[2]] = {std::stoi(fields[3]),
                                                                         std::stoi(fields[4])};
    }
    return baseline;
}

bool write_baseline(const std::string& path, const Baseline& baseline,
                    const std::vector<std::string>& order) {
    std::string temporary = path + ".new";
    FILE* out = fopen(temporary.c_str(), "w");
    if (!out)
        return false;
    fprintf(out, "# circuit\tk\tscript\tLUTs\tdepth (written by lut_baseline --update)\n");
    std::vector<std::string> keys = order;
    for (const auto& entry : baseline)
        if (std::find(keys.begin(), keys.end(), entry.first) == keys.end())
            keys.push_back(entry.first);
    for (const std::string& key : keys) {
        const Stored& s = baseline.at(key);
        fprintf(out, "%s\t%d\t%d\n", key.c_str(), s.luts, s.depth);
    }
    return fclose(out) == 0 && rename(temporary.c_str(), path.c_str()) == 0;
}

std::string figure(int value) { return value < 0 ? "-" : std::to_string(value); }

} // namespace

int main(int argc, char** argv) {
    bool update = false;
    int only_k = 0;
    std::string path = BASELINE_FILE;
    for (int i = 1; i < argc; i++) {
        std::string argument = argv[i];
        if (argument == "--update")
            update = true;
        else if (argument == "-k" && i + 1 < argc)
            only_k = atoi(argv[++i]);
        else
            path = argument;
    }
    Baseline baseline = read_baseline(path);
    std::vector<std::string> order;
    int failures = 0;

    printf("%-10s %-44s %5s %5s %5s %5s %5s %5s %5s %5s %8s  %s\n", "circuit", "script", "LUTs",
           "bound", "ref", "base", "depth", "bound", "ref", "base", "time s", "check");
    for (int k : {4, 5}) {
        if (only_k && k != only_k)
            continue;
        std::string n = std::to_string(k);
        for (const Circuit& c : circuits()) {
            for (const std::string& script : quality_scripts(k)) {
                std::string key = key_of(c.name, k, script);
                Figures f{};
                if (!run(c, script, &f)) {
                    /* a row that mapped within the limit before must do so again */
                    bool regressed = baseline.count(key) > 0;
                    printf("%-10s %-44s timeout%s\n", c.name.c_str(), script.c_str(), regressed ? ": FAILED" : "");
                    if (regressed)
                        order.push_back(key);
                    failures += regressed;
                    continue;
                }
                if (f.found == 2)
                    continue;
                order.push_back(key);
                if (!f.found) {
                    const char* required = getenv("ZORVEL_REQUIRE_SHARED_DATA");
                    bool fail = required && std::string(required) == "1";
                    printf("%-10s %-44s missing (%s)%s\n", c.name.c_str(), script.c_str(),
                           shared_path(c).c_str(), fail ? ": FAILED" : "");
                    failures += fail;
                    continue;
                }

                /* the checks */
                int luts = (int)f.luts, depth = (int)f.depth, s = (int)f.support;
                int lower_luts = std::max((int)f.driven, lut_bound(s, k)),
                    lower_depth = level_bound(s, k);
                std::string problems;
                if (!f.verified)
                    problems += " not equivalent;";
                if (f.widest > k)
                    problems += " node above k;";
                if (luts < lower_luts || depth < lower_depth)
                    problems += " beats a lower bound;";
                auto stored = baseline.find(key);
                if (stored != baseline.end() &&
                    (luts > stored->second.luts || depth > stored->second.depth))
                    problems += " worse than the baseline;";
                failures += !problems.empty();

                Reference ref = c.family == "pla" || c.family == "blif"
                                    ? Reference{-1, -1}
                                    : reference_of(c.family, c.size, k);
                Stored base = stored != baseline.end() ? stored->second : Stored{-1, -1};
                printf("%-10s %-44s %5d %5d %5s %5s %5d %5d %5s %5s %8.3f  %s\n",
                       (c.name + " k=" + n).c_str(), script.c_str(), luts, lower_luts,
                       figure(ref.luts).c_str(), figure(base.luts).c_str(), depth, lower_depth,
                       figure(ref.depth).c_str(), figure(base.depth).c_str(), f.seconds,
                       problems.empty() ? "ok" : ("FAILED:" + problems).c_str());

                /* a figure is replaced only by a better one */
                if (update && f.verified && f.widest <= k) {
                    Stored& entry = baseline[key];
                    if (stored == baseline.end())
                        entry = {luts, depth};
                    entry.luts = std::min(entry.luts, luts);
                    entry.depth = std::min(entry.depth, depth);
                }
            }
        }
    }
    if (update && !write_baseline(path, baseline, order)) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    printf("%d failed\n", failures);
    return failures ? 1 : 0;
}
