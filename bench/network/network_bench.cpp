// Generated networks of 10^5 and 10^6 nodes (two to four fanins, covers of
// one to three cubes) built through the network package, copied with
// network_dup and released with network_free. Each size runs in a process
// of its own; prints the time and heap of each step, the process's peak
// memory, and the copy time against the 10^5 yardstick. Since the first use
// of fresh memory costs page faults that depend on the machine (and may
// dwarf the copying itself on a virtual machine), it also copies again into
// the memory the first copy released (kept by the allocator), and prints the
// time that merely touching as much fresh memory as the copy took needs.
//   network_bench [nodes ...]   (default: 100000 1000000)
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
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

double peak_rss_mib() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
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

} // namespace

int main(int argc, char** argv) {
    /* released memory stays with the allocator for the second copy */
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);

    std::vector<int> sizes;
    for (int i = 1; i < argc; i++)
        sizes.push_back(atoi(argv[i]));
    if (sizes.empty())
        sizes = {100000, 1000000};

    double yardstick = 0.0;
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
        double dup_time = 0.0;
        bool reported = read(result[0], &dup_time, sizeof dup_time) == (ssize_t)sizeof dup_time;
        close(result[0]);
        waitpid(pid, nullptr, 0);
        if (!reported)
            return 1;
        if (nodes == 100000)
            yardstick = dup_time;
        else if (yardstick > 0.0)
            printf("%8d nodes  network_dup %.1fx the 100000-node time\n", nodes,
                   dup_time / yardstick);
    }
    return 0;
}
