// The atpg command run through the interpreter on the benchmark circuits,
// as the test driver runs it, with the figures read from its results block
// and its pattern file.
#include "command_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_runs.h"
#include "command/command.h"
#include "fault_check.h"
#include "io/io.h"
#include "quor.h"
#include "sat_per_fault.h"
#include "util/util.h"

namespace {

// What one run of the command printed and wrote.
struct command_run_t {
    // The counts stay 0 unless the run succeeded. After a successful run, tests, vectors, depth
    // and states are -1 when their label was not printed.
    int faults = 0, tested = 0, redundant = 0, untested = 0, tests = 0, vectors = 0;
    int depth = 0;
    double states = 0;
    double seconds = 0; // processor time of the command
    // Keyed by the full label from phase_names, colon included; a label absent from the results
    // block of a successful run maps to -1.
    std::map<std::string, double> phases;
    std::vector<std::vector<int>> blocks; // per test: the values of its first frame
    // Set only when the command returned 0 and its output held a "faults: " line. The pattern
    // blocks are read whatever its value.
    bool ok = false;
};

// The phases of the results block that the modes report.
const char* const phase_names[] = {"STG traversal time:",           "RTG time:",
                                   "SAT clause setup time:",        "SAT solve time:",
                                   "justification time:",           "random propagation time:",
                                   "fault-free propagation time:",  "fault simulation time:",
                                   "product machine verification:", "reverse fault simulation:"};

// A file that cannot be opened gives an empty string, which the pattern loop in run_command reads
// as no blocks.
std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The number after `label` in the text, or -1.
double figure_after(const std::string& text, const std::string& label) {
    // The first occurrence of the label counts. atof skips blanks before the number and stops at
    // the first character after it, so the rest of the text does no harm.
    std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : atof(text.c_str() + at + label.size());
}

// The command (atpg or short_tests) with the options on a copy of the
// network; with `block` at verbosity 2 for the phase times of the results
// block.
command_run_t run_command(network_t* original, const std::string& command,
                          const std::string& options, bool block) {
    // The command works on a duplicate, so the caller's network can serve several runs that all
    // start from the same state. The command receives the address of the pointer and may replace
    // the network, so the one freed at the end is whatever the pointer then holds.
    command_run_t run;
    network_t* network = network_dup(original);
    char* pattern_file = util_tempnam(nullptr, "atpgb");
    // The pattern file comes last, after the options. With block set and options "-r" the line
    // reads "atpg -v 2 -r <pattern file>".
    std::string line = command + " " + (block ? "-v 2 " : "") + options + " " + pattern_file;

    /* the command, its text on quorout kept in memory */
    FILE* saved = quorout;
    char* text = nullptr;
    size_t size = 0;
    // quorout is a global stream, so it is redirected only for the length of this one command and
    // put back before anything else can print to it.
    quorout = open_memstream(&text, &size);
    double start = bench_runs::cpu_seconds();
    int status = com_execute(&network, line.c_str());
    run.seconds = bench_runs::cpu_seconds() - start;
    // Closing the stream flushes it and makes text and size final, so this has to come before the
    // string is built. The buffer belongs to the caller and is released with free.
    fclose(quorout);
    quorout = saved;
    std::string out(text, size);
    free(text);

    /* the results block */
    std::size_t results = out.rfind("faults: ");
    // The search ran from the end, so the last "faults: " in the output is used and earlier text
    // with the same words is passed over.
    if (status == 0 && results != std::string::npos) {
        sscanf(out.c_str() + results, "faults: %d\ttested: %d\tredundant: %d\tuntested: %d",
               &run.faults, &run.tested, &run.redundant, &run.untested);
        run.tests = (int)figure_after(out, "number of tests in test set: ");
        run.vectors = (int)figure_after(out, "number of vectors in test set: ");
        run.depth = (int)figure_after(out, "DFS depth: ");
        run.states = figure_after(out, "states reached in DFS: ");
        // Phase labels are looked up only from the results line onwards, so the same label printed
        // earlier cannot be picked up.
        for (const char* phase : phase_names)
            run.phases[phase] = figure_after(out.substr(results), phase);
        run.ok = true;
    }

    /* the pattern file: first frame of every block */
    std::string patterns = file_text(pattern_file);
    std::size_t at = patterns.find("\n\n"); // the end of the header
    // Blocks are separated by an empty line, and at points to the separator before the current
    // block. The size test ends the loop when the file finishes with a separator, so no empty
    // block is added after the last one.
    while (at != std::string::npos && at + 2 < patterns.size()) {
        // For the last block end is npos; the length then becomes a huge number, which substr cuts
        // to the rest of the text, and the loop stops because at becomes npos.
        std::size_t end = patterns.find("\n\n", at + 2);
        std::istringstream block(patterns.substr(at + 2, end - at - 2));
        std::vector<int> values;
        int value;
        // Reading stops at the first token that is not an integer, so only the leading run of
        // numbers in the block is kept.
        while (block >> value)
            values.push_back(value);
        run.blocks.push_back(values);
        at = end;
    }
    remove(pattern_file);
    FREE(pattern_file);
    network_free(network);
    return run;
}

command_run_t run_atpg(network_t* original, const std::string& options, bool block) {
    return run_command(original, "atpg", options, block);
}

// The run of median time among three.
command_run_t median_of_three(network_t* network, const std::string& command,
                              const std::string& options) {
    // Whole records are sorted, not just their times, so the counts and phase times returned come
    // from the same run as the median. Times of 0.5, 0.3 and 0.9 give the run of 0.5 seconds.
    std::vector<command_run_t> runs;
    for (int i = 0; i < 3; i++)
        runs.push_back(run_command(network, command, options, true));
    std::sort(runs.begin(), runs.end(), [](const command_run_t& a, const command_run_t& b) {
        return a.seconds < b.seconds;
    });
    return runs[1];
}

// How many lines of the network (every node output and fanin, both
// values) the tests detect; `missed` the detectable ones they do not
// (exhaustively, for at most 16 inputs; else -1).
void line_coverage(network_t* network, const std::vector<std::vector<int>>& tests, int* total,
                   int* detected, int* missed) {
    fault_check::simulator_t simulator(network);
    int n_inputs = (int)simulator.inputs.size();
    std::vector<std::vector<fault_check::word_t>> words;
    // The tests are packed 64 to a group: test t sets bit t - first in the word of each input that
    // is 1. With 70 tests the second group starts at 64, and test 69 uses bit 5. A test with fewer
    // values than inputs leaves the remaining inputs at 0.
    for (std::size_t first = 0; first < tests.size(); first += 64) {
        std::vector<fault_check::word_t> w(n_inputs, 0);
        for (std::size_t t = first; t < tests.size() && t < first + 64; t++)
            for (int i = 0; i < n_inputs && i < (int)tests[t].size(); i++)
                if (tests[t][i])
                    w[i] |= (fault_check::word_t)1 << (t - first);
        words.push_back(w);
    }
    *total = *detected = 0;
    *missed = n_inputs <= 16 ? 0 : -1;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        // A primary output only passes on its fanin, so its line is not counted again here.
        if (node->type == NODE_PO)
            continue;
        // Index -1 stands for the node's output and the others for its fanins. A node with two
        // fanins thus adds three lines with two stuck values each, 6 to the total, while a primary
        // input adds 2.
        for (int j = -1; j < node->nin; j++) {
            for (int value = 0; value < 2; value++) {
                // A null fanin tells the simulator that the output of the node is stuck rather
                // than one of its inputs.
                node_t* fanin = j < 0 ? nullptr : node->fanin[j];
                (*total)++;
                bool found = false;
                for (std::size_t b = 0; b < words.size() && !found; b++) {
                    // The last group may be partly filled, and its unused bits simulate the
                    // all-zero vector, which could detect a fault without being a test. The mask
                    // drops them: 70 tests leave 6 in the second group and a mask of 63. A full
                    // group needs its own case because shifting a 64-bit word by 64 is undefined.
                    std::size_t in_block = std::min<std::size_t>(64, tests.size() - 64 * b);
                    fault_check::word_t mask = in_block == 64
                                                   ? ~(fault_check::word_t)0
                                                   : (((fault_check::word_t)1 << in_block) - 1);
                    found = (simulator.detecting(words[b], node, fanin, value) & mask) != 0;
                }
                // Only faults the tests left undetected go through the exhaustive simulation,
                // which costs up to 1024 words of vectors at 16 inputs. With more inputs missed
                // stays at -1 and the search is skipped.
                if (found)
                    (*detected)++;
                else if (*missed >= 0 && simulator.detectable(node, fanin, value))
                    (*missed)++;
            }
        }
    }
}

