// The single cube restriction and the signal transition graph built back
// from it, on generated KISS2 tables, each run in a child process of its own:
// the processor time of astg_stg_scr and stg_to_astg, of the restriction,
// copy and release of the graph alone, and the peak memory.
//
//   scr_bench [-r] [ring|random]... [states]...
//
// -r times astg_stg_scr alone.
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
#include <cstdlib>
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

// The processor seconds of the restriction alone and of the copy of the
// read graph and its release (the interpreter keeps a copy of the network
// for every command that changes it, and astg_stg_scr releases the graph it
// replaces), then of each command after read_kiss, the peak MiB and the
// status of the last command.
void measure(const std::string& name, const std::string& text, bool restriction_only) {
    std::vector<std::string> timed = {"astg_stg_scr", "stg_to_astg"};
    if (restriction_only)
        timed.pop_back();
    std::string file = timed_commands::temp_file_of(text, "scr_bench");
    const int parts = 3;
    std::vector<double> figures = timed_commands::run(
        "read_kiss " + file, {}, timed, true, parts,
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
    unlink(file.c_str());
    printf("%-14s  bwd_stg_scr %6.3f s  stg_dup %6.3f s  stg_free %6.3f s", name.c_str(),
           figures[0], figures[1], figures[2]);
    for (size_t i = 0; i < timed.size(); i++)
        printf("  %s %6.3f s", timed[i].c_str(), figures[i + parts]);
    printf("  peak %6.1f MiB  status %g\n", figures[timed.size() + parts],
           figures[timed.size() + parts + 1]);
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    /* the families and sizes asked for, all by default */
    std::vector<std::string> families;
    std::vector<int> sizes;
    bool restriction_only = false;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "-r")
            restriction_only = true;
        else if (arg == "ring" || arg == "random")
            families.push_back(arg);
        else if (atoi(argv[i]) > 0)
            sizes.push_back(atoi(argv[i]));
        else {
            fprintf(stderr, "usage: scr_bench [-r] [ring|random]... [states]...\n");
            return 2;
        }
    }
    if (families.empty())
        families = {"ring", "random"};
    if (sizes.empty())
        sizes = {1000, 10000, 100000};

    define_cube_size(64);
    init_quor(0);
    for (int n : sizes)
        for (const std::string& family : families)
            measure(family + " " + std::to_string(n), family == "ring" ? ring(n) : random_machine(n),
                    restriction_only);
    end_quor();
    return 0;
}
