// Generated networks of 10^5 and 10^6 nodes (two to four fanins, covers of
// one to three cubes) built through the network package, copied with
// network_dup and released with network_free. Each size runs in a process
// of its own; prints the time and heap of each step, the process's peak
// memory, and the copy time against the 10^5 yardstick. Since the first use
// of fresh memory costs page faults that depend on the machine (and may
// dwarf the copying itself on a virtual machine), it also prints the time
// that merely touching as much fresh memory as the copy took needs. Then the
// five depth-first orders and the cycle test walk a chain and the generated
// network (a random DAG) of the same size; their times are printed with the
// ratio to the 10^5 figures.
//   network_bench [nodes ...]   (default: 100000 1000000)
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "network/network.h"
#include "network/network_test_support.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double heap_bytes() { return (double)mallinfo2().uordblks; }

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

// The times of one size: the copy, then the orders on the chain and on the
// random network.
constexpr int order_count = 6;
const char* const order_names[order_count] = {
    "network_dfs", "network_special_dfs", "network_dfs_from_input",
    "network_tfi", "network_tfo",         "network_is_acyclic"};
const char* const shape_names[2] = {"chain", "random DAG"};

struct times_t {
    double dup;
    double order[2][order_count];
};

// A chain of `length` single-fanin nodes from one input to one output.
network_t* chain_network(int length) {
    network_t* network = network_alloc();
    node_t* previous = network_test::add_input(network, "in");
    for (int k = 0; k < length; k++)
        previous = network_test::add_internal(network, nullptr, {previous}, {"1"});
    network_add_fake_primary_output(network, previous);
    return network;
}

// Times each order on a network; tfi starts at the first output, tfo at the
// first input.
void time_orders(network_t* network, double* times) {
    node_t* output = network_get_po(network, 0);
    node_t* input = network_get_pi(network, 0);
    for (int k = 0; k < order_count; k++) {
        auto start = std::chrono::steady_clock::now();
        array_t* order = nullptr;
        switch (k) {
        case 0:
            order = network_dfs(network);
            break;
        case 1:
            order = network_special_dfs(network);
            break;
        case 2:
            order = network_dfs_from_input(network);
            break;
        case 3:
            order = network_tfi(output, 1073741823);
            break;
        case 4:
            order = network_tfo(input, 1073741823);
            break;
        default:
            network_is_acyclic(network);
            break;
        }
        times[k] = seconds_since(start);
        if (order)
            array_free(order);
    }
}

double peak_rss_mib() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// One size: writes its times on the pipe for the yardstick ratios.
void run_size(int nodes, int result_fd) {
    times_t times;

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
    times.dup = seconds_since(start);
    double copy_heap = heap_bytes() - heap;

    /* release */
    start = std::chrono::steady_clock::now();
    network_free(copy);
    double free_time = seconds_since(start);
    double touch_time = fresh_memory_time(copy_heap);

    printf("%8d nodes  build %7.3f s (%6.1f MiB)  network_dup %7.3f s (%6.1f MiB, %4.0f B/node,"
           " fresh memory alone %6.3f s)  network_free %6.3f s  peak %7.1f MiB\n",
           nodes, build_time, build_heap / 1048576.0, times.dup, copy_heap / 1048576.0,
           copy_heap / nodes, touch_time, free_time, peak_rss_mib());

    /* the orders on the random network, then on a chain */
    time_orders(network, times.order[1]);
    network_free(network);
    network_t* chain = chain_network(nodes);
    time_orders(chain, times.order[0]);
    network_free(chain);
    for (int shape = 0; shape < 2; shape++) {
        printf("%8d nodes  %-10s", nodes, shape_names[shape]);
        for (int k = 0; k < order_count; k++)
            printf("  %s %.3f s", order_names[k], times.order[shape][k]);
        printf("\n");
    }
    fflush(stdout);
    if (write(result_fd, &times, sizeof times) != (ssize_t)sizeof times)
        exit(1);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; i++)
        sizes.push_back(atoi(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000};

    times_t yardstick = {};
    bool have_yardstick = false;
    for (int nodes : sizes) {
        int result[2];
        if (pipe(result) != 0)
            return 1;
        pid_t pid = fork();
        if (pid == 0) {
            close(result[0]);
            run_size(nodes, result[1]);
            _exit(0);
        }
        close(result[1]);
        times_t times;
        bool reported = read(result[0], &times, sizeof times) == (ssize_t)sizeof times;
        close(result[0]);
        waitpid(pid, nullptr, 0);
        if (!reported)
            return 1;
        if (nodes == 100000) {
            yardstick = times;
            have_yardstick = true;
            continue;
        }
        if (!have_yardstick)
            continue;

        /* ratios to the 10^5 figures */
        printf("%8d nodes  network_dup %.1fx the 100000-node time\n", nodes,
               times.dup / yardstick.dup);
        for (int shape = 0; shape < 2; shape++) {
            printf("%8d nodes  %-10s", nodes, shape_names[shape]);
            for (int k = 0; k < order_count; k++)
                printf("  %s %.1fx", order_names[k],
                       times.order[shape][k] / yardstick.order[shape][k]);
            printf("  (against 100000 nodes)\n");
        }
    }
    return 0;
}
