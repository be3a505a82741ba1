// The speed package's own arrival times (speed_delay_trace) and the level
// listing (speed_print_level without printing) on generated networks of
// 10^5 and 10^6 nodes (two to four fanins per node, small covers). Each
// size runs in a process of its own; prints the best of three times of each
// and, at 10^6 nodes, the time and the growth from 10^5 against the targets.
//   speed_trace_bench [nodes ...]   (default: 100000 1000000)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../child_measure.h"
#include "command/command.h"
#include "delay/delay.h"
#include "network/network.h"
#include "network/network_test_support.h"
#include "quor.h"
#include "speed/speed.h"

namespace {

// Seconds 10^6 nodes may take to trace, and the largest growth from 10^5 to
// 10^6 nodes of the trace and of the levels.
constexpr double trace_target = 2.0;
constexpr double trace_growth_target = 12.0;
constexpr double level_growth_target = 14.0;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct figures_t {
    double build;
    double trace;
    double levels;
    double highest_level;
};
constexpr int figure_count = sizeof(figures_t) / sizeof(double);

template <typename Run> double best_of_three(Run run) {
    double best = 1e30;
    for (int i = 0; i < 3; i++) {
        auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, seconds_since(start));
    }
    return best;
}

void measure(int nodes, int out) {
    quorout = stdout;
    quorerr = stderr;
    init_command(0);
    init_delay();
    figures_t figures;
    auto start = std::chrono::steady_clock::now();
    network_t* network = network_test::generated_network(nodes);
    /* random covers may not depend on every fanin: each node is reduced to
       the fanins it uses, as the speed-up engines expect */
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) if (node->type == NODE_INTERNAL) node_minimum_base(node);
    figures.build = seconds_since(start);

    speed_options_t options{};
    speed_set_default_options(&options);
    speed_set_delay_data(&options, 0);
    figures.trace = best_of_three([&] {
        if (!speed_delay_trace(network, &options)) {
            fprintf(stderr, "speed_delay_trace failed\n");
            _exit(1);
        }
    });
    int highest = 0;
    figures.levels =
        best_of_three([&] { highest = speed_print_level(network, nullptr, 0.5, 0, 0); });
    figures.highest_level = highest;
    network_free(network);
    if (write(out, &figures, sizeof figures) != (ssize_t)sizeof figures)
        _exit(1);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; i++)
        sizes.push_back(atoi(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000};

    figures_t yardstick{};
    for (int nodes : sizes) {
        figures_t figures;
        if (!in_child([nodes](int out) { measure(nodes, out); }, (double*)&figures, figure_count)) {
            printf("%8d nodes  failed\n", nodes);
            return 1;
        }
        printf("%8d nodes  build %7.3f s  trace %7.3f s  levels %7.3f s  (%d levels)\n", nodes,
               figures.build, figures.trace, figures.levels, (int)figures.highest_level);
        if (nodes == 100000)
            yardstick = figures;
        if (nodes != 1000000)
            continue;
        printf("%8d nodes  trace %.3f s (target %.1f s)", nodes, figures.trace, trace_target);
        if (yardstick.trace > 0.0)
            printf("  trace %.1fx (target %.0fx)  levels %.1fx (target %.0fx)",
                   figures.trace / yardstick.trace, trace_growth_target,
                   figures.levels / yardstick.levels, level_growth_target);
        printf("\n");
    }
    return 0;
}
