// Benchmark of the .ll_net route: rings of n places and n transitions
// (n = 10^5 and 10^6) with explicit ids, written once in name order (as a
// tool writes its nets) and once shuffled, so that the reader resolves ids
// and sorts, and the sorted nodes lie scattered in memory. Converted in
// numbers mode; the output is compared with the text the ring must give.
// Prints time and peak memory per size (the best time of five runs) and the
// growth of the time from one size to the next.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/llnet/bench_run.h"

namespace {

// 0..n-1, in order or in a fixed scrambled order.
std::vector<long> node_order(long n, bool shuffle) {
    std::vector<long> order(n);
    for (long i = 0; i < n; ++i)
        order[i] = i;
    unsigned long long state = 88172645463325252ull;
    for (long i = n - 1; shuffle && i > 0; --i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::swap(order[i], order[state % (i + 1)]);
    }
    return order;
}

// Place p<i> (id i+1) is consumed by t<i> (id i+1), which produces
// p<(i+1) mod n>; p0 holds the token.
void write_ring(const std::string& path, long n, bool shuffle) {
    const std::vector<long> order = node_order(n, shuffle);
    std::ofstream out(path, std::ios::binary);
    out << "PEP\nPTNet\nFORMAT_N\nPL\n";
    for (long i : order)
        out << i + 1 << "\"p" << i << "\"0@0" << (i == 0 ? "M1" : "") << "\n";
    out << "TR\n";
    for (long i : order)
        out << i + 1 << "\"t" << i << "\"0@0\n";
    out << "TP\n";
    for (long i : order)
        out << i + 1 << "<" << (i + 1) % n + 1 << "\n";
    out << "PT\n";
    for (long i : order)
        out << i + 1 << ">" << i + 1 << "\n";
}

// Names p<i> sort by i, so place and transition i are number i + 1.
std::string expected_lola(long n) {
    std::string text = "PLACE SAFE:";
    for (long i = 1; i <= n; ++i)
        text += (i > 1 ? ", " : " ") + std::to_string(i);
    text += ";\n\nMARKING 1 : 1;\n";
    for (long i = 1; i <= n; ++i)
        text += "\nTRANSITION " + std::to_string(i) + "\nCONSUME " + std::to_string(i) +
                " : 1;\nPRODUCE " + std::to_string(i % n + 1) + " : 1;\n";
    return text;
}

} // namespace

int main() {
    bench::ScratchDir dir;
    for (bool shuffle : {false, true}) {
        double previous_seconds = 0;
        for (long n : {100000L, 1000000L}) {
            std::string tag = std::to_string(n) + (shuffle ? "_shuffled" : "");
            std::string input = dir.file("ring" + tag + ".ll_net");
            std::string output = dir.file("ring" + tag + ".lola");
            std::string messages = dir.file("messages" + tag);
            write_ring(input, n, shuffle);
            bench::RunResult run = bench::run_best_of(5, {input, output}, messages);
            bool output_ok =
                bench::read_file(output) == expected_lola(n) && bench::read_file(messages).empty();
            bench::report(("ll_net ring " + tag).c_str(), 2 * n, 2 * n, run, output_ok);
            std::string yardstick_output = dir.file("ring" + tag + ".yardstick.lola");
            bench::ratio_to_yardstick(("ll_net ring " + tag).c_str(), {input, output}, YARDSTICK,
                                      {input, yardstick_output}, messages);
            if (bench::read_file(yardstick_output) != expected_lola(n))
                std::printf("YARDSTICK OUTPUT WRONG\n");
            if (previous_seconds > 0)
                std::printf("time ratio for ten times the nodes: %.2f (target: at most 13)\n",
                            run.seconds / previous_seconds);
            previous_seconds = run.seconds;
        }
    }
    bench::zero_byte_comments(
        dir, "ll_net", std::string("%\0\n", 3),
        "PEP\nPTNet\nFORMAT_N\nPL\n\"p\"0@0M1\nTR\n\"t\"0@0\nTP\n1<1\nPT\n1>1\n");
    return 0;
}
