// The slow paths of the block pools: new chunks, and the plain allocations
// used under the address sanitizer.
#include "util/util_pool.h"

#include <cstddef>
#include <cstdlib>

#include <sys/mman.h>

#include "util/util.h"

namespace {

// Chunks grow from 64 KiB to 4 MiB, so that small runs stay small.
constexpr std::size_t first_chunk_bytes = 64 << 10;
constexpr std::size_t largest_chunk_bytes = 4 << 20;
// Each chunk starts with the link to the previous one, in a header that
// keeps the blocks after it aligned.
constexpr std::size_t chunk_header_bytes = alignof(std::max_align_t);
// Chunks of at least this size are aligned to it and offered to the kernel
// for large pages: one page fault then maps 2 MiB of records instead of 4 KiB.
constexpr std::size_t large_page_bytes = 2 << 20;

// A new chunk of `bytes`: large chunks in large pages where the system has
// them, the others (and large ones it cannot align) from the allocator;
// both are released with MMfree.
char* new_chunk(std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    void* chunk = nullptr;
    if (bytes >= large_page_bytes && posix_memalign(&chunk, large_page_bytes, bytes) == 0) {
        madvise(chunk, bytes, MADV_HUGEPAGE);
        return (char*)chunk;
    }
#endif
    return ALLOC(char, bytes);
}

} // namespace

void* util_pool_refill(util_pool_t* pool) {
    std::size_t bytes = pool->chunk_bytes ? pool->chunk_bytes : first_chunk_bytes;
    if (bytes < 64 * pool->size)
        bytes = 64 * pool->size;
    pool->chunk_bytes = bytes < largest_chunk_bytes ? 2 * bytes : bytes;
    std::size_t blocks = bytes / pool->size;
    char* header = new_chunk(chunk_header_bytes + blocks * pool->size);
    if (!header)
        return nullptr;
    *(void**)header = pool->chunks;
    pool->chunks = header;
    char* chunk = header + chunk_header_bytes;
    pool->next = chunk + pool->size;
    pool->end = chunk + blocks * pool->size;
    return chunk;
}

void* util_pool_plain_alloc(util_pool_t* pool) { return ALLOC(char, pool->size); }

void util_pool_plain_free(void* block) { MMfree(block); }

void util_pool_release(util_pool_t* pool) {
    while (void* chunk = pool->chunks) {
        pool->chunks = *(void**)chunk;
        MMfree(chunk);
    }
    pool->free_list = nullptr;
    pool->next = pool->end = nullptr;
    pool->chunk_bytes = 0;
}
