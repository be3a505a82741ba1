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

} // namespace
