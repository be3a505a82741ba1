// Pools of fixed-size blocks: blocks handed out, given back and reused, and
// the release of a pool's memory.
#include <gtest/gtest.h>

#include <cstring>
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
        EXPECT_EQ(pool.chunks, nullptr);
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

} // namespace