std::string joined(const std::vector<std::string>& options) {
    std::string line;
    for (const std::string& option : options)
        line += option + " ";
    return line;
}

} // namespace

int run_command_mode(int argc, char** argv) {
    std::vector<std::string> options;
    std::vector<bench_runs::job_t> jobs = bench_runs::jobs_of(argc, argv, options);
    printf("%-12s %5s %5s %6s %6s %6s %5s %5s %5s %7s %7s %8s %7s %7s %7s %7s %7s %s\n", "circuit",
           "in", "out", "nodes", "faults", "tested", "red", "abort", "tests", "cov%", "eff%",
           "time s", "rtg", "clause", "solve", "fsim", "rsim", "lines det/total missed");
    for (const bench_runs::job_t& job : jobs) {
        network_t* network = job.network();
        if (!network)
            continue;
        std::vector<command_run_t> runs;
        // The three runs are sorted by processor time and the middle one supplies every figure of
        // the row, including the patterns used for the line coverage.
        for (int i = 0; i < 3; i++)
            runs.push_back(run_atpg(network, joined(options), true));
        std::sort(runs.begin(), runs.end(), [](const command_run_t& a, const command_run_t& b) {
            return a.seconds < b.seconds;
        });
        // A non-const reference is needed because operator[] on the phase map may insert an entry.
        command_run_t& r = runs[1];
        int total, detected, missed;
        line_coverage(network, r.blocks, &total, &detected, &missed);
        // Coverage leaves redundant faults out of the base, while efficiency counts them as
        // resolved. With 100 faults, 90 tested, 5 redundant and 5 untested, coverage is 94.74 and
        // efficiency 95.00. The conditions avoid a division by zero when no fault remains in the
        // base.
        double coverage =
            r.faults == r.redundant ? 100.0 : 100.0 * r.tested / (r.faults - r.redundant);
        double efficiency = r.faults ? 100.0 * (r.tested + r.redundant) / r.faults : 100.0;
        printf("%-12s %5d %5d %6d %6d %6d %5d %5d %5d %7.2f %7.2f %8.3f %7.2f %7.2f %7.2f %7.2f "
               "%7.2f %d/%d %d\n",
               network_name(network), network_num_pi(network), network_num_po(network),
               network_num_internal(network), r.faults, r.tested, r.redundant, r.untested, r.tests,
               coverage, efficiency, r.seconds, r.phases["RTG time:"],
               r.phases["SAT clause setup time:"], r.phases["SAT solve time:"],
               r.phases["fault simulation time:"], r.phases["reverse fault simulation:"], detected,
               total, missed);
        network_free(network);
    }
    return 0;
}

