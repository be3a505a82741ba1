// Warms the machine's free memory before a measurement.
//
// On a virtual machine whose host takes back the memory the guest has freed
// (a few seconds after it was freed), the first touch of such memory costs
// the host's work as well as the kernel's: seen at 1.3 ms per MiB with large
// pages and 2.4 ms per MiB with small ones, against 0.06 ms per MiB for memory
// the host still backs. A process that starts right after a larger one then
// finds warm memory and one that starts after a smaller one finds it cold, so
// the order of the runs would decide their times. Touching and freeing a
// block larger than any run needs, just before each run, gives every run the
// same warm memory; what remains is the kernel's own cost of handing pages
// out, which every run pays in proportion to what it maps.
#pragma once

#include <sys/mman.h>

#include <cstddef>

inline void warm_free_memory(std::size_t bytes) {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return;
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);
#endif
    for (std::size_t at = 0; at < bytes; at += 4096)
        ((volatile char*)block)[at] = 1;
    munmap(block, bytes);
}
