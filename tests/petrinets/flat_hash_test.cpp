// Open-addressing hash sets and maps: insertion, repeats, lookups across
// growth, and the free-slot key that is never found.
#include <gtest/gtest.h>

#include <cstdint>

#include "petrinets/pn_flat_hash.h"

namespace {

struct Identity {
    std::size_t operator()(std::uint32_t key) const noexcept { return key; }
};

TEST(FlatHash, SetKeepsEachKeyOnceAcrossGrowth) {
    FlatHashSet<std::uint32_t, Identity> set(0);
    EXPECT_FALSE(set.contains(5));
    /* keys that collide in the low bits, far more than the first table holds */
    for (std::uint32_t key = 1; key <= 5000; ++key)
        EXPECT_TRUE(set.insert(key << 12));
    for (std::uint32_t key = 1; key <= 5000; ++key)
        EXPECT_FALSE(set.insert(key << 12));
    EXPECT_EQ(set.size(), 5000u);
    EXPECT_TRUE(set.contains(4096));
    EXPECT_FALSE(set.contains(4097));
    EXPECT_FALSE(set.contains(0)) << "the free-slot key is never found";
}

TEST(FlatHash, MapFindsValues) {
    FlatHashMap<std::uint32_t, int, Identity> map(0);
    EXPECT_EQ(map.find(3), nullptr);
    for (std::uint32_t key = 1; key <= 1000; ++key)
        EXPECT_TRUE(map.insert(key * 7, static_cast<int>(key)));
    EXPECT_FALSE(map.insert(7, 99));
    ASSERT_NE(map.find(7), nullptr);
    EXPECT_EQ(*map.find(7), 1) << "a repeated insertion changes nothing";
    EXPECT_EQ(*map.find(7000), 1000);
    EXPECT_EQ(map.find(8), nullptr);
    EXPECT_FALSE(map.contains(0));
}

} // namespace