int run_compare_mode(int argc, char** argv) {
    std::vector<std::string> options;
    std::vector<bench_runs::job_t> jobs = bench_runs::jobs_of(argc, argv, options);
    printf("%-12s %6s %8s %9s %7s %7s %9s %9s %6s %s\n", "circuit", "faults", "detected",
           "redundant", "aborted", "tests", "sat s", "atpg s", "ratio", "verdict");
    int failed = 0;
    for (const bench_runs::job_t& job : jobs) {
        network_t* network = job.network();
        if (!network)
            continue;
        sat_counts_t sat = sat_per_fault_counts(network, 0);
        command_run_t run = run_atpg(network, "-r -f -F", false);
        // All four counts must agree, and the pattern file must hold exactly one block for each
        // fault the SAT mode detected; equal counts alone are not enough.
        bool same = run.ok && run.faults == sat.faults && run.tested == sat.detected &&
                    run.redundant == sat.redundant && run.untested == sat.aborted &&
                    (int)run.blocks.size() == sat.detected;
        // One mismatch makes the result 1 for good, and later circuits still run. A ratio above 1
        // in the row means the command took longer than the SAT mode.
        failed = failed || !same;
        printf("%-12s %6d %8d %9d %7d %7d %9.3f %9.3f %6.2f %s\n", network_name(network),
               sat.faults, sat.detected, sat.redundant, sat.aborted, (int)run.blocks.size(),
               sat.total_time, run.seconds, sat.total_time > 0 ? run.seconds / sat.total_time : 0,
               same ? "same" : "MISMATCH");
        network_free(network);
    }
    return failed;
}

