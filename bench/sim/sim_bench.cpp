// Random-vector comparison with sim_verify, 32 patterns per word, one line
// per pair, each in a child process:
// - 64-bit ripple-carry and carry-lookahead adders and 16x16 array and
//   carry-save multipliers, each against itself written as BLIF and read
//   back, and each adder (multiplier) against the other one;
// - each network against its technology-mapped version, once the mapper is
//   there.
// Each line gives the verdict, the elapsed and processor time, patterns per
// second and the peak resident memory.
//
//   sim_bench [patterns]   (default 100000)
//
// Target: 10^5 patterns on the 16x16 multiplier in under 2 seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "../arith_networks.h"
#include "../child_measure.h"
#include "../network/bench_measure.h"
#include "espresso/espresso.h"
#include "io/io.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "sparse/sparse.h"
#include "sim/sim.h"
#include "util/util.h"

namespace {

using namespace arith_networks;

// The network written as BLIF and read back; null when that fails.
network_t* written_and_read(network_t* network) {
    char* name = util_tempnam(nullptr, "simb");
    FILE* file = fopen(name, "w");
    network_t* read = nullptr;
    if (file) {
        write_blif(file, network, 0, 0);
        fclose(file);
        read = io_read_blif_file(name);
    }
    remove(name);
    FREE(name);
    return read;
}

// The network mapped onto a gate library: not available until the
// technology mapper is built (null until then).
network_t* mapped_version(network_t*) { return nullptr; }

struct workload_t {
    const char* name;
    network_t* (*build)(int);
    int n;
};

const workload_t workloads[] = {
    {"ripple adder 64", ripple_adder, 64},
    {"lookahead adder 64", lookahead_adder, 64},
    {"array multiplier 16x16", array_multiplier, 16},
    {"carry-save multiplier 16x16", carry_save_multiplier, 16},
};

// The second network of a pair, built from the first.
enum partner_t { READ_BACK, OTHER_STRUCTURE, MAPPED };

network_t* partner_of(const workload_t& w, network_t* network, partner_t partner) {
    switch (partner) {
    case READ_BACK:
        return written_and_read(network);
    case OTHER_STRUCTURE: {
        /* the adder (multiplier) of the other kind: the next or previous row */
        int at = (int)(&w - workloads);
        const workload_t& other = workloads[at ^ 1];
        return other.build(other.n);
    }
    case MAPPED:
        return mapped_version(network);
    }
    return nullptr;
}

void measure(const workload_t& w, partner_t partner, int patterns) {
    static const char* const partner_text[] = {"read back", "other structure", "mapped"};
    double figures[6] = {0, 0, 0, 0, 0, 0};
    bool done = in_child(
        [&](int out) {
            quorout = fopen("/dev/null", "w");
            network_t* network = w.build(w.n);
            network_t* other = partner_of(w, network, partner);
            double result[6] = {-1, 0, 0, 0, (double)network_num_internal(network), 0};
            if (other) {
                auto start = std::chrono::steady_clock::now();
                double cpu_start = cpu_seconds();
                result[0] = sim_verify(network, other, patterns);
                result[1] = seconds_since(start);
                result[2] = cpu_seconds() - cpu_start;
                result[3] = peak_rss_mib();
                result[5] = (double)network_num_internal(other);
            }
            if (write(out, result, sizeof result) != (ssize_t)sizeof result)
                _exit(1);
        },
        figures, 6);
    printf("%-28s %-16s", w.name, partner_text[partner]);
    if (!done)
        printf(" failed to report\n");
    else if (figures[0] < 0)
        printf(" not available yet\n");
    else
        printf(
            " %-6s nodes %5.0f/%5.0f  %7.3f s (cpu %7.3f s)  %10.0f patterns/s  peak %6.1f MiB\n",
            figures[0] == 0 ? "equal" : "DIFFER", figures[4], figures[5], figures[1], figures[2],
            (double)(patterns / 32 * 32) / (figures[1] > 0 ? figures[1] : 1e-9), figures[3]);
    fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    int patterns = argc > 1 ? atoi(argv[1]) : 100000;
    define_cube_size(64);
    init_quor(0);
    printf("sim_verify with %d patterns (%d words)\n", patterns / 32 * 32, patterns / 32);
    for (partner_t partner : {READ_BACK, OTHER_STRUCTURE, MAPPED})
        for (const workload_t& w : workloads)
            measure(w, partner, patterns);
    end_quor();
    sf_cleanup();
    sm_cleanup();
    undefine_cube_size();
    return 0;
}
