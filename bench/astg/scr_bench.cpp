// The single cube restriction and the signal transition graph built back
// from it, on generated KISS2 tables: the processor time of astg_stg_scr and
// stg_to_astg with the peak memory, and of the restriction, copy and
// release of the graph alone, each set in a child process of its own.
//
//   scr_bench [-r] [-n runs] [ring|random]... [states]...
//
// -r times astg_stg_scr alone. -n runs each table that many times (the
// sizes of a run one after the other) and prints
// the least and the median of every figure, then per family the ratio of
// each size's times to those of the size before: single runs on a shared
// machine are too noisy for the ratio target.
// Tables of 10^3, 10^4 and 10^5 states (or the sizes given) of one input
// and one output, of both families or those named:
//   ring:   state k goes on to k + 1 when the input takes k's parity and
//           stays otherwise;
//   random: input 1 goes on round the ring, input 0 to a random state.
// Targets: 10^5 states restricted in under 2 s, the 10^5 time at most 12
// times the 10^4 time.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "timed_commands.h"
#include "astg/astg.h"
#include "command/command.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "stg/stg.h"

namespace {

std::string state(int k) { return "s" + std::to_string(k); }

std::string ring(int n) {
    std::mt19937 random(1);
    std::string text = ".i 1\n.o 1\n.r s0\n";
    for (int k = 0; k < n; k++) {
        char go = k % 2 ? '1' : '0', stay = k % 2 ? '0' : '1';
        text += std::string(1, go) + " " + state(k) + " " + state((k + 1) % n) + " " +
                std::to_string(random() & 1) + "\n";
        text += std::string(1, stay) + " " + state(k) + " " + state(k) + " " +
                std::to_string(random() & 1) + "\n";
    }
    return text + ".e\n";
}

std::string random_machine(int n) {
    std::mt19937 random(2);
    std::string text = ".i 1\n.o 1\n.r s0\n";
    for (int k = 0; k < n; k++) {
        text +=
            "1 " + state(k) + " " + state((k + 1) % n) + " " + std::to_string(random() & 1) + "\n";
        text += "0 " + state(k) + " " + state((int)(random() % n)) + " " +
                std::to_string(random() & 1) + "\n";
    }
    return text + ".e\n";
}

// The figures of one run: the processor seconds of the restriction alone
// and of a copy of the read graph and its release (what astg_stg_scr would
// pay if the interpreter's copy for undo held a copy of the graph rather
// than the graph it replaces), then of each command after read_kiss, the
// peak MiB of the commands and the status of the last one.
const int parts = 3;

std::vector<std::string> timed_commands_of(bool restriction_only) {
    std::vector<std::string> timed = {"astg_stg_scr", "stg_to_astg"};
    if (restriction_only)
        timed.pop_back();
    return timed;
}

// The restriction, copy and release alone run in one child and the
// commands in another, each straight after read_kiss: timed after those
// passes over the same graph, the commands would find a small graph still
// in the caches and a large one not, which flatters the small sizes.
std::vector<double> measure(const std::string& text, bool restriction_only) {
    std::vector<std::string> timed = timed_commands_of(restriction_only);
    std::string file = timed_commands::temp_file_of(text, "scr_bench");
    std::vector<double> alone = timed_commands::run(
        "read_kiss " + file, {}, {}, true, parts,
        [](network_t* network, std::vector<double>& results) {
            double start = cpu_seconds();
            stg_t* restricted = bwd_stg_scr(network_stg(network));
            results.push_back(cpu_seconds() - start);
            stg_free(restricted);
            start = cpu_seconds();
            stg_t* copy = stg_dup(network_stg(network));
            results.push_back(cpu_seconds() - start);
            start = cpu_seconds();
            stg_free(copy);
            results.push_back(cpu_seconds() - start);
        });
    std::vector<double> commands = timed_commands::run(
        "read_kiss " + file, {}, timed, true, 0, [](network_t*, std::vector<double>&) {});
    unlink(file.c_str());
    std::vector<double> figures(alone.begin(), alone.begin() + parts);
    figures.insert(figures.end(), commands.begin(), commands.end());
    return figures;
}

void print(const std::string& name, const std::vector<double>& figures, bool restriction_only) {
    std::vector<std::string> timed = timed_commands_of(restriction_only);
    printf("%-14s  bwd_stg_scr %6.3f s  stg_dup %6.3f s  stg_free %6.3f s", name.c_str(),
           figures[0], figures[1], figures[2]);
    for (size_t i = 0; i < timed.size(); i++)
        printf("  %s %6.3f s", timed[i].c_str(), figures[i + parts]);
    printf("  peak %6.1f MiB  status %g\n", figures[timed.size() + parts],
           figures[timed.size() + parts + 1]);
    fflush(stdout);
}

// The least and the median of each figure over the runs.
std::vector<double> least(const std::vector<std::vector<double>>& runs) {
    std::vector<double> result = runs[0];
    for (const std::vector<double>& run : runs)
        for (size_t i = 0; i < result.size(); i++)
            result[i] = std::min(result[i], run[i]);
    return result;
}

std::vector<double> median(const std::vector<std::vector<double>>& runs) {
    std::vector<double> result(runs[0].size());
    for (size_t i = 0; i < result.size(); i++) {
        std::vector<double> values;
        for (const std::vector<double>& run : runs)
            values.push_back(run[i]);
        std::sort(values.begin(), values.end());
        size_t middle = values.size() / 2;
        result[i] = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }
    return result;
}

// Per family, the ratio of the restriction's and each command's time at
// each size to the time at the size before, of the least and of the median
// times.
void print_ratios(const std::vector<std::string>& families, const std::vector<int>& sizes,
                  std::map<std::pair<std::string, int>, std::vector<std::vector<double>>>& runs,
                  bool restriction_only) {
    std::vector<std::string> timed = timed_commands_of(restriction_only);
    std::vector<std::pair<std::string, int>> columns = {{"bwd_stg_scr", 0}};
    for (size_t i = 0; i < timed.size(); i++)
        columns.push_back({timed[i], (int)i + parts});
    for (const std::string& family : families)
        for (size_t k = 1; k < sizes.size(); k++) {
            std::vector<double> low_least = least(runs[{family, sizes[k - 1]}]);
            std::vector<double> low_median = median(runs[{family, sizes[k - 1]}]);
            std::vector<double> high_least = least(runs[{family, sizes[k]}]);
            std::vector<double> high_median = median(runs[{family, sizes[k]}]);
            printf("%-6s %d/%d", family.c_str(), sizes[k], sizes[k - 1]);
            for (const auto& column : columns)
                printf("  %s least %5.1f median %5.1f", column.first.c_str(),
                       high_least[column.second] / low_least[column.second],
                       high_median[column.second] / low_median[column.second]);
            printf("\n");
        }
}

} // namespace

