// Measures shared by the network benchmarks: elapsed time, the processor
// time of the process, the heap in use and the process's peak resident
// memory.
#pragma once

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <ctime>

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time the process used so far, in seconds; on a machine shared
// with other work it shows what waiting for the processor hid in the
// elapsed time.
inline double cpu_seconds() {
    timespec time;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return time.tv_sec + time.tv_nsec * 1e-9;
}

inline double heap_bytes() { return (double)mallinfo2().uordblks; }

inline double peak_rss_mib() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}
