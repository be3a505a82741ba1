// Large blocks of the net model's memory (node pools, arc-array arenas):
// taken from malloc and retried through the new-handler like a refused
// operator new, and marked for the address sanitizer while no part of the
// program may use them.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "petrinets/dyn_arr.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define PN_POISON_MEMORY(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define PN_UNPOISON_MEMORY(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define PN_POISON_MEMORY(address, size) ((void)(address), (void)(size))
#define PN_UNPOISON_MEMORY(address, size) ((void)(address), (void)(size))
#endif

// A new block of `size` bytes, aligned for any node or array element.
inline void* net_memory_block(std::size_t size) {
    for (;;) {
        if (void* block = std::malloc(size))
            return block;
        dyn_arr_allocation_failed();
    }
}
