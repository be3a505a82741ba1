// Pools of fixed-size blocks for records that are made and released by the
// million (list items, fanout records, hash entries, nodes): blocks are cut
// from pages of memory aligned to their size, and a released block goes back
// to the free list of its own page, so that a block costs neither an
// allocator call nor an allocator header, and a heap that has served and
// released other records hands its blocks out page by page again, as
// compactly as a fresh one, instead of in the scattered order they were
// released in. Pages stay with the pool until util_pool_release gives them
// all back, except that a page of the usual size whose blocks have all come
// back goes to the memory all pools share, for the next pool that grows (so
// that the memory of a large structure, once released, serves the records
// made next, whatever their pool). Under the address sanitizer every block
// is an allocation of its own, so that misuse stays visible (util_pool_take
// and util_pool_give work on the pool's pages all the same).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#define UTIL_POOL_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UTIL_POOL_PLAIN 1
#endif
#endif

// The head of every page of a pool; the page's blocks follow it.
struct util_pool_page_t {
    void* free_list;        // blocks given back to this page, linked through their first word
    std::size_t free_count; // how many
    util_pool_page_t* next_with_free; // the pool's next page on its list of pages with free blocks
    util_pool_page_t* next_page;      // the pool's next page in the list of all its pages
    std::uintptr_t kind;              // where the page's memory comes from
    util_pool_page_t* prev_with_free; // the page before on those lists (null for the first)
    util_pool_page_t* prev_page;
};

// One of a pool's two lists of pages, doubly linked through the given pair
// of fields: the pages with free blocks, and all the pool's pages.
template <util_pool_page_t* util_pool_page_t::*Next, util_pool_page_t* util_pool_page_t::*Prev>
struct util_pool_page_list_t {
    static void push_front(util_pool_page_t*& head, util_pool_page_t* page) {
        page->*Next = head;
        page->*Prev = nullptr;
        if (head)
            head->*Prev = page;
        head = page;
    }
    static void unlink(util_pool_page_t*& head, util_pool_page_t* page) {
        if (page->*Prev)
            (page->*Prev)->*Next = page->*Next;
        else
            head = page->*Next;
        if (page->*Next)
            (page->*Next)->*Prev = page->*Prev;
    }
};
using util_pool_pages_with_free_t =
    util_pool_page_list_t<&util_pool_page_t::next_with_free, &util_pool_page_t::prev_with_free>;
using util_pool_all_pages_t =
    util_pool_page_list_t<&util_pool_page_t::next_page, &util_pool_page_t::prev_page>;

// Pages are this large, and aligned to it, unless a pool's blocks need
// larger ones to hold at least 64 blocks a page.
constexpr std::size_t util_pool_page_bytes = 64 << 10;
// The head takes a cache line of its own, so that blocks whose size is a
// multiple of a line start on one.
constexpr std::size_t util_pool_page_head_bytes = 64;
static_assert(sizeof(util_pool_page_t) <= util_pool_page_head_bytes,
              "a page head fits before the blocks");

struct util_pool_t {
    std::size_t size;        // block size: a multiple of the pointer size
    std::size_t page_bytes;  // size of the pages, a power of two they are aligned to
    std::size_t page_blocks; // blocks a page holds
    // The page blocks are handed out from: its free blocks first (those it
    // had when it took over and those given back since), then the blocks it
    // never handed out.
    util_pool_page_t* page;
    void* free_list;
    char* next;
    char* end;
    // The other pages that have free blocks, the one that got its first
    // free block last first; a page holding no block at all hands its blocks
    // out in address order again.
    util_pool_page_t* with_free;
    util_pool_page_t* pages; // every page of the pool
};

namespace util_pool_detail {
constexpr std::size_t round_size(std::size_t size) {
    return (size + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);
}
constexpr std::size_t page_bytes_for(std::size_t size) {
    std::size_t bytes = util_pool_page_bytes;
    while (bytes < util_pool_page_head_bytes + 64 * size)
        bytes *= 2;
    return bytes;
}
} // namespace util_pool_detail

// A pool of blocks of `size` bytes.
constexpr util_pool_t util_pool_of(std::size_t size) {
    util_pool_t pool{};
    pool.size = util_pool_detail::round_size(size);
    pool.page_bytes = util_pool_detail::page_bytes_for(pool.size);
    pool.page_blocks = pool.size ? (pool.page_bytes - util_pool_page_head_bytes) / pool.size : 0;
    return pool;
}

// Moves on from the current page, which is full, to another page with free
// blocks or to a new page, and hands out its first free block; null when
// memory ran out.
void* util_pool_refill(util_pool_t* pool);
// A block of the pool's size, uninitialised (plain allocation under the
// sanitizer).
void* util_pool_plain_alloc(util_pool_t* pool);
void util_pool_plain_free(void* block);
// Releases every page of the pool, which starts again empty. No block of
// the pool may be in use.
void util_pool_release(util_pool_t* pool);
// A page of the pool, not the one serving, that got all its blocks back:
// one of the usual size leaves the pool for the shared memory.
void util_pool_page_emptied(util_pool_t* pool, util_pool_page_t* page);

// The page a block of the pool lies in.
inline util_pool_page_t* util_pool_page_of(const util_pool_t* pool, const void* block) {
    return (util_pool_page_t*)((std::uintptr_t)block & ~(std::uintptr_t)(pool->page_bytes - 1));
}

// A block from the pool's own pages, whatever the build.
inline void* util_pool_take(util_pool_t* pool) {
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
}

// Gives a block taken by util_pool_take back: a block of the current page
// is handed out again first, as long as that page serves; a block of
// another page goes to that page's free list, a page that had no free
// block joins the pool's pages with free blocks, and one that has all its
// blocks back may leave the pool.
inline void util_pool_give(util_pool_t* pool, void* block) {
    util_pool_page_t* page = util_pool_page_of(pool, block);
    if (page == pool->page) {
        *(void**)block = pool->free_list;
        pool->free_list = block;
        return;
    }
    *(void**)block = page->free_list;
    page->free_list = block;
    if (page->free_count++ == 0) {
        util_pool_pages_with_free_t::push_front(pool->with_free, page);
    } else if (page->free_count == pool->page_blocks) {
        util_pool_page_emptied(pool, page);
    }
}

inline void* util_pool_alloc(util_pool_t* pool) {
#ifdef UTIL_POOL_PLAIN
    return util_pool_plain_alloc(pool);
#else
    return util_pool_take(pool);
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
    util_pool_give(pool, block);
#endif
}
