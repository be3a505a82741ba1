// dyn_arr: growth, exact copies, removal by predicate, moves; arrays whose
// blocks come from an arena.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "petrinets/dyn_arr.h"
#include "petrinets/pn_array_arena.h"

namespace {

std::vector<int> items(const dyn_arr<int>& array) {
    return {array.begin(), array.end()};
}

TEST(DynArr, GrowsToTwiceTheSizePlusFour) {
    const struct {
        unsigned appends;
        unsigned capacity;
    } cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 12}, {12, 12}, {13, 28}, {29, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appends);
        dyn_arr<int> array;
        for (unsigned i = 0; i < c.appends; ++i)
            array.push_back(int(i));
        EXPECT_EQ(array.size(), c.appends);
        EXPECT_EQ(array.capacity(), c.capacity);
        std::vector<int> expected;
        for (unsigned i = 0; i < c.appends; ++i)
            expected.push_back(int(i));
        EXPECT_EQ(items(array), expected);
    }
}

TEST(DynArr, CopyHoldsExactlyItsElements) {
    const std::vector<std::vector<int>> cases = {{}, {7}, {1, 2, 3, 4, 5}};
    for (const std::vector<int>& elements : cases) {
        SCOPED_TRACE(elements.size());
        dyn_arr<int> source;
        for (int x : elements)
            source.push_back(x);
        dyn_arr<int> copy(source);
        EXPECT_EQ(items(copy), elements);
        EXPECT_EQ(copy.capacity(), copy.size());
        if (elements.empty())
            EXPECT_EQ(copy.data(), nullptr);
        else
            EXPECT_NE(copy.data(), source.data());
        /* the copy is independent of its source */
        source.push_back(99);
        EXPECT_EQ(items(copy), elements);
    }
}

TEST(DynArr, EraseRemoveIfKeepsOrderAndBlock) {
    dyn_arr<int> array;
    for (int x : {1, 2, 3, 4, 5, 6})
        array.push_back(x);
    const int* block = array.data();
    array.erase_remove_if([](int x) { return x % 2 == 0; });
    EXPECT_EQ(items(array), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(array.capacity(), 12u);
    EXPECT_EQ(array.data(), block);
    array.erase_remove_if([](int) { return true; });
    EXPECT_TRUE(array.empty());
}

TEST(DynArr, MoveTakesTheBlock) {
    dyn_arr<int> source;
    source.push_back(1);
    const int* block = source.data();
    dyn_arr<int> moved(std::move(source));
    EXPECT_EQ(moved.data(), block);
    EXPECT_EQ(source.data(), nullptr);
    EXPECT_EQ(source.size(), 0u);
    dyn_arr<int> assigned;
    assigned.push_back(5);
    assigned = std::move(moved);
    EXPECT_EQ(items(assigned), (std::vector<int>{1}));
}

// Arrays filled from an arena grow as the others do and keep their
// elements; an outgrown block serves the next array of its size; an array
// grown without the arena leaves the arena's block for one of its own.
TEST(DynArr, ArenaBlocksGrowAndAreReused) {
    PetriNets::ArrayArena arena;
    dyn_arr<int> first, second;
    for (int i = 0; i < 5; ++i)
        first.push_back(i, arena);
    EXPECT_EQ(items(first), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(first.capacity(), 12u);

    /* the block of 4 that `first` outgrew is taken again */
    second.push_back(7, arena);
    const int* reused = second.data();
    dyn_arr<int> third;
    third.reserve(4, arena);
    EXPECT_NE(third.data(), reused);
    EXPECT_EQ(third.capacity(), 4u);

    /* growth without the arena: a block of its own, elements kept */
    for (int i = 0; i < 4; ++i)
        third.push_back(i);
    third.push_back(4);
    EXPECT_EQ(items(third), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(third.capacity(), 12u);

    /* a copy of an arena array owns its block */
    dyn_arr<int> copy(first);
    EXPECT_EQ(items(copy), items(first));
    EXPECT_NE(copy.data(), first.data());

    /* a reserve sizes only an array without a block */
    dyn_arr<int> sized;
    sized.reserve(3, arena);
    for (int x : {9, 8, 7})
        sized.push_back(x, arena);
    EXPECT_EQ(sized.capacity(), 3u);
    sized.reserve(10, arena);
    EXPECT_EQ(sized.capacity(), 3u);
    EXPECT_EQ(items(sized), (std::vector<int>{9, 8, 7}));
}

// Reserved blocks of every size, the largest well past a regular chunk's
// 512 pointers, and their growth stay inside the arena's chunks; a guard
// array taken after each keeps its elements while the big one fills.
TEST(DynArr, ArenaBlocksOfAnySizeStayInsideTheArena) {
    for (std::uint32_t count : {4u, 511u, 512u, 513u, 1000u, 5000u, 40000u}) {
        SCOPED_TRACE(count);
        PetriNets::ArrayArena arena;
        dyn_arr<void*> big, guard;
        big.reserve(count, arena);
        guard.reserve(4, arena);
        for (int i = 0; i < 4; ++i)
            guard.push_back(&guard, arena);
        EXPECT_TRUE(arena.holds(big.data(), count * sizeof(void*)));
        EXPECT_TRUE(arena.holds(guard.data(), 4 * sizeof(void*)));
        for (std::uint32_t i = 0; i < 2 * count + 1; ++i)
            big.push_back(&big, arena);
        EXPECT_TRUE(arena.holds(big.data(), big.capacity() * sizeof(void*)));
        EXPECT_EQ(big.size(), 2 * count + 1);
        EXPECT_EQ(std::count(big.begin(), big.end(), &big), 2 * count + 1);
        EXPECT_EQ(std::count(guard.begin(), guard.end(), &guard), 4);
    }
}

} // namespace
