// Pools of fixed-size blocks: blocks handed out, given back and reused, and
// the release of a pool's memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "util/util_pool.h"

namespace {

// Blocks of a pool are distinct and usable through every release: after
// util_pool_release the pool holds no memory and starts over.
TEST(Pool, BlocksServeAcrossARelease) {
    util_pool_t pool = util_pool_of(24);
    EXPECT_EQ(pool.size % sizeof(void*), 0u);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        /* enough blocks for several chunks, each written whole */
        std::vector<char*> blocks;
        for (int i = 0; i < 20000; i++) {
            char* block = (char*)util_pool_alloc(&pool);
            memset(block, i & 0xff, pool.size);
            blocks.push_back(block);
        }
        EXPECT_EQ(std::set<char*>(blocks.begin(), blocks.end()).size(), blocks.size());
        for (int i = 0; i < 20000; i++)
            EXPECT_EQ(blocks[i][pool.size - 1], (char)(i & 0xff));
        for (char* block : blocks)
            util_pool_free(&pool, block);
        util_pool_free(&pool, nullptr);
        util_pool_release(&pool);
        EXPECT_EQ(pool.pages, nullptr);
        EXPECT_EQ(pool.page, nullptr);
        EXPECT_EQ(pool.with_free, nullptr);
        EXPECT_EQ(pool.free_list, nullptr);
        EXPECT_EQ(pool.next, pool.end);
    }
}

// Pools that grow large share their memory: blocks of several pools, many
// chunks each, stay distinct and keep their contents while another pool
// gives its memory back and the others take it up again.
TEST(Pool, LargePoolsShareMemoryAndReuseIt) {
    struct live_t {
        util_pool_t pool;
        std::vector<char*> blocks;
    };
    std::vector<live_t> pools;
    for (std::size_t size : {40, 120, 168, 24})
        pools.push_back({util_pool_of(size), {}});
    auto fill = [](live_t& live, int count) {
        for (int i = 0; i < count; i++) {
            char* block = (char*)util_pool_alloc(&live.pool);
            ASSERT_NE(block, nullptr);
            memset(block, (int)(live.blocks.size() & 0x7f) + (int)live.pool.size, live.pool.size);
            live.blocks.push_back(block);
        }
    };
    auto check = [](const live_t& live) {
        for (std::size_t i = 0; i < live.blocks.size(); i++)
            for (std::size_t b : {std::size_t(0), live.pool.size - 1})
                ASSERT_EQ(live.blocks[i][b], (char)((int)(i & 0x7f) + (int)live.pool.size));
    };
    /* every block holds what was written into it, and no two overlap */
    auto expect_disjoint = [&]() {
        std::set<std::pair<char*, char*>> spans;
        for (const live_t& live : pools) {
            check(live);
            for (char* block : live.blocks)
                spans.insert({block, block + live.pool.size});
        }
        char* end = nullptr;
        for (const auto& span : spans) {
            EXPECT_LE(end, span.first);
            end = span.second;
        }
    };
    /* the pools grow in turns, so that their chunks lie between each other */
    for (int turn = 0; turn < 3; turn++)
        for (live_t& live : pools)
            fill(live, 15000);
    expect_disjoint();
    /* one pool gives everything back; the others grow into its memory */
    for (char* block : pools[1].blocks)
        util_pool_free(&pools[1].pool, block);
    pools[1].blocks.clear();
    util_pool_release(&pools[1].pool);
    for (live_t* live : {&pools[0], &pools[2], &pools[3]})
        fill(*live, 30000);
    expect_disjoint();
    for (live_t& live : pools) {
        for (char* block : live.blocks)
            util_pool_free(&live.pool, block);
        util_pool_release(&live.pool);
    }
}

