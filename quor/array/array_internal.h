// Shared sizing and growth steps of the array operations.
#pragma once

#include <cstddef>

#include "array/array.h"

// Bytes asked of the allocator per element place. Blocks are limited to an
// int of bytes, which keeps every capacity within an int; places of no
// bytes are counted as one for that limit.
inline std::size_t array_place_size(int object_size) {
    return object_size > 0 ? (std::size_t)object_size : object_size == 0 ? 1 : (std::size_t)-1;
}

// Grows the capacity to the larger of twice the capacity and `needed`,
// zero-filling the new places; 1, or -10000 with the array unchanged.
int array_grow_capacity(array_t* a, std::size_t needed);
