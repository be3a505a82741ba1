// Generated networks of 10^5 and 10^6 nodes (two to four fanins, covers of
// one to three cubes) built through the network package, copied with
// network_dup and released with network_free. Each size runs in a process
// of its own; prints the time and heap of each step, the process's peak
// memory, and the copy time against the 10^5 yardstick. Since the first use
// of fresh memory costs page faults that depend on the machine (and may
// dwarf the copying itself on a virtual machine), it also copies again into
// the memory the first copy released (kept by the allocator), and prints the
// time that merely touching as much fresh memory as the copy took needs.
// Then the five depth-first orders and the cycle test walk a chain and the
// generated network (a random DAG) of each size, each shape in a fresh
// process of its own; prints their best times of three runs, the order
// lengths, and the ratio to the 10^5 figures. Then the sweep of generated
// networks of each size and the collapse of adders and comparators
// (workloads.h).
//   network_bench [dup|orders|sweep|collapse] [nodes ...]
// runs one workload, or all of them without a name; sizes default to
// 100000 1000000.
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../child_measure.h"
#include "bench_measure.h"
#include "network/network.h"
#include "network/network_test_support.h"
#include "workloads.h"

namespace {

// Seconds to touch every page of `bytes` of fresh memory once.
double fresh_memory_time(double bytes) {
    std::size_t size = (std::size_t)bytes;
    auto start = std::chrono::steady_clock::now();
    volatile char* block = (volatile char*)malloc(size);
    if (!block)
        return -1.0;
    for (std::size_t i = 0; i < size; i += 4096)
        block[i] = 1;
    double time = seconds_since(start);
    free((void*)block);
    return time;
}

// The orders timed on each shape of network.
constexpr int order_count = 6;
const char* const order_names[order_count] = {
    "network_dfs", "network_special_dfs", "network_dfs_from_input",
    "network_tfi", "network_tfo",         "network_is_acyclic"};
constexpr int shape_count = 2;
const char* const shape_names[shape_count] = {"chain", "random DAG"};

// A chain of `length` single-fanin nodes from one input to one output.
network_t* chain_network(int length) {
    network_t* network = network_alloc();
    node_t* previous = network_test::add_input(network, "in");
    for (int k = 0; k < length; k++)
        previous = network_test::add_internal(network, nullptr, {previous}, {"1"});
    network_add_fake_primary_output(network, previous);
    return network;
}

// The order of number k: tfi starts at the first output, tfo at the last
// input (the one the first internal nodes read); the cycle test gives none.
array_t* run_order(network_t* network, int k) {
    switch (k) {
    case 0:
        return network_dfs(network);
    case 1:
        return network_special_dfs(network);
    case 2:
        return network_dfs_from_input(network);
    case 3:
        return network_tfi(network_get_po(network, 0), 1073741823);
    case 4:
        return network_tfo(network_get_pi(network, network_num_pi(network) - 1), 1073741823);
    default:
        network_is_acyclic(network);
        return nullptr;
    }
}

// One shape of one size in this process: writes the order times on the pipe.
void run_orders(int nodes, int shape, int result_fd) {
    network_t* network = shape == 0 ? chain_network(nodes) : network_test::generated_network(nodes);
    double times[order_count];
    printf("%8d nodes  %-10s", nodes, shape_names[shape]);
    for (int k = 0; k < order_count; k++) {
        /* the best of three runs: the first one also pays for fresh memory */
        int length = -1;
        for (int run = 0; run < 3; run++) {
            auto start = std::chrono::steady_clock::now();
            array_t* order = run_order(network, k);
            double time = seconds_since(start);
            times[k] = run == 0 || time < times[k] ? time : times[k];
            if (order) {
                length = array_length(order);
                array_free(order);
            }
        }
        printf("  %s %.3f s", order_names[k], times[k]);
        if (length >= 0)
            printf(" (%d)", length);
    }
    printf("\n");
    fflush(stdout);
    network_free(network);
    if (write(result_fd, times, sizeof times) != (ssize_t)sizeof times)
        exit(1);
}

// One size: writes the copy time on the pipe for the yardstick ratio.
void run_size(int nodes, int result_fd) {
    /* build */
    double heap = heap_bytes();
    auto start = std::chrono::steady_clock::now();
    network_t* network = network_test::generated_network(nodes);
    double build_time = seconds_since(start);
    double build_heap = heap_bytes() - heap;

    /* copy */
    heap = heap_bytes();
    start = std::chrono::steady_clock::now();
    network_t* copy = network_dup(network);
    double dup_time = seconds_since(start);
    double copy_heap = heap_bytes() - heap;

    /* release */
    start = std::chrono::steady_clock::now();
    network_free(copy);
    double free_time = seconds_since(start);

    /* a second copy into the released memory */
    start = std::chrono::steady_clock::now();
    copy = network_dup(network);
    double recycled_dup_time = seconds_since(start);
    network_free(copy);
    network_free(network);
    double peak = peak_rss_mib();
    double touch_time = fresh_memory_time(copy_heap);

    printf("%8d nodes  build %7.3f s (%6.1f MiB)  network_dup %7.3f s (%6.1f MiB, %4.0f B/node)"
           "  network_free %6.3f s  peak %7.1f MiB\n"
           "%8s        network_dup into released memory %7.3f s; touching %6.1f MiB of fresh"
           " memory alone %7.3f s\n",
           nodes, build_time, build_heap / 1048576.0, dup_time, copy_heap / 1048576.0,
           copy_heap / nodes, free_time, peak, "", recycled_dup_time, copy_heap / 1048576.0,
           touch_time);
    fflush(stdout);
    if (write(result_fd, &dup_time, sizeof dup_time) != (ssize_t)sizeof dup_time)
        exit(1);
}

// Build, copy and release, each size in a process of its own.
bool run_copy_workload(const std::vector<int>& sizes) {
    double yardstick = 0.0;
    for (int nodes : sizes) {
        double dup_time = 0.0;
        if (!in_child([nodes](int fd) { run_size(nodes, fd); }, &dup_time, 1))
            return false;
        if (nodes == 100000)
            yardstick = dup_time;
        else if (yardstick > 0.0)
            printf("%8d nodes  network_dup %.1fx the 100000-node time\n", nodes,
                   dup_time / yardstick);
    }
    return true;
}

// The orders, each size and shape in a fresh process.
bool run_order_workload(const std::vector<int>& sizes) {
    double order_yardstick[shape_count][order_count] = {};
    for (int nodes : sizes) {
        for (int shape = 0; shape < shape_count; shape++) {
            double times[order_count];
            if (!in_child([nodes, shape](int fd) { run_orders(nodes, shape, fd); }, times,
                          order_count))
                return false;
            if (nodes == 100000) {
                for (int k = 0; k < order_count; k++)
                    order_yardstick[shape][k] = times[k];
            } else if (order_yardstick[shape][0] > 0.0) {
                printf("%8d nodes  %-10s", nodes, shape_names[shape]);
                for (int k = 0; k < order_count; k++)
                    printf("  %s %.1fx", order_names[k], times[k] / order_yardstick[shape][k]);
                printf("  (against 100000 nodes)\n");
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    /* released memory stays with the allocator for the second copy */
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);

    /* an optional workload name, then the sizes */
    const char* workload = nullptr;
    int first_size = 1;
    if (argc > 1 && (argv[1][0] < '0' || argv[1][0] > '9')) {
        workload = argv[1];
        first_size = 2;
    }
    std::vector<int> sizes;
    for (int i = first_size; i < argc; i++)
        sizes.push_back(atoi(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000};

    auto selected = [workload](const char* name) {
        return !workload || strcmp(workload, name) == 0;
    };
    if (workload && !selected("dup") && !selected("orders") && !selected("sweep") &&
        !selected("collapse")) {
        fprintf(stderr, "usage: network_bench [dup|orders|sweep|collapse] [nodes ...]\n");
        return 1;
    }
    bool ran = (!selected("dup") || run_copy_workload(sizes)) &&
               (!selected("orders") || run_order_workload(sizes)) &&
               (!selected("sweep") || run_sweep_workload(sizes)) &&
               (!selected("collapse") || run_collapse_workload());
    return ran ? 0 : 1;
}