// The pages of a pool (util_pool_take and util_pool_give work on them in
// every build). Blocks given back in any order are handed out again without
// a new page and without handing out a block still in use; a page that got
// all its blocks back while another page served hands them out in address
// order again, as a fresh one does; released pages serve the next pool that
// grows.
TEST(Pool, PagesHandTheirBlocksOutAgain) {
    struct case_t {
        std::size_t size;
        int pages;            // taken full, so that every page has handed out all its blocks
        int given_back_every; // every n-th block goes back (1: all of them)
        bool shuffled;        // in random order, else in reverse order of taking
    };
    const case_t cases[] = {
        {24, 8, 1, true},   // all back, in random order
        {24, 8, 1, false},  // all back, last taken first
        {56, 6, 3, true},   // every third back
        {8, 3, 2, true},    // the smallest blocks, every other one back
        {128, 2, 1, true},  // whole cache lines: blocks start on a line
        {3000, 3, 1, true}, // pages larger than the usual size
    };
    auto count_pages = [](const util_pool_t& pool) {
        int count = 0;
        for (util_pool_page_t* page = pool.pages; page; page = page->next_page)
            count++;
        return count;
    };
    std::mt19937 random(7);
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.size);
        SCOPED_TRACE(c.given_back_every);
        util_pool_t pool = util_pool_of(c.size);
        EXPECT_EQ(pool.page_bytes & (pool.page_bytes - 1), 0u);
        EXPECT_GE(pool.page_blocks, 64u);
        std::vector<char*> blocks;
        int count = c.pages * (int)pool.page_blocks;
        for (int i = 0; i < count; i++) {
            char* block = (char*)util_pool_take(&pool);
            EXPECT_EQ((std::uintptr_t)block % (pool.size % 64 == 0 ? 64 : sizeof(void*)), 0u);
            memset(block, i & 0x7f, pool.size);
            blocks.push_back(block);
        }
        EXPECT_EQ(count_pages(pool), c.pages);
        EXPECT_EQ(std::set<char*>(blocks.begin(), blocks.end()).size(), blocks.size());
        /* some blocks go back, the others keep their contents */
        std::vector<char*> given, kept;
        for (int i = 0; i < count; i++)
            (i % c.given_back_every == 0 ? given : kept).push_back(blocks[i]);
        if (c.shuffled)
            std::shuffle(given.begin(), given.end(), random);
        else
            std::reverse(given.begin(), given.end());
        util_pool_page_t* serving = pool.page;
        for (char* block : given)
            util_pool_give(&pool, block);
        /* as many blocks again: exactly those given back, on the same pages */
        std::vector<char*> again;
        for (std::size_t i = 0; i < given.size(); i++) {
            char* block = (char*)util_pool_take(&pool);
            memset(block, 0x55, pool.size);
            again.push_back(block);
        }
        EXPECT_EQ(count_pages(pool), c.pages);
        EXPECT_EQ(std::set<char*>(again.begin(), again.end()),
                  std::set<char*>(given.begin(), given.end()));
        for (std::size_t i = 0; i < blocks.size(); i++) {
            if (i % c.given_back_every != 0) {
                ASSERT_EQ(blocks[i][pool.size - 1], (char)(i & 0x7f));
            }
        }
        /* a page that held no block hands its blocks out in address order
           (the serving one hands out the blocks given back to it first) */
        for (std::size_t i = 1; c.given_back_every == 1 && i < again.size(); i++) {
            util_pool_page_t* page = util_pool_page_of(&pool, again[i]);
            if (page != serving && page == util_pool_page_of(&pool, again[i - 1])) {
                ASSERT_EQ(again[i], again[i - 1] + pool.size);
            }
        }
        /* released pages serve the next pool of their page size */
        for (char* block : again)
            util_pool_give(&pool, block);
        for (char* block : kept)
            util_pool_give(&pool, block);
        std::set<util_pool_page_t*> released;
        for (util_pool_page_t* page = pool.pages; page; page = page->next_page)
            released.insert(page);
        util_pool_release(&pool);
        EXPECT_EQ(pool.pages, nullptr);
        if (pool.page_bytes == util_pool_page_bytes) {
            util_pool_t next = util_pool_of(c.size + 8);
            EXPECT_EQ(released.count(util_pool_page_of(&next, util_pool_take(&next))), 1u);
            util_pool_release(&next);
        }
    }
}

// A page whose blocks all came back, while the pool serves from another,
// leaves the pool: the next pool that grows takes it up, and the first pool
// keeps its other pages and blocks; a page given back only in part stays.
TEST(Pool, EmptiedPageServesAnotherPool) {
    util_pool_t pool = util_pool_of(48), other = util_pool_of(40);
    ASSERT_EQ(pool.page_bytes, util_pool_page_bytes);
    auto holds = [](const util_pool_t& owner, util_pool_page_t* page) {
        for (util_pool_page_t* p = owner.pages; p; p = p->next_page)
            if (p == page)
                return true;
        return false;
    };
    /* three pages taken full and a block of a fourth */
    std::vector<char*> blocks;
    for (std::size_t i = 0; i < 3 * pool.page_blocks + 1; i++) {
        blocks.push_back((char*)util_pool_take(&pool));
        memset(blocks.back(), (int)(i & 0x7f), pool.size);
    }
    util_pool_page_t* first = util_pool_page_of(&pool, blocks[0]);
    util_pool_page_t* second = util_pool_page_of(&pool, blocks[pool.page_blocks]);
    /* the second page gets all but one block back, the first all of them */
    for (std::size_t i = pool.page_blocks + 1; i < 2 * pool.page_blocks; i++)
        util_pool_give(&pool, blocks[i]);
    for (std::size_t i = 0; i < pool.page_blocks; i++)
        util_pool_give(&pool, blocks[i]);
    EXPECT_FALSE(holds(pool, first));
    EXPECT_TRUE(holds(pool, second));
    EXPECT_EQ(pool.with_free, second);
    /* the other pool grows into the emptied page */
    char* taken = (char*)util_pool_take(&other);
    EXPECT_EQ(util_pool_page_of(&other, taken), first);
    EXPECT_TRUE(holds(other, first));
    memset(taken, 0x33, other.size);
    /* the kept blocks kept their contents */
    EXPECT_EQ(blocks[pool.page_blocks][0], (char)(pool.page_blocks & 0x7f));
    for (std::size_t i = 2 * pool.page_blocks; i < blocks.size(); i++)
        ASSERT_EQ(blocks[i][pool.size - 1], (char)(i & 0x7f));
    util_pool_give(&other, taken);
    util_pool_release(&other);
    util_pool_release(&pool);
}

} // namespace
