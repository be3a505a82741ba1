// Working arrays of whole-network walks that hold a few words per node and
// are read at random places: at a million nodes they span tens of MiB, and
// in pages of the usual size nearly every read also misses the address
// translation cache, and first touching them costs a page fault per 4 KiB.
// Large arrays are therefore mapped on their own, aligned to large pages and
// offered to the kernel for them (one fault maps 2 MiB, one translation
// covers 2 MiB); small ones come from the allocator as usual.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

template <class T> struct large_page_allocator_t {
    using value_type = T;

    // Arrays from this size on are mapped on their own.
    static constexpr std::size_t mapped_from = 1u << 20;
    static constexpr std::size_t large_page = 2u << 20;

    large_page_allocator_t() = default;
    template <class U> large_page_allocator_t(const large_page_allocator_t<U>&) {}

    T* allocate(std::size_t n) {
        std::size_t bytes = n * sizeof(T);
        if (bytes < mapped_from) {
            if (void* block = std::malloc(bytes ? bytes : 1))
                return (T*)block;
            throw std::bad_alloc();
        }
        /* a mapping with room to start on a large page; the parts before
           and after the aligned span go back */
        std::size_t span = round_up(bytes);
        std::size_t mapped_bytes = span + large_page;
        void* mapped =
            mmap(nullptr, mapped_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        std::uintptr_t start =
            ((std::uintptr_t)mapped + large_page - 1) & ~(std::uintptr_t)(large_page - 1);
        std::size_t head = start - (std::uintptr_t)mapped;
        if (head)
            munmap(mapped, head);
        if (mapped_bytes - head > span)
            munmap((char*)start + span, mapped_bytes - head - span);
#ifdef MADV_HUGEPAGE
        madvise((void*)start, span, MADV_HUGEPAGE);
#endif
        return (T*)start;
    }

    void deallocate(T* block, std::size_t n) {
        std::size_t bytes = n * sizeof(T);
        if (bytes < mapped_from)
            std::free(block);
        else
            munmap(block, round_up(bytes));
    }

    template <class U> bool operator==(const large_page_allocator_t<U>&) const { return true; }
    template <class U> bool operator!=(const large_page_allocator_t<U>&) const { return false; }

  private:
    static std::size_t round_up(std::size_t bytes) {
        return (bytes + large_page - 1) & ~(large_page - 1);
    }
};

template <class T> using large_page_vector_t = std::vector<T, large_page_allocator_t<T>>;