namespace {

// A sequential circuit as BLIF text: counters with enable, shift
// registers and linear feedback shift registers with an input.
std::string sequential_blif(const std::string& family, int n) {
    // The latches all start at 0 and may name signals defined further down, since BLIF does not
    // depend on the order of definitions. An unknown family yields a model without any logic.
    std::string text = ".model " + family + std::to_string(n) + "\n";
    auto q = [](int i) { return "q" + std::to_string(i); };
    if (family == "counter") {
        text += ".inputs en\n.outputs o\n";
        for (int i = 0; i < n; i++)
            text += ".latch n" + std::to_string(i) + " " + q(i) + " 0\n";
        /* carry chain: t_i = en q_0 ... q_(i-1); n_i = q_i XOR t_i */
        text += ".names en t0\n1 1\n";
        // Each stage toggles its bit when the carry t_i is 1 and passes the carry on when the bit
        // is 1 as well. For n = 3 the output is t3 = en q0 q1 q2, so it is 1 only with the enable
        // on and every latch at 1.
        for (int i = 0; i < n; i++) {
            text += ".names t" + std::to_string(i) + " " + q(i) + " n" + std::to_string(i) +
                    "\n10 1\n01 1\n";
            text += ".names t" + std::to_string(i) + " " + q(i) + " t" + std::to_string(i + 1) +
                    "\n11 1\n";
        }
        text += ".names t" + std::to_string(n) + " o\n1 1\n";
    } else if (family == "shift") {
        text += ".inputs d\n.outputs o\n";
        // The first latch takes the input d and each other one its predecessor, so for n = 3 a
        // value moves from d through q0 and q1 to q2, which drives the output.
        for (int i = 0; i < n; i++)
            text += ".latch " + (i == 0 ? std::string("d") : q(i - 1)) + " " + q(i) + " 0\n";
        text += ".names " + q(n - 1) + " o\n1 1\n";
    } else if (family == "lfsr") {
        text += ".inputs d\n.outputs o\n";
        text += ".latch f " + q(0) + " 0\n";
        for (int i = 1; i < n; i++)
            text += ".latch " + q(i - 1) + " " + q(i) + " 0\n";
        /* feedback: d XOR the last two latches */
        text += ".names d " + q(n - 1) + " " + q(n - 2) + " f\n100 1\n010 1\n001 1\n111 1\n";
        text += ".names " + q(n - 1) + " o\n1 1\n";
    }
    return text + ".end\n";
}

network_t* read_blif_text(const std::string& text) {
    char name[] = "/tmp/atpg_seq_XXXXXX";
    // mkstemp fills in the X characters, so name must be a writable array and not a pointer to a
    // literal.
    int fd = mkstemp(name);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "w");
    fputs(text.c_str(), file);
    // Closing writes the buffered text out, so it must happen before the reader opens the file by
    // name. The file can be removed once the network has been read.
    fclose(file);
    network_t* network = io_read_blif_file(name);
    unlink(name);
    return network;
}

} // namespace

