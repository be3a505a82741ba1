// Expansion of covers into primes against the OFF-set, the enumeration of all
// primes containing a cube, and the minimal coverings of unate families.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "minimiser_helpers.h"

namespace {

using Texts = std::vector<std::string>;

// One row builds a space of binary variables plus multiple-valued ones, expands F against the
// OFF-set R and compares the result. Both expected lists must be written in sorted order, because
// they are compared with sorted cube texts.
struct ExpandCase {
    const char* name;
    int binary;
    std::vector<int> mv_sizes;
    Texts F;
    Texts R;
    // Nonzero keeps the output variable out of the expansion; the rows with F "01 100" differ only
    // in this and in their result.
    int nonsparse;
    Texts expected;           // the expanded cover, sorted
    // Rows that leave this out still check something: that no cube ends up flagged non-essential.
    Texts non_essential = {}; // the cubes flagged non-essential, sorted
};

// In the row with OFF-set 11- and 1-1, the cube 000 lies in two primes, 0-- and -00, so the prime
// chosen for it is not essential. In the two output rows the OFF-set cube 11 111 holds every
// output part, so only the first input can block it and must stay 0.
const ExpandCase expand_cases[] = {
    {"an expansion covers another cube, which goes", 2, {}, {"00", "01"}, {"1-"}, 0, {"0-"}},
    {"with an empty OFF-set every cube becomes the full cube",
     3,
     {},
     {"000", "101", "110"},
     {},
     0,
     {"---"}},
    {"nothing to cover: the expansion stops short of the OFF-set",
     3,
     {},
     {"000"},
     {"11-", "1-1"},
     0,
     {"0--"},
     {"0--"}},
    {"the output expands too", 2, {3}, {"01 100"}, {"11 111"}, 0, {"0- 111"}},
    {"nonsparse: the output keeps its parts", 2, {3}, {"01 100"}, {"11 111"}, 1, {"0- 100"}},
    {"two cubes that both expand", 3, {}, {"000", "111"}, {"01-", "10-"}, 0, {"00-", "11-"}},
};

// Cubes of F carrying a flag, as sorted text.
Texts flagged(const set_family_t* F, unsigned int flag) {
    Texts cubes;
    for (int i = 0; i < F->count; i++)
        if (test_flag(sf_set(F, i), flag))
            cubes.push_back(pc1(sf_set(F, i)));
    // Sorting makes the list comparable with the expected texts whatever order the cubes have in
    // F.
    std::sort(cubes.begin(), cubes.end());
    return cubes;
}

TEST(Expand, Cases) {
    FlagGuard flags;
    for (const ExpandCase& c : expand_cases) {
        SCOPED_TRACE(c.name);
        CubeSpaceGuard space(c.binary, c.mv_sizes);
        set_family_t* F = parse_cover(c.F);
        set_family_t* R = parse_cover(c.R);
        // The returned family replaces F, and it is the one freed below.
        F = expand(F, R, c.nonsparse);
        EXPECT_EQ(cover_text(F), c.expected);
        EXPECT_EQ(flagged(F, PRIME_FLAG), c.expected);
        EXPECT_EQ(flagged(F, NONESSEN_FLAG), c.non_essential);
        // No cube may be left in the family marked inactive: covered cubes have to be gone, not
        // merely switched off.
        EXPECT_EQ(F->active_sets, F->count);
        sf_free(F);
        sf_free(R);
    }
}

// With 11 as the only OFF-set cube, 00 and 01 could both grow to 0-. They stay apart only because
// the flag is set on them beforehand.
TEST(Expand, PrimeCubesAreLeftAlone) {
    FlagGuard flags;
    CubeSpaceGuard space(2, {});
    set_family_t* F = parse_cover({"00", "01"});
    set_flag(sf_set(F, 0), PRIME_FLAG);
    set_flag(sf_set(F, 1), PRIME_FLAG);
    set_family_t* R = parse_cover({"11"});
    F = expand(F, R, 0);
    EXPECT_EQ(cover_text(F), (Texts{"00", "01"}));
    sf_free(F);
    sf_free(R);
}

// No cube to cover, two OFF-set cubes two variables away: the lowering is a
// covering problem whose every solution is a prime.
TEST(Expand, LoweringThroughCovering) {
    FlagGuard flags;
    CubeSpaceGuard space(4, {});
    // To stay clear of 11-- the cube must keep a 0 in variable 0 or 1, and to stay clear of --11 a
    // 0 in variable 2 or 3. Two choices times two give the four primes listed below, and the test
    // accepts whichever one is picked.
    set_family_t* F = parse_cover({"0000"});
    set_family_t* R = parse_cover({"11--", "--11"});
    F = expand(F, R, 0);
    ASSERT_EQ(F->count, 1);
    Texts primes = {"-0-0", "-00-", "0--0", "0-0-"};
    EXPECT_NE(std::find(primes.begin(), primes.end(), pc1(sf_set(F, 0))), primes.end())
        << pc1(sf_set(F, 0));
    sf_free(F);
    sf_free(R);
}

// Random covers of seven variables: every cube expands to a prime that
// contains it, within the complement of the OFF-set.
TEST(Expand, RandomCoversBecomePrimes) {
    FlagGuard flags;
    CubeSpaceGuard space(7, {});
    std::mt19937 random(7);
    for (int k = 0; k < 30; k++) {
        set_family_t* F = random_cover(random, 1 + k % 12, 0.4);
        set_family_t* R = complement(cube1list(F));
        // The truth table is taken before F is replaced. R is the exact complement of F, so there
        // are no don't-cares and dc is all zero.
        std::vector<char> on = truth_table(F), dc(on.size(), 0);
        set_family_t* original = sf_save(F);
        F = expand(F, R, 0);
        expect_minimised(F, on, dc, {Primality::all_variables, false});
        // Expansion may drop covered cubes but never adds any.
        EXPECT_LE(F->count, original->count);
        for (int i = 0; i < original->count; i++) {
            bool contained = false;
            for (int j = 0; j < F->count; j++)
                contained = contained || setp_implies(sf_set(original, i), sf_set(F, j));
            EXPECT_TRUE(contained) << pc1(sf_set(original, i));
        }
        sf_free(F);
        sf_free(R);
        sf_free(original);
    }
}

TEST(ExpandDeathTest, OnSetMeetsOffSet) {
    FlagGuard flags;
    CubeSpaceGuard space(2, {});
    set_family_t* F = parse_cover({"01"});
    set_family_t* R = parse_cover({"0-"});
    // The call runs in a child process, so F and R in this process are untouched and still have to
    // be freed here.
    EXPECT_EXIT(expand(F, R, 0), testing::ExitedWithCode(1),
                quor_test::exact("espresso: ON-set and OFF-set are not orthogonal\n"));
    sf_free(F);
    sf_free(R);
}

TEST(AllPrimes, EveryPrimeContainingEachCube) {
    FlagGuard flags;
    CubeSpaceGuard space(3, {});
    // 000 lies in the primes 00- and 0-0 (not in -00, which meets 100)
    set_family_t* F = parse_cover({"000", "111"});
    // 111 goes in already flagged and must come out as it is. It is its own prime, since 011, 101
    // and 110 all lie in the OFF-set.
    set_flag(sf_set(F, 1), PRIME_FLAG);
    set_family_t* R = parse_cover({"011", "1-0", "10-"});
    set_family_t* P = all_primes(F, R);
    EXPECT_EQ(cover_text(P), (Texts{"0-0", "00-", "111"}));
    EXPECT_EQ(flagged(P, PRIME_FLAG), (Texts{"0-0", "00-", "111"}));
    sf_free(P);
    sf_free(F);
    sf_free(R);
}

// With no OFF-set cube left to block, the one prime is the full reachable
// cube, not the cube expanded from.
TEST(AllPrimes, NothingBlocks) {
    FlagGuard flags;
    CubeSpaceGuard space(2, {});
    set_family_t* F = parse_cover({"01"});
    set_family_t* R = sf_new(1, cube.num_parts);
    set_family_t* P = all_primes(F, R);
    EXPECT_EQ(cover_text(P), (Texts{"--"}));
    sf_free(P);
    sf_free(F);
    sf_free(R);
}

TEST(ExactMinimumCover, AllMinimalCoverings) {
    // Element 1 meets both sets on its own; without it, 0 and 2 are both needed. The covering {0,
    // 2} is expected although it is larger than {1}: what counts is that no element can be
    // removed, not the size.
    set_family_t* T = make_family(3, {{0, 1}, {1, 2}});
    set_family_t* C = exact_minimum_cover(T);
    std::vector<std::vector<int>> coverings = family_elements(C);
    std::sort(coverings.begin(), coverings.end());
    EXPECT_EQ(coverings, (std::vector<std::vector<int>>{{0, 2}, {1}}));
    // The input family must come back unchanged.
    EXPECT_EQ(family_elements(T), (std::vector<std::vector<int>>{{0, 1}, {1, 2}}));
    sf_free(C);
    sf_free(T);

    // A family without sets gives a result with no coverings at all, not one holding the empty
    // covering.
    set_family_t* empty = sf_new(1, 3);
    C = exact_minimum_cover(empty);
    EXPECT_EQ(C->count, 0);
    sf_free(C);
    sf_free(empty);
}

// The minimal coverings of random families agree with a search over every
// subset of the elements.
TEST(ExactMinimumCover, AgreesWithExhaustiveSearch) {
    std::mt19937 random(11);
    const int size = 7;
    for (int k = 0; k < 40; k++) {
        // Room for 8 sets matches the largest count drawn below, so sets can be appended by
        // raising the count directly.
        set_family_t* T = sf_new(8, size);
        int sets = 1 + (int)(random() % 8);
        for (int s = 0; s < sets; s++) {
            set_t p = set_clear(sf_set(T, T->count++), size);
            for (int e = 0; e < size; e++)
                if (random() % 3 == 0)
                    set_insert(p, e);
            // One element is forced in, since an empty set could not be met by any choice and the
            // family would have no covering.
            set_insert(p, (int)(random() % size));
        }

        /* every subset meeting all sets and minimal among those */
        auto meets_all = [&](unsigned mask) {
            // Bit e of the mask stands for element e being chosen.
            for (int s = 0; s < T->count; s++) {
                bool meets = false;
                for (int e = 0; e < size; e++)
                    meets = meets || ((mask >> e & 1) && is_in_set(sf_set(T, s), e));
                if (!meets)
                    return false;
            }
            return true;
        };
        std::vector<std::vector<int>> expected;
        for (unsigned mask = 0; mask < (1u << size); mask++) {
            if (!meets_all(mask))
                continue;
            // Trying to remove single elements is enough: adding elements never stops a subset
            // from meeting a set, so if any smaller part met them all, so would the subset with
            // just one element removed.
            bool minimal = true;
            for (int e = 0; e < size; e++)
                if ((mask >> e & 1) && meets_all(mask & ~(1u << e)))
                    minimal = false;
            if (!minimal)
                continue;
            std::vector<int> elements;
            for (int e = 0; e < size; e++)
                if (mask >> e & 1)
                    elements.push_back(e);
            expected.push_back(elements);
        }

        set_family_t* C = exact_minimum_cover(T);
        std::vector<std::vector<int>> coverings = family_elements(C);
        // The two enumerations need not agree in order, so both lists are sorted before they are
        // compared.
        std::sort(coverings.begin(), coverings.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(coverings, expected) << "family " << k;
        sf_free(C);
        sf_free(T);
    }
}

TEST(UnateIntersect, AllOrLargestIntersections) {
    set_family_t* A = make_family(5, {{0, 1, 2}, {3}});
    set_family_t* B = make_family(5, {{1, 2, 3}, {0, 4}});
    // The four pairs give {1, 2}, {0}, {3} and an empty intersection of {3} with {0, 4}, which
    // must not appear in the result.
    set_family_t* all = unate_intersect(A, B, 0);
    std::vector<std::vector<int>> sets = family_elements(all);
    std::sort(sets.begin(), sets.end());
    EXPECT_EQ(sets, (std::vector<std::vector<int>>{{0}, {1, 2}, {3}}));
    // With the last argument 1 only the intersections of the greatest size remain, here the single
    // pair {1, 2}, so no sorting is needed.
    set_family_t* largest = unate_intersect(A, B, 1);
    EXPECT_EQ(family_elements(largest), (std::vector<std::vector<int>>{{1, 2}}));
    sf_free(all);
    sf_free(largest);
    sf_free(A);
    sf_free(B);
}

} // namespace
