// Sweeping generated networks: buffer and inverter chains mixed with random
// two- to four-input nodes, each node reduced as a read leaves it. Each size
// runs in a process of its own; prints the node counts before and after, the
// time of the sweep (elapsed and processor), the time of a second sweep that
// finds nothing left to do, the peak memory, and the sweep time against the
// 10^5 yardstick.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "../child_measure.h"
#include "bench_measure.h"
#include "network/network.h"
#include "network/network_test_support.h"
#include "workloads.h"

namespace {

// One size in this process: writes the sweep time on the pipe.
void sweep_size(int nodes, int result_fd) {
    network_t* network = network_test::generated_network(nodes, 1, true);
    network_test::reduce_nodes(network);
    int before = network_num_internal(network);

    auto start = std::chrono::steady_clock::now();
    double cpu_start = cpu_seconds();
    int changed = network_sweep(network);
    double sweep_time = seconds_since(start);
    double sweep_cpu = cpu_seconds() - cpu_start;
    int after = network_num_internal(network);

    /* a clean network: the sweep only looks */
    start = std::chrono::steady_clock::now();
    int changed_again = network_sweep(network);
    double clean_time = seconds_since(start);
    network_free(network);

    printf("%8d nodes  sweep %7.3f s, processor %7.3f s (%d -> %d internal nodes, result %d)"
           "  sweep of the result %6.3f s (result %d)  peak %7.1f MiB\n",
           nodes, sweep_time, sweep_cpu, before, after, changed, clean_time, changed_again,
           peak_rss_mib());
    fflush(stdout);
    if (write(result_fd, &sweep_time, sizeof sweep_time) != (ssize_t)sizeof sweep_time)
        exit(1);
}

} // namespace

bool run_sweep_workload(const std::vector<int>& sizes) {
    double yardstick = 0.0;
    for (int nodes : sizes) {
        double sweep_time = 0.0;
        if (!in_child([nodes](int fd) { sweep_size(nodes, fd); }, &sweep_time, 1))
            return false;
        if (nodes == 100000)
            yardstick = sweep_time;
        else if (yardstick > 0.0)
            printf("%8d nodes  sweep %.1fx the 100000-node time\n", nodes, sweep_time / yardstick);
    }
    return true;
}
