// delay_trace under the unit and the unit-fanout models on generated
// networks (two to four fanins per node, logic cones of random depth) of
// 10^4, 10^5 and 10^6 nodes. Each size runs in a process of its own; prints
// the build time, the best of three trace times per model, the process's
// peak memory, and the growth from 10^5 to 10^6 nodes against its target.
//   delay_bench [nodes ...]   (default: 10000 100000 1000000)
#include <sys/resource.h>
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

namespace {

constexpr int model_count = 2;
const delay_model_t models[model_count] = {DELAY_MODEL_UNIT, DELAY_MODEL_UNIT_FANOUT};
const char* const model_names[model_count] = {"unit", "unit-fanout"};

// Seconds 10^6 nodes may take under either model, and the largest growth
// from 10^5 to 10^6 nodes.
constexpr double time_target = 3.0;
constexpr double growth_target = 12.0;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peak_mib() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Figures of one size, written as doubles: build time, trace time per
// model, peak memory.
struct figures_t {
    double build;
    double trace[model_count];
    double peak;
};
constexpr int figure_count = sizeof(figures_t) / sizeof(double);

// Builds and traces one network; writes the figures to `out`.
void measure(int nodes, int out) {
    quorout = stdout;
    quorerr = stderr;
    init_command(0);
    init_delay();
    figures_t figures;
    auto start = std::chrono::steady_clock::now();
    network_t* network = network_test::generated_network(nodes);
    figures.build = seconds_since(start);
    for (int m = 0; m < model_count; m++) {
        figures.trace[m] = 1e30;
        for (int run = 0; run < 3; run++) {
            start = std::chrono::steady_clock::now();
            if (!delay_trace(network, models[m])) {
                fprintf(stderr, "delay_trace failed under the %s model\n", model_names[m]);
                _exit(1);
            }
            figures.trace[m] = std::min(figures.trace[m], seconds_since(start));
        }
    }
    figures.peak = peak_mib();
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
        sizes = {10000, 100000, 1000000};

    double yardstick[model_count] = {0.0, 0.0};
    for (int nodes : sizes) {
        figures_t figures;
        if (!in_child([nodes](int out) { measure(nodes, out); }, (double*)&figures, figure_count)) {
            printf("%8d nodes  failed\n", nodes);
            return 1;
        }
        printf("%8d nodes  build %7.3f s", nodes, figures.build);
        for (int m = 0; m < model_count; m++)
            printf("  %s %7.3f s", model_names[m], figures.trace[m]);
        printf("  peak %7.1f MiB\n", figures.peak);

        /* the targets at 10^6 nodes, against 10^5 */
        for (int m = 0; m < model_count; m++) {
            if (nodes == 100000)
                yardstick[m] = figures.trace[m];
            if (nodes != 1000000)
                continue;
            printf("%8d nodes  %-11s %.3f s (target %.1f s)", nodes, model_names[m],
                   figures.trace[m], time_target);
            if (yardstick[m] > 0.0)
                printf("  %.1fx the 100000-node time (target %.0fx)",
                       figures.trace[m] / yardstick[m], growth_target);
            printf("\n");
        }
    }
    return 0;
}
