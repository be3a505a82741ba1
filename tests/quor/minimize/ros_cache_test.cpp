// The cache of reduced off-sets: its capacity and size limit, the order of
// its lookups, the eviction of the least used entry, and off-sets too large
// to be stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minimize/minimize_internal.h"
#include "minimize_helpers.h"

namespace {

using Texts = std::vector<std::string>;

// The cube and hit count of every cache entry, in entry order.
std::vector<std::string> entries() {
    std::vector<std::string> texts;
    for (int k = 0; k < N_ROS; k++)
        texts.push_back(std::string(pc1(ROS_array[k].cube)) + " " +
                        std::to_string(ROS_array[k].hits));
    return texts;
}

// A cover of n copies of one cube.
set_family_t* copies(const char* text, int n) {
    set_family_t* F = nc_new_cover(n);
    set_t c = parse_cube(text);
    for (int i = 0; i < n; i++)
        sf_addset(F, c);
    set_free(c);
    return F;
}

// Two entries per cube of F; off-sets above 1000000 div (2 x cubes) are not
// stored; an empty F gives no room and keeps the previous size limit.
TEST(ReducedOffsetCache, CapacityAndSizeLimit) {
    FlagGuard flags;
    CubeSpaceGuard space(3, {});
    set_family_t* D = nc_new_cover(1);
    struct Case {
        int cubes;
        int store, size_store;
    } const cases[] = {{600, 1200, 833}, {1, 2, 500000}, {0, 0, 500000}, {7, 14, 71428}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cubes);
        set_family_t* F = copies("1-0", c.cubes);
        init_ROS(F, D, 1, 3, cube.num_parts);
        EXPECT_EQ(ROS_max_store, c.store);
        EXPECT_EQ(ROS_max_size_store, c.size_store);
        EXPECT_EQ(N_ROS, 0);
        EXPECT_EQ(ROS, nullptr);
        close_ROS();
        sf_free(F);
    }
    sf_free(D);
}

// Lookups in entry order by containment, hits counted; the current off-set
// serves a cube containing its cube without a lookup; a full cache replaces
// the entry with the fewest hits, the earliest one on ties.
TEST(ReducedOffsetCache, LookupAndEviction) {
    FlagGuard flags;
    CubeSpaceGuard space(3, {});
    set_family_t* F = parse_cover({"000", "111"}); // room for four entries
    set_family_t* D = parse_cover({"---"});
    set_family_t* P = parse_cover({"000", "001", "010", "011", "100", "101"});
    set_family_t* Q = parse_cover({"10-", "0-0"});
    init_ROS(F, D, 1, 3, 0); // no grouping: one off-set per request

    for (int i = 0; i < 4; i++)
        get_ROS(i, P, nullptr);
    EXPECT_EQ(entries(), (Texts{"000 1", "001 1", "010 1", "011 1"}));

    /* hits */
    get_ROS(0, P, nullptr);
    get_ROS(2, P, nullptr);
    get_ROS(0, P, nullptr);
    EXPECT_EQ(entries(), (Texts{"000 3", "001 1", "010 2", "011 1"}));

    /* the least used entries go, the earliest first */
    get_ROS(4, P, nullptr);
    EXPECT_EQ(entries(), (Texts{"000 3", "100 1", "010 2", "011 1"}));
    set_family_t* current = get_ROS(5, P, nullptr);
    EXPECT_EQ(entries(), (Texts{"000 3", "101 1", "010 2", "011 1"}));
    EXPECT_EQ(current, ROS_array[1].ROS);

    /* "10-" contains the current cube "101": no lookup, no hit */
    EXPECT_EQ(get_ROS(0, Q, nullptr), current);
    EXPECT_EQ(entries(), (Texts{"000 3", "101 1", "010 2", "011 1"}));

    /* "0-0" contains "000" and "010": the first entry serves */
    EXPECT_EQ(get_ROS(1, Q, nullptr), ROS_array[0].ROS);
    EXPECT_EQ(entries(), (Texts{"000 4", "101 1", "010 2", "011 1"}));
    EXPECT_STREQ(pc1(ROS_cube), "000");

    close_ROS();
    sf_free(F);
    sf_free(D);
    sf_free(P);
    sf_free(Q);
}

// Requests group a cube with the cubes after it while their intersection has
// parts: every cube of the group then finds the same off-set.
TEST(ReducedOffsetCache, GroupedRequest) {
    FlagGuard flags;
    CubeSpaceGuard space(3, {});
    set_family_t* F = parse_cover({"1--", "-1-", "0-1"});
    set_family_t* D = nc_new_cover(1);
    init_ROS(F, D, 1, 3, cube.num_parts);
    set_family_t* BB = get_ROS(0, F, nullptr);
    /* 1-- AND -1- AND 0-1 has no part of the first variable, but parts */
    EXPECT_STREQ(pc1(ROS_cube), "?11");
    EXPECT_EQ(get_ROS(1, F, nullptr), BB);
    EXPECT_EQ(get_ROS(2, F, nullptr), BB);
    EXPECT_EQ(N_ROS, 1);
    close_ROS();
    sf_free(F);
    sf_free(D);
}

// An off-set above the size limit stays current without being stored; the
// next request that it does not serve replaces it.
TEST(ReducedOffsetCache, LargeOffsetIsNotStored) {
    FlagGuard flags;
    CubeSpaceGuard space(3, {});
    set_family_t* F = copies("111", 200000); // off-sets of more than 2 cubes are not stored
    set_family_t* D = nc_new_cover(1);
    set_family_t* whole = parse_cover({"---", "---", "---"}); // masks: the whole space
    set_family_t* Q = parse_cover({"111", "11-", "0--"});
    init_ROS(F, D, 1, 3, 0);
    ASSERT_EQ(ROS_max_size_store, 2);

    set_family_t* large = get_ROS(0, Q, whole);
    EXPECT_EQ(cover_text(large), (Texts{"--0", "-0-", "0--"}));
    EXPECT_EQ(N_ROS, 0);
    EXPECT_EQ(ROS, large);

    /* it serves a cube containing its cube */
    EXPECT_EQ(get_ROS(1, Q, whole), large);

    /* a cube outside it: every cube of F misses it, its off-set is everything */
    set_family_t* other = get_ROS(2, Q, whole);
    EXPECT_EQ(cover_text(other), (Texts{"---"}));
    EXPECT_EQ(entries(), (Texts{"0-- 1"}));

    close_ROS();
    sf_free(F);
    sf_free(D);
    sf_free(whole);
    sf_free(Q);
}

} // namespace
