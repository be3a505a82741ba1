// The red_removal command on generated circuits, in full and in quick
// mode: passes, removed nodes, literals before and after, setups and the
// median time of three runs; every result verified against the original.
#include "redund_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "../network_checks.h"
#include "atpg_circuits.h"
#include "bench_runs.h"
#include "command/command.h"
#include "io/io.h"
#include "quor.h"

namespace {

// nodes and literals describe the network left after the command, not what was removed; the row
// prints the original figures beside them. equal holds the verdict of the verify command.
struct redund_result_t {
    int passes = 0, setups = 0, nodes = 0, literals = 0;
    double seconds = 0;
    bool equal = false;
};

int literals_of(network_t* network) { return (int)sop_literals(network); }

// The command text on quorout, kept in memory.
std::string run_captured(network_t** network, const std::string& line, int* status) {
    // The global quorout is swapped for a memory stream and restored after the command. The stream
    // is closed before text is read, because only then are the buffer and its size final.
    FILE* saved = quorout;
    char* text = nullptr;
    size_t size = 0;
    quorout = open_memstream(&text, &size);
    *status = com_execute(network, line.c_str());
    fclose(quorout);
    quorout = saved;
    std::string out(text, size);
    free(text);
    return out;
}

redund_result_t run_redund(network_t* original, const std::string& original_file,
                           const std::string& options) {
    redund_result_t result;
    // Each run starts from a fresh duplicate, since red_removal changes the network it is given
    // and the original is needed for the next run.
    network_t* network = network_dup(original);
    int status = 0;
    double start = bench_runs::cpu_seconds();
    std::string out = run_captured(&network, "red_removal -v 1 " + options, &status);
    result.seconds = bench_runs::cpu_seconds() - start;
    // Each "total faults" line counts as one pass; the search resumes one character after the last
    // match, so no line is counted twice.
    for (std::size_t at = out.find("total faults\n"); at != std::string::npos;
         at = out.find("total faults\n", at + 1))
        result.passes++;
    std::size_t setups = out.find("number of setups: ");
    // 18 is the length of "number of setups: ", so atoi starts right at the number. Without that
    // text setups stays 0.
    if (setups != std::string::npos)
        result.setups = atoi(out.c_str() + setups + 18);
    result.nodes = network_num_internal(network);
    result.literals = literals_of(network);
    // The check runs after the time was taken, so it does not add to the seconds. It compares the
    // reduced network with the file of the original, and both a zero status and the success
    // message are required.
    std::string check = run_captured(&network, "verify -m bdd -v " + original_file, &status);
    result.equal = status == 0 && check.find("Networks compared equal.\n") != std::string::npos;
    network_free(network);
    return result;
}

redund_result_t median_of_three(network_t* original, const std::string& file,
                                const std::string& options) {
    std::vector<redund_result_t> runs;
    for (int i = 0; i < 3; i++)
        runs.push_back(run_redund(original, file, options));
    std::sort(runs.begin(), runs.end(), [](const redund_result_t& a, const redund_result_t& b) {
        return a.seconds < b.seconds;
    });
    return runs[1];
}

} // namespace

int run_redund_mode(int argc, char** argv) {
    std::string options;
    // Every option is followed by a space, so "-q" can be appended below without running into the
    // last one.
    for (int i = 0; i < argc; i++)
        options += std::string(argv[i]) + " ";
    std::vector<network_t*> circuits;
    for (int k : {10, 100, 300})
        circuits.push_back(atpg_circuits::consensus_copies(k));
    for (int n : {8, 16, 32, 64})
        circuits.push_back(atpg_circuits::ripple_adder(n));
    for (int n : {4, 6, 8})
        circuits.push_back(atpg_circuits::array_multiplier(n));
    /* the largest last: it takes minutes */
    circuits.push_back(atpg_circuits::consensus_copies(1000));
    printf("%-10s %6s %6s | %6s %6s %6s %6s %8s | %6s %6s %6s %8s %s\n", "circuit", "nodes", "lits",
           "passes", "nodes", "lits", "setups", "full s", "passes", "nodes", "lits", "quick s",
           "verify");
    int failed = 0;
    for (network_t* network : circuits) {
        char name[] = "/tmp/atpg_redund_XXXXXX";
        int fd = mkstemp(name);
        FILE* file = fdopen(fd, "w");
        // The unchanged circuit is written once, and the six runs of its row verify against this
        // file; it may be removed only after both medians are done.
        write_blif(file, network, 0, 0);
        fclose(file);
        redund_result_t full = median_of_three(network, name, options);
        redund_result_t quick = median_of_three(network, name, options + "-q");
        unlink(name);
        // Only the median run of each mode is consulted for the verdict. A mismatch sets the
        // return value to 1 but does not stop the remaining circuits.
        bool equal = full.equal && quick.equal;
        failed = failed || !equal;
        printf("%-10s %6d %6d | %6d %6d %6d %6d %8.3f | %6d %6d %6d %8.3f %s\n",
               network_name(network), network_num_internal(network), literals_of(network),
               full.passes, full.nodes, full.literals, full.setups, full.seconds, quick.passes,
               quick.nodes, quick.literals, quick.seconds, equal ? "equal" : "MISMATCH");
        // The row is flushed before the next circuit starts, so it is visible while a long one is
        // running.
        fflush(stdout);
        network_free(network);
    }
    return failed;
}
