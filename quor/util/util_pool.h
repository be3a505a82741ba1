// Pools of fixed-size blocks for records that are made and released by the
// million (list items, fanout records, hash entries, nodes): blocks are cut
// from large chunks and released ones are kept on a free list for reuse, so
// that a block costs neither an allocator call nor an allocator header.
// Chunks stay with the pool until util_pool_release gives them all back.
// Under the address sanitizer every block is an allocation of its own, so
// that misuse stays visible.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define UTIL_POOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UTIL_POOL_PLAIN 1
#endif
#endif

struct util_pool_t {
    std::size_t size; // block size: a multiple of the pointer size
    void* free_list;  // released blocks, linked through their first word
    char* next;       // the rest of the current chunk
    char* end;
    std::size_t chunk_bytes; // size of the next chunk; doubles up to a limit
    void* chunks;            // the chunks cut so far, linked through their first word
};

// A pool of blocks of `size` bytes.
constexpr util_pool_t util_pool_of(std::size_t size) {
    return util_pool_t{(size + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*),
                       nullptr,
                       nullptr,
                       nullptr,
                       0,
                       nullptr};
}

// Cuts a new chunk and hands out its first block.
void* util_pool_refill(util_pool_t* pool);
// A block of the pool's size, uninitialised (plain allocation under the
// sanitizer).
void* util_pool_plain_alloc(util_pool_t* pool);
void util_pool_plain_free(void* block);
// Releases every chunk of the pool, which starts again empty. No block of
// the pool may be in use.
void util_pool_release(util_pool_t* pool);

inline void* util_pool_alloc(util_pool_t* pool) {
#ifdef UTIL_POOL_PLAIN
    return util_pool_plain_alloc(pool);
#else
    if (void* block = pool->free_list) {
        pool->free_list = *(void**)block;
        return block;
    }
    if (pool->next != pool->end) {
        void* block = pool->next;
        pool->next += pool->size;
        return block;
    }
    return util_pool_refill(pool);
#endif
}

// Gives a block back to its pool; null is ignored.
inline void util_pool_free(util_pool_t* pool, void* block) {
    if (!block)
        return;
#ifdef UTIL_POOL_PLAIN
    (void)pool;
    util_pool_plain_free(block);
#else
    *(void**)block = pool->free_list;
    pool->free_list = block;
#endif
}
