// The slow paths of the block pools: new chunks, and the plain allocations
// used under the address sanitizer.
#include "util/util_pool.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

#include "util/util.h"

namespace {

// Chunks grow from 64 KiB to a piece of shared memory, so that small runs
// stay small.
constexpr std::size_t first_chunk_bytes = 64 << 10;
// Each chunk starts with the link to the previous one and the kind of the
// chunk, in a header that keeps the blocks after it aligned.
constexpr std::size_t chunk_header_bytes = alignof(std::max_align_t);
static_assert(chunk_header_bytes >= 2 * sizeof(void*), "a chunk header holds two words");

// Once a pool has grown to chunks of this size, every further chunk is a
// piece of the memory that all pools share: regions aligned to large pages,
// offered to the kernel for them (one page fault then maps 2 MiB of records
// instead of 4 KiB). Pools cut their pieces one after another from the
// current region, so the memory that is mapped but not yet holding blocks is
// the rest of one piece per pool and of one large page, not the rest of a
// large chunk per pool. Pieces given back by a pool serve the next pools
// that grow; regions stay with the process.
constexpr std::size_t piece_bytes = 256 << 10;
constexpr std::size_t large_page_bytes = 2 << 20;
constexpr std::size_t region_bytes = 16 * large_page_bytes;

// The kinds of chunk, in the second word of the header.
constexpr std::uintptr_t allocated_chunk = 0;
constexpr std::uintptr_t shared_piece = 1;

struct shared_pieces_t {
    char* next = nullptr; // the rest of the current region
    char* end = nullptr;
    void* free_pieces = nullptr; // pieces given back, linked through their first word
};
shared_pieces_t shared;

// A new region of large pages, or null.
char* new_region() {
    std::size_t span = region_bytes + large_page_bytes;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    /* keep the aligned part of the mapping */
    std::uintptr_t start =
        ((std::uintptr_t)mapped + large_page_bytes - 1) & ~(std::uintptr_t)(large_page_bytes - 1);
    std::size_t head = start - (std::uintptr_t)mapped;
    if (head)
        munmap(mapped, head);
    if (span - head > region_bytes)
        munmap((char*)start + region_bytes, span - head - region_bytes);
#ifdef MADV_HUGEPAGE
    madvise((void*)start, region_bytes, MADV_HUGEPAGE);
#endif
    return (char*)start;
}

// A piece of shared memory, or null.
char* new_piece() {
    if (void* piece = shared.free_pieces) {
        shared.free_pieces = *(void**)piece;
        return (char*)piece;
    }
    if (shared.next == shared.end) {
        char* region = new_region();
        if (!region)
            return nullptr;
        shared.next = region;
        shared.end = region + region_bytes;
    }
    char* piece = shared.next;
    shared.next += piece_bytes;
    return piece;
}

// A new chunk of `bytes` (a piece when that is its size), its header's kind
// set; null when memory ran out.
char* new_chunk(std::size_t bytes) {
    if (bytes == piece_bytes) {
        if (char* piece = new_piece()) {
            ((std::uintptr_t*)piece)[1] = shared_piece;
            return piece;
        }
    }
    char* chunk = ALLOC(char, bytes);
    if (chunk)
        ((std::uintptr_t*)chunk)[1] = allocated_chunk;
    return chunk;
}

void free_chunk(void* chunk) {
    if (((std::uintptr_t*)chunk)[1] == shared_piece) {
        *(void**)chunk = shared.free_pieces;
        shared.free_pieces = chunk;
    } else {
        MMfree(chunk);
    }
}

} // namespace

void* util_pool_refill(util_pool_t* pool) {
    std::size_t bytes = pool->chunk_bytes ? pool->chunk_bytes : first_chunk_bytes;
    /* at least 64 blocks a chunk; blocks too large for that many in a piece
       get chunks of their own */
    std::size_t least = chunk_header_bytes + 64 * pool->size;
    if (bytes < least)
        bytes = least;
    pool->chunk_bytes = bytes < piece_bytes ? (2 * bytes < piece_bytes ? 2 * bytes : piece_bytes)
                                            : bytes;
    std::size_t blocks = (bytes - chunk_header_bytes) / pool->size;
    char* header = new_chunk(bytes);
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
        free_chunk(chunk);
    }
    pool->free_list = nullptr;
    pool->next = pool->end = nullptr;
    pool->chunk_bytes = 0;
}