int main(int argc, char** argv) {
    /* the families and sizes asked for, all by default */
    std::vector<std::string> families;
    std::vector<int> sizes;
    bool restriction_only = false;
    int repeats = 0;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "-r")
            restriction_only = true;
        else if (arg == "-n" && i + 1 < argc && atoi(argv[i + 1]) > 0)
            repeats = atoi(argv[++i]);
        else if (arg == "ring" || arg == "random")
            families.push_back(arg);
        else if (atoi(argv[i]) > 0)
            sizes.push_back(atoi(argv[i]));
        else {
            fprintf(stderr, "usage: scr_bench [-r] [-n runs] [ring|random]... [states]...\n");
            return 2;
        }
    }
    if (families.empty())
        families = {"ring", "random"};
    if (sizes.empty())
        sizes = {1000, 10000, 100000};

    define_cube_size(64);
    init_quor(0);
    /* each table made afresh for its run, so that a run's child holds no
       other table */
    auto table = [](const std::string& family, int n) {
        return family == "ring" ? ring(n) : random_machine(n);
    };
    if (!repeats) {
        for (int n : sizes)
            for (const std::string& family : families)
                print(family + " " + std::to_string(n),
                      measure(table(family, n), restriction_only), restriction_only);
    } else {
        /* whole rounds one after the other, so that a slow spell of the
           machine falls on every size alike */
        std::map<std::pair<std::string, int>, std::vector<std::vector<double>>> runs;
        for (int round = 0; round < repeats; round++)
            for (int n : sizes)
                for (const std::string& family : families)
                    runs[{family, n}].push_back(measure(table(family, n), restriction_only));
        for (int n : sizes)
            for (const std::string& family : families) {
                std::string name = family + " " + std::to_string(n);
                print(name + " least", least(runs[{family, n}]), restriction_only);
                print(name + " median", median(runs[{family, n}]), restriction_only);
            }
        print_ratios(families, sizes, runs, restriction_only);
    }
    end_quor();
    return 0;
}
