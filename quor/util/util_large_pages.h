// Memory for large arrays read at random places: mapped on its own, starting
// on a large page and offered to the kernel for large pages before it is
// first touched (one page fault then maps 2 MiB, and one address
// translation covers 2 MiB, where pages of the usual size would miss the
// translation caches on nearly every read of an array of tens of MiB).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "util/util_pool.h"

constexpr std::size_t util_large_page_bytes = 2u << 20;

// `bytes` of zeroed memory (rounded up to whole pages of the usual size)
// starting on a large page, or null when the system has none to map.
void* util_map_large_pages(std::size_t bytes);
// Gives back what util_map_large_pages(bytes) mapped.
void util_unmap_large_pages(void* block, std::size_t bytes);

// Offers the whole large pages that lie inside a block of the usual
// allocator (one of `util_large_array_bytes` or more) for large pages,
// before the block is first written: writing it then takes one page fault
// for each of them instead of one for each page of the usual size. The
// block stays the allocator's, and nothing outside it changes.
void util_offer_large_pages(void* block, std::size_t bytes);

// An allocator for working arrays that are read at random: an array of
// `util_large_array_bytes` or more lies on large pages, smaller ones come
// from the usual allocator. Under the address sanitizer every array is a
// plain allocation, so that misuse stays visible.
#ifdef UTIL_POOL_PLAIN
constexpr std::size_t util_large_array_bytes = SIZE_MAX;
#else
constexpr std::size_t util_large_array_bytes = 1u << 20;
#endif

template <class T> struct util_large_page_allocator_t {
    using value_type = T;

    util_large_page_allocator_t() = default;
    template <class U> util_large_page_allocator_t(const util_large_page_allocator_t<U>&) {}

    T* allocate(std::size_t count) {
        std::size_t bytes = count * sizeof(T);
        void* block = bytes < util_large_array_bytes ? std::malloc(bytes ? bytes : 1)
                                                     : util_map_large_pages(bytes);
        if (!block)
            throw std::bad_alloc();
        return (T*)block;
    }

    void deallocate(T* block, std::size_t count) {
        std::size_t bytes = count * sizeof(T);
        if (bytes < util_large_array_bytes)
            std::free(block);
        else
            util_unmap_large_pages(block, bytes);
    }

    template <class U> bool operator==(const util_large_page_allocator_t<U>&) const { return true; }
    template <class U> bool operator!=(const util_large_page_allocator_t<U>&) const { return false; }
};

template <class T> using util_large_vector_t = std::vector<T, util_large_page_allocator_t<T>>;
