// The slow paths of the block pools: new chunks, and the plain allocations
// used under the address sanitizer.
#include "util/util_pool.h"

#include "util/util.h"

namespace {

// Chunks grow from 64 KiB to 4 MiB, so that small runs stay small.
constexpr std::size_t first_chunk_bytes = 64 << 10;
constexpr std::size_t largest_chunk_bytes = 4 << 20;

} // namespace

void* util_pool_refill(util_pool_t* pool) {
    std::size_t bytes = pool->chunk_bytes ? pool->chunk_bytes : first_chunk_bytes;
    if (bytes < 64 * pool->size)
        bytes = 64 * pool->size;
    pool->chunk_bytes = bytes < largest_chunk_bytes ? 2 * bytes : bytes;
    std::size_t blocks = bytes / pool->size;
    char* chunk = ALLOC(char, blocks * pool->size);
    if (!chunk)
        return nullptr;
    pool->next = chunk + pool->size;
    pool->end = chunk + blocks * pool->size;
    return chunk;
}

void* util_pool_plain_alloc(util_pool_t* pool) { return ALLOC(char, pool->size); }

void util_pool_plain_free(void* block) { MMfree(block); }
