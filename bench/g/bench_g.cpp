// Benchmark of the .g route: STGs of m signals whose 2m transitions
// s0+ .. s<m-1>+ s0- .. s<m-1>- form one cycle. Every tenth step runs
// through an explicit place q<i>, the others through implicit places; one
// implicit place is marked. Converted in numbers mode; the output is
// compared with the text computed here from the node order. Prints the best
// time of five runs and the peak memory per size.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/llnet/bench_run.h"

namespace {

// Shortlex: shorter names first, equal lengths by unsigned bytes.
bool names_less(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

struct Stg {
    std::vector<std::string> transitions; // the cycle in order
    std::vector<std::string> places;      // place i lies between transition i and i + 1
    std::string text;                     // the .g file
};

Stg make_stg(long signals) {
    Stg stg;
    for (const char* sign : {"+", "-"})
        for (long i = 0; i < signals; ++i)
            stg.transitions.push_back("s" + std::to_string(i) + sign);
    const long n = static_cast<long>(stg.transitions.size());

    std::string& text = stg.text;
    text = ".model cycle\n.outputs";
    for (long i = 0; i < signals; ++i)
        text += " s" + std::to_string(i);
    text += "\n.graph\n";
    for (long i = 0; i < n; ++i) {
        const std::string& from = stg.transitions[i];
        const std::string& to = stg.transitions[(i + 1) % n];
        if (i % 10 == 0) {
            std::string place = "q" + std::to_string(i);
            stg.places.push_back(place);
            text += from + " " + place + "\n" + place + " " + to + "\n";
        } else {
            stg.places.push_back("<" + from + "," + to + ">");
            text += from + " " + to + "\n";
        }
    }
    text += ".marking { " + stg.places[n - 1] + " }\n.end\n";
    return stg;
}

// The numbers of `names` after sorting them by name, from 1.
std::map<std::string, long> numbers_of(std::vector<std::string> names) {
    std::sort(names.begin(), names.end(), names_less);
    std::map<std::string, long> numbers;
    for (std::size_t i = 0; i < names.size(); ++i)
        numbers[names[i]] = static_cast<long>(i) + 1;
    return numbers;
}

std::string expected_lola(const Stg& stg) {
    const long n = static_cast<long>(stg.transitions.size());
    std::map<std::string, long> place_number = numbers_of(stg.places);
    std::map<std::string, long> transition_number = numbers_of(stg.transitions);

    /* transition number -> (consumed place, produced place) */
    std::vector<std::pair<long, long>> arcs(n + 1);
    for (long i = 0; i < n; ++i) {
        arcs[transition_number[stg.transitions[i]]].second = place_number[stg.places[i]];
        arcs[transition_number[stg.transitions[(i + 1) % n]]].first = place_number[stg.places[i]];
    }
    std::string text = "PLACE SAFE:";
    for (long i = 1; i <= n; ++i)
        text += (i > 1 ? ", " : " ") + std::to_string(i);
    text += ";\n\nMARKING " + std::to_string(place_number[stg.places[n - 1]]) + " : 1;\n";
    for (long t = 1; t <= n; ++t)
        text += "\nTRANSITION " + std::to_string(t) + "\nCONSUME " + std::to_string(arcs[t].first) +
                " : 1;\nPRODUCE " + std::to_string(arcs[t].second) + " : 1;\n";
    return text;
}

} // namespace

int main() {
    bench::ScratchDir dir;
    double previous_seconds = 0;
    for (long transitions : {100000L, 1000000L}) {
        Stg stg = make_stg(transitions / 2);
        std::string tag = std::to_string(transitions);
        std::string input = dir.file("cycle" + tag + ".g");
        std::string output = dir.file("cycle" + tag + ".lola");
        std::string messages = dir.file("messages" + tag);
        std::ofstream(input, std::ios::binary) << stg.text;
        bench::RunResult run = bench::run_best_of(5, {input, output}, messages);
        bool output_ok =
            bench::read_file(output) == expected_lola(stg) && bench::read_file(messages).empty();
        bench::report(("g cycle transitions=" + tag).c_str(), 2 * transitions, 2 * transitions, run,
                      output_ok);
        std::string yardstick_output = dir.file("cycle" + tag + ".yardstick.lola");
        bench::ratio_to_yardstick(("g cycle " + tag).c_str(), {input, output}, YARDSTICK,
                                  {input, yardstick_output}, messages);
        if (bench::read_file(yardstick_output) != expected_lola(stg))
            std::printf("YARDSTICK OUTPUT WRONG\n");
        if (previous_seconds > 0)
            std::printf("time ratio for ten times the nodes: %.2f\n",
                        run.seconds / previous_seconds);
        previous_seconds = run.seconds;
    }
    bench::zero_byte_comments(dir, "g", std::string("#\0\n", 3),
                              ".outputs a\n.graph\na+ a-\na- a+\n.marking { <a-,a+> }\n.end\n");
    return 0;
}
