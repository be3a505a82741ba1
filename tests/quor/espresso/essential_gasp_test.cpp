// Essential primes, the consensus terms they are tested with, the last gasp
// and make sparse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../exact_text.h"
#include "minimiser_helpers.h"

namespace {

using Texts = std::vector<std::string>;

// F with every cube flagged prime, as the main loop hands it on.
set_family_t* prime_cover(const Texts& cubes) {
    set_family_t* F = parse_cover(cubes);
    for (int i = 0; i < F->count; i++)
        set_flag(sf_set(F, i), PRIME_FLAG);
    return F;
}

struct EssentialCase {
    const char* name;
    Texts F;
    Texts non_essential; // cubes flagged as known not essential
    Texts E, F_after;
};

const EssentialCase essential_cases[] = {
    {"every prime essential: F is left empty", {"00-", "11-"}, {}, {"00-", "11-"}, {}},
    // the cyclic function of the minterms 0, 1, 2, 5, 6, 7: each prime of
    // the cover is relatively essential, and its neighbours' consensus
    // terms cover it
    {"a cyclic cover has no essential prime", {"00-", "-10", "1-1"}, {}, {}, {"-10", "00-", "1-1"}},
    // -11 lies in the consensus 0-1 of itself with 00- and in 11-
    {"essential and inessential primes", {"00-", "11-", "-11"}, {}, {"00-", "11-"}, {"-11"}},
    {"cubes known not to be essential are not tested", {"00-", "11-"}, {"00-"}, {"11-"}, {"00-"}},
};

TEST(Essential, Cases) {
    FlagGuard flags;
    CubeSpaceGuard space(3, {});
    for (const EssentialCase& c : essential_cases) {
        SCOPED_TRACE(c.name);
        set_family_t* F = prime_cover(c.F);
        set_family_t* D = sf_new(1, cube.num_parts);
        mark_irredundant(F, D); // flags the relatively essential cubes
        for (int i = 0; i < F->count; i++)
            for (const std::string& text : c.non_essential)
                if (text == pc1(sf_set(F, i)))
                    set_flag(sf_set(F, i), NONESSEN_FLAG);
        set_family_t* E = essential(&F, &D);
        EXPECT_EQ(cover_text(E), c.E);
        EXPECT_EQ(cover_text(F), c.F_after);
        EXPECT_EQ(cover_text(D), c.E); // D gains the essentials
        sf_free(E);
        sf_free(F);
        sf_free(D);
    }
}

TEST(Essential, ConsensusTerms) {
    {
        CubeSpaceGuard space(2, {});
        set_family_t* T = parse_cover({"00", "11", "10"});
        OwnedSet c = cube_from("01");
        // 00 and 11 are one variable away, 10 two
        set_family_t* H = cb_consensus(T, c.get());
        EXPECT_EQ(cover_text(H), (Texts{"-1", "0-"}));
        sf_free(H);

        /* intersecting cubes: the intersection when there is no other variable */
        set_family_t* R = sf_new(1, cube.num_parts);
        OwnedSet p = cube_from("0-"), q = cube_from("-1"), inside = cube_from("01");
        R = cb_consensus_dist0(R, p.get(), q.get());
        EXPECT_EQ(cover_text(R), (Texts{"01"}));
        R = cb_consensus_dist0(R, inside.get(), q.get()); // contained: nothing
        EXPECT_EQ(R->count, 1);
        sf_free(R);
        sf_free(T);
    }
    {
        CubeSpaceGuard space(1, {3});
        set_family_t* R = sf_new(1, cube.num_parts);
        OwnedSet p = cube_from("1 110"), c = cube_from("- 011");
        // p has part 0 outside c: c's parts there, p AND c elsewhere
        R = cb_consensus_dist0(R, p.get(), c.get());
        EXPECT_EQ(cover_text(R), (Texts{"1 011"}));
        sf_free(R);
    }
}

TEST(LastGasp, FindsASmallerCover) {
    FlagGuard flags;
    CubeSpaceGuard space(4, {});
    // an irredundant cover of primes that reduce, expand and irredundant
    // no longer shrink
    set_family_t* F = prime_cover({"1-10", "1-01", "0-11", "11-0", "-001", "011-"});
    set_family_t* D = sf_new(1, cube.num_parts);
    set_family_t* R = complement(cube1list(F));
    std::vector<char> on = truth_table(F), dc(on.size(), 0);
    cost_t cost;
    F = last_gasp(F, D, R, &cost);
    EXPECT_EQ(F->count, 5);
    EXPECT_EQ(cost.cubes, 5);
    expect_minimised(F, on, dc);
    sf_free(F);
    sf_free(D);
    sf_free(R);
}

TEST(LastGasp, NothingToGain) {
    FlagGuard flags;
    CubeSpaceGuard space(2, {});
    set_family_t* F = prime_cover({"00", "11"});
    set_family_t* D = sf_new(1, cube.num_parts);
    set_family_t* R = parse_cover({"01", "10"});
    cost_t cost;
    F = last_gasp(F, D, R, &cost);
    EXPECT_EQ(cover_text(F), (Texts{"00", "11"}));
    sf_free(F);
    sf_free(D);
    sf_free(R);
}

// The covers of a death test are made before the child starts, so that
// they stay reachable when it exits.
TEST(LastGaspDeathTest, RedundantCubeReducesToNothing) {
    CubeSpaceGuard space(2, {});
    set_family_t* F = parse_cover({"0-", "00"});
    set_family_t* D = sf_new(1, cube.num_parts);
    EXPECT_EXIT(reduce_gasp(F, D), testing::ExitedWithCode(1),
                quor_test::exact("espresso: empty reduction in reduce_gasp, shouldn't happen\n"));
    sf_free(F);
    sf_free(D);
}

struct SparseCase {
    const char* name;
    int binary;
    std::vector<int> mv_sizes;
    Texts F, D, expected;
};

const SparseCase mv_reduce_cases[] = {
    {"a redundant output part goes", 2, {2}, {"01 11", "-1 10"}, {}, {"-1 10", "01 01"}},
    {"a cube without output parts goes", 2, {2}, {"0- 11", "00 10"}, {}, {"0- 11"}},
    {"the don't-cares count", 2, {2}, {"0- 11"}, {"0- 01"}, {"0- 10"}},
    {"a full variable other than the output stays full",
     1,
     {3, 2},
     {"1 111 10", "- 100 10"},
     {},
     {"- 100 10", "1 111 10"}},
    {"no multiple-valued variable: nothing changes", 3, {}, {"00-", "0-0"}, {}, {"0-0", "00-"}},
};

TEST(MakeSparse, MultipleValuedReduction) {
    FlagGuard flags;
    for (const SparseCase& c : mv_reduce_cases) {
        SCOPED_TRACE(c.name);
        CubeSpaceGuard space(c.binary, c.mv_sizes);
        set_family_t* F = prime_cover(c.F);
        set_family_t* D = parse_cover(c.D);
        F = mv_reduce(F, D);
        EXPECT_EQ(cover_text(F), c.expected);
        sf_free(F);
        sf_free(D);
    }
}

// The whole step: outputs lowered, inputs raised again against the OFF-set.
TEST(MakeSparse, LowersOutputsAndRaisesInputs) {
    FlagGuard flags;
    CubeSpaceGuard space(2, {2});
    // output 0 is x1; output 1 is x0' x1
    set_family_t* F = prime_cover({"01 11", "-1 10"});
    set_family_t* D = sf_new(1, cube.num_parts);
    set_family_t* R = complement(cube1list(F));
    std::vector<char> on = truth_table(F), dc(on.size(), 0);
    F = make_sparse(F, D, R);
    EXPECT_EQ(cover_text(F), (Texts{"-1 10", "01 01"}));
    expect_minimised(F, on, dc, {Primality::inputs_only, true});
    sf_free(F);
    sf_free(D);
    sf_free(R);
}

} // namespace
