// State extraction (stg_extract) on generated machines of 8 to 16 latches,
// one line per machine and mode, each measured in a child process:
// - counters with enable (2^n states, 2^(n+1) transitions);
// - shift registers fed by one input (2^n states, 2^(n+1) transitions);
// - free-running maximal LFSRs (2^n - 1 states from the initial state).
// Each line gives the states, the transitions, the time of the extraction
// from the initial state and of the all-states mode (stg_extract -a -e),
// and the peak memory of the child.
//
//   stg_bench [machine n]   (one machine only: counter, shift or lfsr)
//
// Targets: the 16-bit counter with enable (65,536 states, 131,072
// transitions) extracts in under 2 s, and the 16-latch time is at most 2.5
// times the 15-latch time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "../child_measure.h"
#include "espresso/espresso.h"
#include "io/io.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"

namespace {

std::string latch_lines(int n, const std::string& initial) {
    std::string text;
    for (int i = 0; i < n; i++)
        text += ".latch n" + std::to_string(i) + " q" + std::to_string(i) + " " + initial[i] + "\n";
    return text;
}

// A ripple-carry counter: c_0 = en, n_i = q_i xor c_i, c_{i+1} = q_i c_i;
// o = c_n.
std::string counter_with_enable(int n) {
    std::string text = ".model counter\n.inputs en\n.outputs o\n" +
                       latch_lines(n, std::string(n, '0')) + ".names en c0\n1 1\n";
    for (int i = 0; i < n; i++) {
        std::string q = "q" + std::to_string(i), c = "c" + std::to_string(i);
        text += ".names " + q + " " + c + " n" + std::to_string(i) + "\n01 1\n10 1\n";
        text += ".names " + q + " " + c + " c" + std::to_string(i + 1) + "\n11 1\n";
    }
    return text + ".names c" + std::to_string(n) + " o\n1 1\n.end\n";
}

// q_0 <- d, q_i <- q_{i-1}; o = q_{n-1}.
std::string shift_register(int n) {
    std::string text =
        ".model shift\n.inputs d\n.outputs o\n" + latch_lines(n, std::string(n, '0'));
    text += ".names d n0\n1 1\n";
    for (int i = 1; i < n; i++)
        text += ".names q" + std::to_string(i - 1) + " n" + std::to_string(i) + "\n1 1\n";
    return text + ".names q" + std::to_string(n - 1) + " o\n1 1\n.end\n";
}

// A Fibonacci LFSR with two or four taps of a maximal polynomial, started
// at 0...01; o = q_{n-1}.
std::string lfsr(int n) {
    static const std::vector<std::vector<int>> taps = {
        {8, 6, 5, 4},    {9, 5},          {10, 7},  {11, 9},        {12, 11, 10, 4},
        {13, 12, 11, 8}, {14, 13, 12, 2}, {15, 14}, {16, 15, 13, 4}};
    const std::vector<int>& t = taps[n - 8];
    std::string initial(n, '0');
    initial[0] = '1';
    std::string text = ".model lfsr\n.outputs o\n" + latch_lines(n, initial);
    /* n0 = xor of the tapped bits, as the sum of their odd-weight patterns */
    text += ".names";
    for (int tap : t)
        text += " q" + std::to_string(tap - 1);
    text += " n0\n";
    for (int pattern = 0; pattern < (1 << t.size()); pattern++) {
        if (__builtin_popcount(pattern) % 2 == 0)
            continue;
        for (std::size_t b = 0; b < t.size(); b++)
            text += (pattern >> b) & 1 ? '1' : '0';
        text += " 1\n";
    }
    for (int i = 1; i < n; i++)
        text += ".names q" + std::to_string(i - 1) + " n" + std::to_string(i) + "\n1 1\n";
    return text + ".names q" + std::to_string(n - 1) + " o\n1 1\n.end\n";
}

network_t* read_text(const std::string& text) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    network_t* network = nullptr;
    read_blif(file, &network);
    fclose(file);
    return network;
}

// figures: states, transitions, seconds, peak resident kilobytes.
void measure(const std::string& text, int all_states, double* figures) {
    network_t* network = read_text(text);
    auto start = std::chrono::steady_clock::now();
    stg_t* stg = network ? stg_extract(network, all_states) : nullptr;
    figures[2] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures[0] = stg ? (double)(intptr_t)g_get_g_slot_static(stg, STG_NUM_STATES) : -1;
    figures[1] = stg ? (double)(intptr_t)g_get_g_slot_static(stg, STG_NUM_TRANSITIONS) : -1;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    figures[3] = (double)usage.ru_maxrss;
    network_free(network);
}

} // namespace

int main(int argc, char** argv) {
    define_cube_size(64);
    init_quor(0);
    const struct {
        const char* name;
        std::string (*make)(int);
    } kinds[] = {{"counter", counter_with_enable}, {"shift", shift_register}, {"lfsr", lfsr}};
    printf("%-8s %3s %-10s %8s %8s %9s %10s\n", "machine", "n", "mode", "states", "edges",
           "seconds", "peak_kB");
    const std::string only = argc == 3 ? argv[1] : "";
    const int only_n = argc == 3 ? atoi(argv[2]) : 0;
    for (const auto& kind : kinds)
        for (int n = 8; n <= 16; n++)
            for (int all_states : {0, 1}) {
                if (!only.empty() && (only != kind.name || only_n != n))
                    continue;
                std::string text = kind.make(n);
                double figures[4] = {0, 0, 0, 0};
                bool done = within_limit([&](double* out) { measure(text, all_states, out); },
                                         figures, 4, 120.0);
                printf("%-8s %3d %-10s ", kind.name, n, all_states ? "all (-a)" : "initial");
                if (done)
                    printf("%8.0f %8.0f %9.3f %10.0f\n", figures[0], figures[1], figures[2],
                           figures[3]);
                else
                    printf("time limit\n");
                fflush(stdout);
            }
    end_quor();
    return 0;
}
