// Cover manipulation: unravelling, the cube orders, the fixed pseudo-random
// permutation and output cofactors.
#include <gtest/gtest.h>

#include "../exact_text.h"
#include "cube_helpers.h"

namespace {

using Texts = std::vector<std::string>;

// Unlike cover_text this keeps the order of the family, which is what the sorting and unravelling
// tests check. Each text is copied into a string before pc1 is called again.
std::vector<std::string> in_order(const set_family_t* F) {
    std::vector<std::string> cubes;
    for (int i = 0; i < F->count; i++)
        cubes.push_back(pc1(sf_set(F, i)));
    return cubes;
}

TEST(Unravel, Ranges) {
    struct Case {
        const char* name;
        Texts cover;
        int start, end;
        Texts unravelled;
    };
    // Each variable in the range that has several parts is split into single parts, so a cube
    // gives the product of their part counts: 3 * 2 = 6 in the first case. A variable with no part
    // counts as one choice, so the void cube "0 000 11" still gives two.
    const Case cases[] = {
        {"3 parts by 2 parts, the first variable slowest",
         {"- 111 11"},
         1,
         2,
         {"- 100 10", "- 100 01", "- 010 10", "- 010 01", "- 001 10", "- 001 01"}},
        {"one part or none stays",
         {"1 010 11", "0 000 11"},
         1,
         2,
         {"1 010 10", "1 010 01", "0 000 10", "0 000 01"}},
        {"two of three parts", {"1 101 10"}, 1, 2, {"1 100 10", "1 001 10"}},
        {"a binary variable in the range", {"- 110 11"}, 0, 0, {"0 110 11", "1 110 11"}},
        {"variables outside the range stay", {"- 111 11"}, 2, 2, {"- 111 10", "- 111 01"}},
        {"no cube", {}, 0, 2, {}},
    };
    CubeSpaceGuard space(1, {3, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_family_t* R = unravel_range(parse_cover(c.cover), c.start, c.end);
        EXPECT_EQ(in_order(R), c.unravelled);
        EXPECT_EQ(R->capacity, R->count); // sized exactly
        for (int i = 0; i < R->count; i++)
            EXPECT_EQ(sf_set(R, i)[0] & ~SET_WORD_MASK, 0u); // clear headers
        sf_free(R);
    }

    /* unravel runs to the last variable */
    set_family_t* R = unravel(parse_cover({"- 011 11"}), 1);
    EXPECT_EQ(in_order(R), (Texts{"- 010 10", "- 010 01", "- 001 10", "- 001 01"}));
    sf_free(R);
}

TEST(UnravelDeathTest, UnreasonableExpansion) {
    // The child calls exit(0) if unravel returns, so an expansion that is not refused fails on the
    // exit code.
    EXPECT_EXIT(
        {
            CubeSpaceGuard space(20, {}); // 2^20 cubes
            unravel(parse_cover({"--------------------"}), 0);
            std::exit(0);
        },
        testing::ExitedWithCode(1),
        quor_test::exact("espresso: unreasonable expansion in unravel\n"));
}

// Just below the limit: 2^19 cubes.
TEST(Unravel, LargestExpansion) {
    CubeSpaceGuard space(19, {});
    // The first variable changes slowest, so the cubes run like binary numbers from all zeros to
    // all ones.
    OwnedFamily R(unravel(parse_cover({"-------------------"}), 0));
    EXPECT_EQ(R->count, 1 << 19);
    EXPECT_STREQ(pc1(sf_set(R.get(), 0)), "0000000000000000000");
    EXPECT_STREQ(pc1(sf_set(R.get(), R->count - 1)), "1111111111111111111");
}

// A part weighs as much as the number of cubes that hold it, and a cube weighs the sum of its
// parts. "11-" has parts 1, 3, 4 and 5, which gives 2 + 3 + 2 + 3 = 10.
TEST(CoverSort, MiniSort) {
    CubeSpaceGuard space(3, {});
    // part weights: 0:1 1:2 2:2 3:3 4:2 5:3; cube weights 10, 12, 9
    set_family_t* A = mini_sort(parse_cover({"11-", "1--", "0-1"}), ascend);
    EXPECT_EQ(in_order(A), (Texts{"0-1", "11-", "1--"}));
    EXPECT_EQ(set_stamp(sf_set(A, 0)), 9);
    EXPECT_EQ(set_stamp(sf_set(A, 2)), 12);
    set_family_t* D = mini_sort(A, descend);
    EXPECT_EQ(in_order(D), (Texts{"1--", "11-", "0-1"}));
    sf_free(D);
}

TEST(CoverSort, SortReduce) {
    CubeSpaceGuard space(3, {});
    set_family_t* T = sort_reduce(parse_cover({"011", "0-1", "10-", "1--"}));
    EXPECT_EQ(in_order(T), (Texts{"1--", "10-", "0-1", "011"}));
    // The key is 128 times the number of variables less the distance to the largest cube, plus the
    // number of parts. "1--" is the largest itself: distance 0, 5 parts. "0-1" is at distance 1
    // from it with 4 parts, hence 2 * 128 + 4.
    EXPECT_EQ(set_stamp(sf_set(T, 0)), 3 * 128 + 5);
    EXPECT_EQ(set_stamp(sf_set(T, 2)), 2 * 128 + 4);
    sf_free(T);

    set_family_t* empty = sf_new(4, cube.num_parts);
    // An empty family comes back as the same pointer, so it is freed only once.
    EXPECT_EQ(sort_reduce(empty), empty);
    sf_free(empty);
}

TEST(CoverSort, SizeAndLexicalOrders) {
    CubeSpaceGuard space(3, {});
    set_family_t* S = size_sort(parse_cover({"011", "0-1", "---", "10-", "1--"}));
    ASSERT_EQ(S->count, 5);
    // "0-1" and "10-" both have four parts and may come in either order, so only the sizes are
    // compared; the two ends have no tie.
    for (int i = 1; i < S->count; i++)
        EXPECT_GE(set_ord(sf_set(S, i - 1)), set_ord(sf_set(S, i)));
    EXPECT_STREQ(pc1(sf_set(S, 0)), "---");
    EXPECT_STREQ(pc1(sf_set(S, 4)), "011");

    set_family_t* L = lex_sort(S);
    ASSERT_EQ(L->count, 5);
    for (int i = 1; i < L->count; i++) {
        set_t a = sf_set(L, i - 1), b = sf_set(L, i);
        EXPECT_LE(lex_order(&a, &b), 0);
    }
    sf_free(L);
}

TEST(CoverSort, RandomOrder) {
    CubeSpaceGuard space(2, {});
    set_family_t* F = parse_cover({"00", "01", "10", "11"});
    EXPECT_EQ(random_order(F), F);
    // 3 with 997 mod 3 = 1, 2 with 997 mod 2 = 1, 1 with 0
    EXPECT_EQ(in_order(F), (Texts{"10", "00", "11", "01"}));
    sf_free(F);
}

TEST(OutputCofactor, ToAndFrom) {
    CubeSpaceGuard space(2, {3});
    set_family_t* T = parse_cover({"01 101", "1- 010", "-- 111"});
    set_flag(sf_set(T, 0), PRIME_FLAG);
    int first = cube.var_first_part[2];

    // Only cubes that hold the chosen output part are taken, and their output is made full: "01
    // 101" becomes "01 111" while "1- 010" is left out. T itself is not changed and serves again
    // below.
    set_family_t* C = cof_output(T, first);
    EXPECT_EQ(in_order(C), (Texts{"01 111", "-- 111"}));
    EXPECT_FALSE(test_flag(sf_set(C, 0), PRIME_FLAG));
    // This works in place and returns its argument: the output of each cube is cut down to the one
    // given part.
    EXPECT_EQ(uncof_output(C, first + 1), C);
    EXPECT_EQ(in_order(C), (Texts{"01 010", "-- 010"}));
    EXPECT_EQ(uncof_output(nullptr, first), nullptr);

    set_family_t* none = cof_output(T, first + 1);
    EXPECT_EQ(in_order(none), (Texts{"1- 111", "-- 111"}));
    sf_free(none);
    sf_free(C);
    sf_free(T);
}

} // namespace
