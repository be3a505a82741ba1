// Measures shared by the network benchmarks: elapsed time, the heap in use
// and the process's peak resident memory.
#pragma once

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double heap_bytes() { return (double)mallinfo2().uordblks; }

inline double peak_rss_mib() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}
