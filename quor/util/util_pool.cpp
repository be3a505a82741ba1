// The slow paths of the block pools: moving on to another page, new pages,
// and the plain allocations used under the address sanitizer.
#include "util/util_pool.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "util/util.h"
#include "util/util_large_pages.h"

namespace {

// Pages of the usual size are cut from memory that all pools share: regions
// aligned to large pages, offered to the kernel for them (one page fault
// then maps 2 MiB of records instead of 4 KiB). Pools cut their pages one
// after another from the current region, so the memory that is mapped but
// not yet holding blocks is the rest of one page per pool and of one large
// page. Pages given back by a pool (all of them when it is released, or one
// that got all its blocks back) serve the next pools that grow; regions
// stay with the process.
constexpr std::size_t region_bytes = 16 * util_large_page_bytes;
static_assert(util_large_page_bytes % util_pool_page_bytes == 0, "regions hold whole pages");

// The kinds of page, in the page head.
constexpr std::uintptr_t shared_page = 0;
constexpr std::uintptr_t allocated_page = 1;

struct shared_pages_t {
    char* next = nullptr; // the rest of the current region
    char* end = nullptr;
    void* free_pages = nullptr; // pages given back, linked through their first word
};
shared_pages_t shared;

// A new region of large pages, or null.
char* new_region() { return (char*)util_map_large_pages(region_bytes); }

// A page of shared memory, or null.
char* new_shared_page() {
    if (void* page = shared.free_pages) {
        shared.free_pages = *(void**)page;
        return (char*)page;
    }
    if (shared.next == shared.end) {
        char* region = new_region();
        if (!region)
            return nullptr;
        shared.next = region;
        shared.end = region + region_bytes;
    }
    char* page = shared.next;
    shared.next += util_pool_page_bytes;
    return page;
}

// A new page of `bytes`, aligned to its size, its kind set; null when
// memory ran out.
util_pool_page_t* new_page(std::size_t bytes) {
    if (bytes == util_pool_page_bytes) {
        if (char* page = new_shared_page()) {
            ((util_pool_page_t*)page)->kind = shared_page;
            return (util_pool_page_t*)page;
        }
    }
    void* page = nullptr;
    if (posix_memalign(&page, bytes, bytes) != 0) {
        if (MMoutOfMemory)
            MMoutOfMemory((int)bytes);
        return nullptr;
    }
    ((util_pool_page_t*)page)->kind = allocated_page;
    return (util_pool_page_t*)page;
}

void free_page(util_pool_page_t* page) {
    if (page->kind == shared_page) {
        *(void**)page = shared.free_pages;
        shared.free_pages = page;
    } else {
        free(page);
    }
}

char* first_block(util_pool_page_t* page) { return (char*)page + util_pool_page_head_bytes; }

// Makes `page` the one blocks are handed out from and hands out its first
// free block: in address order when the page holds no block, else from the
// blocks given back to it.
void* hand_out_from(util_pool_t* pool, util_pool_page_t* page) {
    pool->page = page;
    if (page->free_count == pool->page_blocks) {
        page->free_list = nullptr;
        page->free_count = 0;
        pool->free_list = nullptr;
        char* block = first_block(page);
        pool->next = block + pool->size;
        pool->end = block + pool->page_blocks * pool->size;
        return block;
    }
    void* block = page->free_list;
    pool->free_list = *(void**)block;
    page->free_list = nullptr;
    page->free_count = 0;
    pool->next = pool->end = nullptr;
    return block;
}

} // namespace

void* util_pool_refill(util_pool_t* pool) {
    /* another page with free blocks */
    if (util_pool_page_t* page = pool->with_free) {
        util_pool_pages_with_free_t::unlink(pool->with_free, page);
        return hand_out_from(pool, page);
    }
    /* a new page */
    util_pool_page_t* page = new_page(pool->page_bytes);
    if (!page)
        return nullptr;
    page->free_list = nullptr;
    page->free_count = pool->page_blocks;
    page->next_with_free = page->prev_with_free = nullptr;
    util_pool_all_pages_t::push_front(pool->pages, page);
    return hand_out_from(pool, page);
}

void util_pool_page_emptied(util_pool_t* pool, util_pool_page_t* page) {
    if (page->kind != shared_page)
        return;
    util_pool_pages_with_free_t::unlink(pool->with_free, page);
    util_pool_all_pages_t::unlink(pool->pages, page);
    free_page(page);
}

void* util_pool_plain_alloc(util_pool_t* pool) { return ALLOC(char, pool->size); }

void util_pool_plain_free(void* block) { MMfree(block); }

void util_pool_release(util_pool_t* pool) {
    while (util_pool_page_t* page = pool->pages) {
        pool->pages = page->next_page;
        free_page(page);
    }
    pool->page = nullptr;
    pool->free_list = nullptr;
    pool->next = pool->end = nullptr;
    pool->with_free = nullptr;
}
