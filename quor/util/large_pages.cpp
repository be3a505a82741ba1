// Mappings of memory aligned to large pages.
#include "util/util_large_pages.h"

#include <cstdint>

#include <sys/mman.h>

namespace {

constexpr std::size_t small_page_bytes = 4096;

// Rounds up to whole small pages: 5000 gives 8192, 4096 stays 4096. Mapping and unmapping share
// it, so their lengths agree.
std::size_t mapped_size(std::size_t bytes) {
    return (bytes + small_page_bytes - 1) / small_page_bytes * small_page_bytes;
}

} // namespace

void* util_map_large_pages(std::size_t bytes) {
    /* map a large page more and give back the ends beyond the aligned part */
    std::size_t size = mapped_size(bytes);
    // mmap promises only small-page alignment; one extra large page guarantees that an aligned run
    // of size bytes lies within the span.
    std::size_t span = size + util_large_page_bytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    std::uintptr_t start = ((std::uintptr_t)mapped + util_large_page_bytes - 1) &
                           ~(std::uintptr_t)(util_large_page_bytes - 1);
    std::size_t head = start - (std::uintptr_t)mapped;
    // munmap rejects a length of zero, so an already aligned start skips this.
    if (head)
        munmap(mapped, head);
    if (span - head > size)
        munmap((char*)start + size, span - head - size);
#ifdef MADV_HUGEPAGE
    // Only a hint: the block is usable even when the kernel declines it.
    madvise((void*)start, size, MADV_HUGEPAGE);
#endif
    return (void*)start;
}

void util_unmap_large_pages(void* block, std::size_t bytes) {
    if (block)
        munmap(block, mapped_size(bytes));
}

void util_offer_large_pages(void* block, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (!block || bytes < util_large_array_bytes)
        return;
    // The start rounds up and the end down, so the advice covers only large pages wholly inside
    // the block; a poorly aligned block may hold none.
    std::uintptr_t start = ((std::uintptr_t)block + util_large_page_bytes - 1) &
                           ~(std::uintptr_t)(util_large_page_bytes - 1);
    std::uintptr_t end =
        ((std::uintptr_t)block + bytes) & ~(std::uintptr_t)(util_large_page_bytes - 1);
    if (end > start)
        madvise((void*)start, end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}
