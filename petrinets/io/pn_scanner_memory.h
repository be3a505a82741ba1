// Memory of the generated scanners' buffers: taken from malloc and realloc
// like flex's own, but a refusal goes to the new-handler (in the converter:
// "memory overflow", status 5) instead of ending the scan as a flex error.
#pragma once

#include <cstddef>
#include <cstdlib>

#include "petrinets/dyn_arr.h"

// `block` resized to `size` bytes, or a new block when `block` is null;
// retried after the new-handler has run, like operator new.
inline void* scanner_block(void* block, std::size_t size) {
    for (;;) {
        if (void* result = block ? std::realloc(block, size) : std::malloc(size))
            return result;
        dyn_arr_allocation_failed();
    }
}
