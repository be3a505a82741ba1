// Set-family containment and sorting: duplicates and contained sets, the
// union of containment-free families, row tracking and distance-1 merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "cube_helpers.h"

namespace {

using Sets = std::vector<std::vector<int>>;

TEST(Containment, FamilyReductions) {
    struct Case {
        const char* name;
        set_family_t* (*reduce)(set_family_t*);
        Sets input, expected;
    };
    // Ties in size go by the words of the set. In the ascending case {0, 1, 2} goes because it
    // holds {1, 2}; the single {3} leads, then {1, 2}, {2, 5} and {4, 5} follow with words 6, 36
    // and 48. The descending reductions turn both size and word order round.
    const Case cases[] = {
        {"contain", sf_contain, {{0, 1}, {0}, {0}}, {{0, 1}}},
        {"reverse contain", sf_rev_contain, {{0, 1}, {0}, {0}}, {{0}}},
        {"duplicates", sf_dupl, {{0, 1}, {0}, {0}}, {{0, 1}, {0}}},
        {"contain, descending order",
         sf_contain,
         {{3}, {0, 1, 2}, {1, 2}, {4, 5}, {0, 1, 2}, {2}},
         {{0, 1, 2}, {4, 5}, {3}}},
        {"reverse contain, ascending order",
         sf_rev_contain,
         {{0, 1, 2}, {1, 2}, {4, 5}, {3}, {2, 5}},
         {{3}, {1, 2}, {2, 5}, {4, 5}}},
        {"contain of nothing", sf_contain, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_family_t* A = sf_new((int)c.input.size(), 40);
        for (const auto& elements : c.input) {
            set_t s = set_clear(sf_set(A, A->count++), 40);
            for (int e : elements)
                set_insert(s, e);
        }
        // The reduction takes the input family over, so only its result gets an owner here.
        OwnedFamily R(c.reduce(A));
        EXPECT_EQ(R->sf_size, 40);
        EXPECT_EQ(family_elements(R.get()), c.expected);
        for (int i = 0; i < R->count; i++) // stamped with the sizes
            EXPECT_EQ(set_stamp(sf_set(R.get(), i)), (int)c.expected[i].size());
    }
}

TEST(Containment, SortStampsAndKeepsTheLastOfARun) {
    OwnedFamily A(make_family(40, {{5}, {0, 1}, {5}, {39}}));
    // The order is by size first, so {0, 1} leads. Among the single sets {39} comes first because
    // its bit lies in the second data word, and the last word is compared before the earlier ones.
    set_t* A1 = sf_sort(A.get(), descend);
    EXPECT_EQ(set_stamp(sf_set(A.get(), 1)), 2);
    EXPECT_EQ(A1[0], sf_set(A.get(), 1));
    EXPECT_EQ(A1[4], nullptr);
    // Dropping one {5} leaves three pointers, and the closing null moves from index 4 down to
    // index 3.
    EXPECT_EQ(rm_equal(A1, descend), 3);
    EXPECT_EQ(A1[3], nullptr);
    /* {39} sorts before the two {5}; the later {5} of the run is kept */
    EXPECT_EQ(A1[1], sf_set(A.get(), 3));
    // The two {5} compare equal, so the sort may leave either one last; the check accepts both
    // pointers.
    EXPECT_TRUE(A1[2] == sf_set(A.get(), 0) || A1[2] == sf_set(A.get(), 2));
    free(A1);
}

TEST(Containment, TwoArraysInStep) {
    // sf_contain also sorts and stamps its result, which the array routines below depend on. A
    // becomes {0, 1, 2}, {7, 8}, {3} and B becomes {9, 10}, {7, 8}, {3, 4}, {0, 1}.
    OwnedFamily A(sf_contain(make_family(40, {{0, 1, 2}, {3}, {7, 8}})));
    OwnedFamily B(sf_contain(make_family(40, {{0, 1}, {3, 4}, {7, 8}, {9, 10}})));
    set_t* A1 = sf_list(A.get());
    set_t* B1 = sf_list(B.get());
    set_t* E1 = (set_t*)malloc(sizeof(set_t) * 5);
    // Common sets must come out first: {7, 8} leaves both arrays and is kept once in E1. The
    // containment passes that follow would not drop an equal set.
    EXPECT_EQ(rm2_equal(A1, B1, E1, descend), 1);
    EXPECT_EQ(elements_of(E1[0]), (std::vector<int>{7, 8}));
    EXPECT_EQ(E1[0], sf_set(A.get(), 1)); // A's pointer
    EXPECT_EQ(rm2_contain(A1, B1), 1);    // {3} goes into {3, 4}
    EXPECT_EQ(elements_of(A1[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(rm2_contain(B1, A1), 2); // {0, 1} goes into {0, 1, 2}
    // One set is left in A1, two in B1 and one in E1, which makes the count of 4. The merge
    // interleaves the three sorted arrays into one descending family and takes the arrays over, so
    // no free follows.
    OwnedFamily R(sf_merge(A1, B1, E1, 4, 40));
    EXPECT_EQ(family_elements(R.get()), (Sets{{0, 1, 2}, {9, 10}, {7, 8}, {3, 4}}));
}

TEST(Containment, EqualSizeNeverContains) {
    OwnedFamily A(make_family(8, {{0, 1}}));
    OwnedFamily B(make_family(8, {{0, 1}}));
    // Sizes are stamped by hand because no sort has run. Only a set with a larger stamp is looked
    // at as a container, so the twin in B does not remove the set in A; duplicates are the
    // business of rm2_equal.
    put_set_stamp(sf_set(A.get(), 0), 2);
    put_set_stamp(sf_set(B.get(), 0), 2);
    set_t* A1 = sf_list(A.get());
    set_t* B1 = sf_list(B.get());
    EXPECT_EQ(rm2_contain(A1, B1), 1);
    free(A1);
    free(B1);
}

TEST(Containment, Union) {
    struct Case {
        const char* name;
        Sets a, b, expected;
    };
    // In "contained both ways" each side loses one set: {0, 1} lies in {0, 1, 2} of the first
    // family and {3} lies in {3, 4} of the second.
    const Case cases[] = {
        {"the same set", {{4}}, {{4}}, {{4}}},
        {"contained both ways", {{0, 1, 2}, {3}}, {{0, 1}, {3, 4}}, {{0, 1, 2}, {3, 4}}},
        {"disjoint", {{1}}, {{0, 2}, {5}}, {{0, 2}, {5}, {1}}},
        {"one empty", {}, {{0}, {1}}, {{1}, {0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_family_t* A = sf_new(4, 40);
        set_family_t* B = sf_new(4, 40);
        for (const auto& elements : c.a) {
            set_t s = set_clear(sf_set(A, A->count++), 40);
            for (int e : elements)
                set_insert(s, e);
        }
        for (const auto& elements : c.b) {
            set_t s = set_clear(sf_set(B, B->count++), 40);
            for (int e : elements)
                set_insert(s, e);
        }
        // Both operands go through sf_contain first, since the union expects sorted, stamped
        // families with no containment inside either one.
        OwnedFamily R(sf_union(sf_contain(A), sf_contain(B)));
        EXPECT_EQ(family_elements(R.get()), c.expected);
    }
}

TEST(Containment, RowsFollowTheirSets) {
    set_family_t* A = make_family(8, {{0}, {0, 1}, {2}, {0, 1}, {3, 4, 5}});
    int rows[] = {10, 11, 12, 13, 14};
    // The row array is rearranged in place to match the result: rows[i] belongs to set i. {0} is
    // dropped with its row 10, and of the twin sets {0, 1} either row may survive, 11 or 13.
    OwnedFamily R(sf_ind_contain(A, rows));
    ASSERT_EQ(family_elements(R.get()), (Sets{{3, 4, 5}, {0, 1}, {2}}));
    EXPECT_EQ(rows[0], 14);
    EXPECT_TRUE(rows[1] == 11 || rows[1] == 13);
    EXPECT_EQ(rows[2], 12);
}

TEST(Containment, UnlistCopiesHeaders) {
    OwnedFamily A(make_family(40, {{0}, {39}}));
    set_flag(sf_set(A.get(), 1), PRIME_FLAG);
    set_t* A1 = sf_list(A.get());
    std::swap(A1[0], A1[1]);
    // The copy follows the order of the pointers, not that of A, so after the swap {39} comes
    // first and must bring its flag along.
    OwnedFamily R(sf_unlist(A1, 2, 40));
    EXPECT_EQ(family_elements(R.get()), (Sets{{39}, {0}}));
    EXPECT_TRUE(test_flag(sf_set(R.get(), 0), PRIME_FLAG));
}

TEST(Containment, DistanceOneMerge) {
    CubeSpaceGuard space(2, {});
    // Variable 1 owns parts 2 and 3. Outside them both sets are {0}, so they become one set with
    // the union of their parts, {0, 2, 3}.
    OwnedFamily merged(d1merge(make_family(4, {{0, 3}, {0, 2}}), 1));
    EXPECT_EQ(family_elements(merged.get()), (Sets{{0, 2, 3}}));

    /* cubes that differ elsewhere stay apart */
    OwnedFamily apart(d1merge(make_family(4, {{0, 3}, {1, 2}}), 1));
    EXPECT_EQ(apart->count, 2);

    // With every part in the mask nothing is left to tell the sets apart, so all three fall into
    // one run and are joined.
    OwnedSet mask = make_set(4, {0, 1, 2, 3});
    OwnedFamily all(dist_merge(make_family(4, {{0, 3}, {1, 2}, {1, 3}}), mask.get()));
    EXPECT_EQ(family_elements(all.get()), (Sets{{0, 1, 2, 3}}));
}

// Random families large enough for the indexed scans, against a plain
// all-pairs reference: the same sets kept, in the same order.
class LargeFamilies : public ::testing::Test {
  protected:
    static constexpr int indexed_size = 256; // the scans index families this large

    // count random sets of size elements drawn from `spread` elements spaced
    // evenly over them, each in with a per-set chance, so that many sets lie
    // in others.
    Sets random_sets(int count, int size, int spread) {
        Sets sets;
        for (int i = 0; i < count; i++) {
            // The chance is 30 to 69 percent, drawn once per set, so sparse sets can fall inside
            // dense ones.
            int chance = 30 + (int)(random() % 40);
            std::vector<int> elements;
            // Elements are added in rising order, which inside() relies on. With 32 elements over
            // a size of 40, e = 4 gives 5 and e = 31 gives 38. A spread above the size would
            // repeat elements.
            for (int e = 0; e < spread; e++)
                if (random() % 100 < chance)
                    elements.push_back(e * size / spread);
            sets.push_back(elements);
        }
        return sets;
    }

    static set_family_t* family_of(const Sets& sets, int size) { return make_family(size, sets); }

    static bool inside(const std::vector<int>& small, const std::vector<int>& large) {
        // std::includes needs both ranges in ascending order.
        return std::includes(large.begin(), large.end(), small.begin(), small.end());
    }

    // The distinct sets with no other set strictly above (reverse: below)
    // them, in the order the reductions give.
    static Sets reference(const Sets& sets, int size, bool reverse) {
        Sets kept;
        for (const auto& a : sets) {
            bool covered = false;
            // A set equal to a is passed over here, so twins do not cover each other; the search
            // in kept then lets only the first of them in.
            for (const auto& b : sets)
                if (b != a && (reverse ? inside(b, a) : inside(a, b)))
                    covered = true;
            if (!covered && std::find(kept.begin(), kept.end(), a) == kept.end())
                kept.push_back(a);
        }
        set_family_t* K = family_of(kept, size);
        // Which sets are kept is worked out without the code under test, but their order comes
        // from the same sort. sf_unlist copies the sets, so K can be freed afterwards.
        set_t* K1 = sf_sort(K, reverse ? ascend : descend);
        OwnedFamily sorted(sf_unlist(K1, K->count, size));
        sf_free(K);
        return family_elements(sorted.get());
    }

    // The seed is set again before each test, so a test draws the same families whether it runs
    // alone or with the others.
    void SetUp() override { srandom(7); }
};

TEST_F(LargeFamilies, ReductionsAndUnionsMatchAllPairs) {
    struct Case {
        int size, spread, a_count, b_count;
    };
    // Sizes 24, 40 and 100 need one, two and four words of 32 bits. The set counts put small and
    // large families on either side of the union.
    const Case cases[] = {{24, 24, 600, 20}, {40, 32, 900, 700}, {100, 30, 400, 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.size << " elements, " << c.a_count << " and " << c.b_count << " sets");
        Sets a = random_sets(c.a_count, c.size, c.spread),
             b = random_sets(c.b_count, c.size, c.spread);
        OwnedFamily contained(sf_contain(family_of(a, c.size)));
        // These bounds guard the test itself: unless many sets survive and many go, agreement with
        // the reference would show little.
        EXPECT_GT(contained->count, 100); // many kept, many dropped
        EXPECT_LT(contained->count, c.a_count - 100);
        EXPECT_EQ(family_elements(contained.get()), reference(a, c.size, false));
        OwnedFamily rev_contained(sf_rev_contain(family_of(a, c.size)));
        EXPECT_EQ(family_elements(rev_contained.get()), reference(a, c.size, true));

        // The union of two reduced families must equal the reduction of all their sets taken
        // together.
        Sets both = a;
        both.insert(both.end(), b.begin(), b.end());
        OwnedFamily united(
            sf_union(sf_contain(family_of(a, c.size)), sf_contain(family_of(b, c.size))));
        EXPECT_EQ(family_elements(united.get()), reference(both, c.size, false));
    }
}

TEST_F(LargeFamilies, OnlyLargerSetsOfTheSecondArrayContain) {
    /* a large containment-free family, and beside it one of its sets (same
       size: kept) and a set inside that one (smaller: dropped) */
    OwnedFamily B(sf_contain(family_of(random_sets(1000, 40, 40), 40)));
    // The threshold applies to the sets that survive sf_contain, not to the 1000 drawn, so it is
    // checked before relying on the indexed scan.
    ASSERT_GE(B->count, indexed_size);
    std::vector<int> first = elements_of(sf_set(B.get(), 0));
    std::vector<int> inner(first.begin() + 1, first.end());
    OwnedFamily A(sf_contain(family_of({first, inner}, 40)));
    set_t* A1 = sf_list(A.get());
    set_t* B1 = sf_list(B.get());
    EXPECT_EQ(rm2_contain(A1, B1), 1);
    EXPECT_EQ(elements_of(A1[0]), first);
    free(A1);
    free(B1);
}

TEST_F(LargeFamilies, DistanceOneMergeMatchesTheComparatorSort) {
    /* families of one, two and three data words, with many sets alike
       outside the variable merged over: the same sets, headers and order as
       sorting with the comparator and merging runs */
    CubeSpaceGuard space(50, {});
    for (int size : {24, 64, 100}) {
        SCOPED_TRACE(testing::Message() << size << " elements");
        // Only 12 elements are ever drawn, so there are at most 4096 different sets. Leaving one
        // drawn element out of the comparison halves that to 2048, and many of the 2000 sets then
        // fall together.
        Sets sets = random_sets(2000, size, 12);
        // These are the variables that hold the lowest and the highest drawn element. For size 64
        // the highest is 11 * 64 / 12 = 58, so the variable is 29 with parts 58 and 59.
        for (int var : {0, 11 * size / 12 / 2}) {
            OwnedSet mask = make_set(size, {2 * var, 2 * var + 1});
            OwnedFamily merged(dist_merge(family_of(sets, size), mask.get()));

            // d1_order takes the parts to ignore from this shared scratch cube, so the mask must
            // be there before the sort and stay until the runs are merged.
            set_copy(cube.scratch[0], mask.get());
            set_family_t* A = family_of(sets, size);
            set_t* A1 = sf_sort(A, d1_order);
            int count = d1_rm_equal(A1, d1_order);
            OwnedFamily expected(sf_unlist(A1, count, size));
            sf_free(A);

            ASSERT_EQ(merged->count, expected->count);
            EXPECT_LT(merged->count, 1500); // runs were merged
            // The range starts at word 0, so the headers are compared along with the data words.
            for (int i = 0; i < merged->count; i++)
                ASSERT_TRUE(std::equal(sf_set(merged.get(), i),
                                       sf_set(merged.get(), i) + merged->set_words,
                                       sf_set(expected.get(), i)))
                    << "set " << i;
        }
    }
}

} // namespace