int run_seq_mode(int argc, char** argv) {
    std::vector<std::string> options;
    // All arguments go to the command unchanged, because the circuits of this mode are fixed and
    // none is taken from the command line.
    for (int i = 0; i < argc; i++)
        options.push_back(argv[i]);
    std::vector<std::pair<std::string, int>> circuits;
    for (int n = 3; n <= 10; n++)
        circuits.push_back({"counter", n});
    for (int n : {8, 12, 16, 20, 24})
        circuits.push_back({"shift", n});
    for (int n : {8, 12, 16})
        circuits.push_back({"lfsr", n});
    printf("%-10s %6s %6s %4s %6s %5s %8s %5s %5s %7s %7s %7s %7s %7s %7s %7s\n", "circuit",
           "faults", "tested", "red", "untest", "depth", "states", "tests", "vects", "stg", "just",
           "rprop", "ffprop", "pmt", "total", "med s");
    for (const auto& circuit : circuits) {
        network_t* network = read_blif_text(sequential_blif(circuit.first, circuit.second));
        if (!network)
            continue;
        // The column before the median time adds up the ten phases of phase_names, including those
        // without a column of their own, such as the SAT and fault simulation times. It is made of
        // the times the command reports, while the last column is measured around the whole
        // command.
        command_run_t r = median_of_three(network, "atpg", joined(options));
        printf("%-10s %6d %6d %4d %6d %5d %8.0f %5d %5d %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f "
               "%7.3f\n",
               (circuit.first + std::to_string(circuit.second)).c_str(), r.faults, r.tested,
               r.redundant, r.untested, r.depth, r.states, r.tests, r.vectors,
               r.phases["STG traversal time:"], r.phases["justification time:"],
               r.phases["random propagation time:"], r.phases["fault-free propagation time:"],
               r.phases["product machine verification:"],
               r.phases["STG traversal time:"] + r.phases["RTG time:"] +
                   r.phases["SAT clause setup time:"] + r.phases["SAT solve time:"] +
                   r.phases["justification time:"] + r.phases["random propagation time:"] +
                   r.phases["fault-free propagation time:"] + r.phases["fault simulation time:"] +
                   r.phases["product machine verification:"] +
                   r.phases["reverse fault simulation:"],
               r.seconds);
        network_free(network);
    }
    return 0;
}

int run_short_mode(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::vector<std::pair<std::string, int>> circuits;
    for (int n = 3; n <= 8; n++)
        circuits.push_back({"counter", n});
    for (int n : {8, 12, 16})
        circuits.push_back({"shift", n});
    for (int n : {8, 12, 16})
        circuits.push_back({"lfsr", n});
    // Each flow adds one group of columns to the row, and the header and the rows walk the same
    // array, so a new flow needs no change to the printing.
    const struct {
        const char* title;
        const char* command;
        const char* options;
    } flows[] = {{"atpg", "atpg", ""}, {"short", "short_tests", ""}, {"short -i", "short_tests", "-i"}};
    printf("%-10s %6s", "circuit", "faults");
    for (const auto& flow : flows)
        printf(" | %-8s %5s %6s %6s %6s %8s", flow.title, "tests", "vects", "tested", "untest",
               "med s");
    printf("\n");
    for (const auto& circuit : circuits) {
        network_t* network = read_blif_text(sequential_blif(circuit.first, circuit.second));
        if (!network)
            continue;
        printf("%-10s", (circuit.first + std::to_string(circuit.second)).c_str());
        bool first = true;
        for (const auto& flow : flows) {
            command_run_t r = median_of_three(network, flow.command, flow.options);
            // The fault count is printed once per row and comes from the first flow, atpg.
            if (first)
                printf(" %6d", r.faults);
            first = false;
            printf(" | %-8s %5d %6d %6d %6d %8.3f", "", r.tests, r.vectors, r.tested, r.untested,
                   r.seconds);
        }
        printf("\n");
        // Each finished row is pushed out at once, so progress shows even when the output goes to
        // a file or a pipe.
        fflush(stdout);
        network_free(network);
    }
    return 0;
}
