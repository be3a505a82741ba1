// The main loop: its trace, summary and debug lines, its option flags, the
// restart without splitting, edge cases and the fatal exit on an ON-set
// that meets the OFF-set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../exact_text.h"
#include "minimiser_helpers.h"
#include "pla_helpers.h"
#include "../shared_data.h"

namespace {

using Texts = std::vector<std::string>;

// Two outputs over three inputs: output 0 is x0' x1', output 1 is x1 x2.
const char* const small_pla = ".i 3\n.o 2\n000 10\n001 10\n011 01\n111 01\n100 00\n";

// Minimises the PLA's ON-set under the flags in place; returns what the run
// wrote on standard output, with the times taken out.
std::string minimise(ReadPla& r) {
    return without_times(captured_stdout(
        [&] { r.pla->on_set = espresso(r.pla->on_set, r.pla->dc_set, r.pla->off_set); }));
}

struct TraceCase {
    const char* name;
    void (*set_flags)();
    const char* expected;
};

const TraceCase trace_cases[] = {
    // both outputs come out as essential primes, so the loop runs on nothing
    {"defaults", [] {},
     "# SETUP      \tTime was T, cost is c=4(4) in=12 out=4 tot=16\n"
     "# EXPAND     \tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"
     "# IRRED      \tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"
     "# ESSENTIALS \tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"
     "# REDUCE     \tTime was T, cost is c=0(0) in=0 out=0 tot=0\n"
     "# EXPAND     \tTime was T, cost is c=0(0) in=0 out=0 tot=0\n"
     "# IRRED      \tTime was T, cost is c=0(0) in=0 out=0 tot=0\n"
     "# REDUCE_GASP\tTime was T, cost is c=0(0) in=0 out=0 tot=0\n"
     "# EXPAND_GASP\tTime was T, cost is c=0(0) in=0 out=0 tot=0\n"
     "# IRRED_GASP \tTime was T, cost is c=0(0) in=0 out=0 tot=0\n"
     "# ADJUST     \tCost is c=2(0) in=4 out=2 tot=6\n"
     "# MV_REDUCE  \tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"},
    {"simplified ON-set, super gasp, essentials kept",
     [] {
         recompute_onset = 1;
         use_super_gasp = 1;
         remove_essential = 0;
     },
     "# SIMPLIFY   \tTime was T, cost is c=2(2) in=4 out=2 tot=6\n"
     "# SETUP      \tTime was T, cost is c=2(2) in=4 out=2 tot=6\n"
     "# EXPAND     \tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"
     "# IRRED      \tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"
     "# REDUCE     \tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"
     "# EXPAND     \tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"
     "# IRRED      \tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"
     "# REDUCE_GASP\tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"
     "# EXPAND_GASP\tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"
     "# NEWPRIMES\tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"
     "# IRRED      \tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"
     "# ADJUST     \tCost is c=2(0) in=4 out=2 tot=6\n"
     "# MV_REDUCE  \tTime was T, cost is c=2(0) in=4 out=2 tot=6\n"},
};

TEST(EspressoTrace, StepLines) {
    for (const TraceCase& c : trace_cases) {
        SCOPED_TRACE(c.name);
        FlagGuard flags;
        c.set_flags();
        trace = 1;
        ReadPla r(small_pla, 1, 1);
        EXPECT_EQ(minimise(r), c.expected);
    }
}

TEST(EspressoTrace, SummaryOfEachOutput) {
    FlagGuard flags;
    summary = 1;
    ReadPla r(small_pla, 1, 1);
    std::string text = without_times(captured_stdout([&] { so_espresso(r.pla, 0); }));
    // each output's cover is traced with every output part present
    EXPECT_EQ(text, "# ESPRESSO-POS(0)\tTime was T, cost is c=1(0) in=2 out=2 tot=4\n"
                    "# ESPRESSO-POS(1)\tTime was T, cost is c=1(0) in=2 out=2 tot=4\n");
}

TEST(EspressoTrace, DebugLines) {
    FlagGuard flags;
    debug = EXPAND_DEBUG | IRRED_DEBUG | ESSEN_DEBUG;
    ReadPla r(small_pla, 1, 1);
    EXPECT_EQ(minimise(r), "EXPAND: 000 10 (covered 1)\n"
                           "EXPAND: 111 01 (covered 1)\n"
                           "# IRRED: F=2 E=2 R=0 Rt=0 Rp=0 Rc=0 Final=2 Bound=0\n"
                           "ESSENTIAL: 00- 10\n"
                           "ESSENTIAL: -11 01\n"
                           "# IRRED: F=0 E=0 R=0 Rt=0 Rp=0 Rc=0 Final=0 Bound=0\n"
                           "# IRRED: F=1 E=1 R=0 Rt=0 Rp=0 Rc=0 Final=1 Bound=0\n"
                           "# IRRED: F=1 E=1 R=0 Rt=0 Rp=0 Rc=0 Final=1 Bound=0\n");
}

// The covers of a death test are made before the child starts, so that
// they stay reachable when it exits.
TEST(EspressoDeathTest, OnSetMeetsOffSet) {
    FlagGuard flags;
    ReadPla r(".i 2\n.o 1\n01 1\n", 1, 0);
    set_family_t* R = parse_cover({"0- 1"});
    EXPECT_EXIT(espresso(r.pla->on_set, r.pla->dc_set, R), testing::ExitedWithCode(1),
                quor_test::exact("espresso: ON-set and OFF-set are not orthogonal\n"));
    sf_free(R);
}

// The first expand and irredundant alone, with single_expand.
TEST(Espresso, SingleExpand) {
    FlagGuard flags;
    single_expand = 1;
    skip_make_sparse = 1;
    ReadPla r(".i 4\n.o 1\n0000 1\n0001 1\n0011 1\n0111 1\n1111 1\n1110 1\n1100 1\n1000 1\n", 1, 1);
    set_family_t* expected = expand(sf_save(r.pla->on_set), r.pla->off_set, 0);
    expected = irredundant(expected, r.pla->dc_set);
    r.pla->on_set = espresso(r.pla->on_set, r.pla->dc_set, r.pla->off_set);
    EXPECT_EQ(cover_text(r.pla->on_set), cover_text(expected));
    sf_free(expected);
}

// With splitting, the cover below ends with more cubes than it had; the
// run is repeated without splitting, which then stays off.
const char* const grows_when_split = ".i 3\n.o 3\n010 110\n110 101\n-11 011\n";

TEST(Espresso, RestartWithoutSplitting) {
    FlagGuard flags;
    ReadPla r(grows_when_split, 1, 1);
    std::vector<char> on = truth_table(r.pla->on_set), dc = truth_table(r.pla->dc_set);
    r.pla->on_set = espresso(r.pla->on_set, r.pla->dc_set, r.pla->off_set);
    EXPECT_EQ(unwrap_onset, 0); // cleared by the restart only
    EXPECT_LE(r.pla->on_set->count, 3);
    expect_minimised(r.pla->on_set, on, dc, {Primality::inputs_only, true});
}

struct EdgeCase {
    const char* name;
    const char* pla;
    Texts expected;
};

const EdgeCase edge_cases[] = {
    {"an empty ON-set", ".i 2\n.o 1\n00 0\n", {}},
    {"one prime cube", ".i 3\n.o 1\n1-0 1\n", {"1-0 1"}},
    {"every prime essential", ".i 2\n.o 1\n00 1\n11 1\n", {"00 1", "11 1"}},
    {"don't-cares widen the primes", ".i 2\n.o 1\n00 1\n01 -\n", {"0- 1"}},
};

TEST(Espresso, EdgeCases) {
    FlagGuard flags;
    for (const EdgeCase& c : edge_cases) {
        SCOPED_TRACE(c.name);
        ReadPla r(c.pla, 1, 1);
        r.pla->on_set = espresso(r.pla->on_set, r.pla->dc_set, r.pla->off_set);
        EXPECT_EQ(cover_text(r.pla->on_set), c.expected);
    }
}

// A space of binary variables only: the cover is split on the last one and
// merged again by expansion.
TEST(Espresso, LastVariableBinary) {
    FlagGuard flags;
    trace = 1;
    CubeSpaceGuard space(3, {});
    set_family_t* F = parse_cover({"0-1", "1-1"});
    set_family_t* D = sf_new(1, cube.num_parts);
    set_family_t* R = complement(cube1list(F));
    std::string text = captured_stdout([&] { F = espresso(F, D, R); });
    EXPECT_NE(text.find("# SETUP      \tTime was "), std::string::npos) << text;
    EXPECT_EQ(cover_text(F), (Texts{"--1"}));
    sf_free(F);
    sf_free(D);
    sf_free(R);
}

// Without remove_essential no cube waits in the don't-cares: no
// essential-prime step runs.
TEST(Espresso, EssentialsKeptInTheLoop) {
    FlagGuard flags;
    remove_essential = 0;
    trace = 1;
    ReadPla r(small_pla, 1, 1);
    std::vector<char> on = truth_table(r.pla->on_set), dc = truth_table(r.pla->dc_set);
    std::string text = minimise(r);
    EXPECT_EQ(text.find("ESSENTIALS"), std::string::npos) << text;
    expect_minimised(r.pla->on_set, on, dc, {Primality::inputs_only, true});
}

// A few benchmark PLAs, checked against truth tables, with the cube counts
// the minimiser is known to reach on them.
TEST(Espresso, BenchmarkPlas) {
    struct Case {
        const char* file;
        int cubes;
    };
    const Case cases[] = {{"5xp1.pla", 65}, {"rd73.pla", 127}, {"sao2.pla", 58}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        FlagGuard flags;
        std::string path = pla_data_dir() + "/" + c.file;
        std::string text = quor_test::file_text(path);
        if (text.empty())
            SHARED_DATA_MISSING() << "no " << path;
        ReadPla r(text, 1, 1);
        std::vector<char> on = truth_table(r.pla->on_set), dc = truth_table(r.pla->dc_set);
        r.pla->on_set = espresso(r.pla->on_set, r.pla->dc_set, r.pla->off_set);
        EXPECT_EQ(r.pla->on_set->count, c.cubes);
        expect_minimised(r.pla->on_set, on, dc, {Primality::inputs_only, true});
    }
}

} // namespace
