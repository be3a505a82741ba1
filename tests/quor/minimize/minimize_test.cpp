// Minimisation without complement of random functions, checked against
// truth tables for each type and flag setting; the type check, the flags the
// full loop fixes, its trace, and the edge cases of the single pass and of
// the don't-care simplification.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../espresso/pla_helpers.h"
#include "minimize/minimize_internal.h"
#include "minimize_helpers.h"
#include "../shared_data.h"

namespace {

using Texts = std::vector<std::string>;

struct Layout {
    int binary;
    std::vector<int> mv_sizes;
};
// Binary variables only; a PLA of three outputs; a multiple-valued input
// and two outputs.
const Layout layouts[] = {{6, {}}, {5, {3}}, {3, {3, 2}}};

struct Setting {
    const char* name;
    std::function<void()> set_flags;
};
const Setting settings[] = {
    {"defaults", [] {}},
    {"super gasp", [] { use_super_gasp = 1; }},
    {"single expand", [] { single_expand = 1; }},
    {"essentials kept in the loop", [] { remove_essential = 0; }},
    {"random order", [] { use_random_order = 1; }},
    {"ON-set simplified first", [] { recompute_onset = 1; }},
    {"no unwrapping, one make-sparse round",
     [] {
         unwrap_onset = 0;
         force_irredundant = 0;
     }},
};

const char* const type_names[] = {"nocomp", "snocomp", "dcsimp"};

// One random function minimised by one type: equivalent to the input modulo
// the don't-cares (for dcsimp: within F + D and holding F outside D), D
// untouched, no more cubes than the input from the two loops; the full loop
// gives primes (in the binary inputs when make sparse ran) and, with
// repeated make sparse, an irredundant cover; dcsimp passes its own check.
void check_minimize(int type, set_family_t* F, set_family_t* D, bool make_sparse_repeats) {
    std::vector<char> on = truth_table(F), dc = truth_table(D);
    Texts d_before = cover_text(D);
    int input_count = F->count;
    bool sparse = !skip_make_sparse && cube.num_parts - 2 * cube.num_binary_vars > 1;

    testing::internal::CaptureStdout();
    set_family_t* R = minimize(F, D, type);
    std::string out = testing::internal::GetCapturedStdout();

    if (type == 0) {
        CoverCheck check;
        check.prime = sparse ? Primality::inputs_only : Primality::all_variables;
        check.irredundant = !sparse || make_sparse_repeats;
        expect_minimised(R, on, dc, check);
    } else {
        expect_minimised(R, on, dc, {Primality::not_checked, false});
    }
    // dcsimp splits cubes and has no irredundant step: a function of several
    // outputs may come back with more (larger) cubes than it had
    if (type != 2) {
        EXPECT_LE(R->count, input_count) << type_names[type];
    }
    EXPECT_EQ(cover_text(D), d_before);
    EXPECT_EQ(out.find("some minterm"), std::string::npos) << out;
    sf_free(R);
}

// Every type on random functions of every layout, under each flag setting.
TEST(Minimize, RandomFunctions) {
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        std::mt19937 random(31);
        for (const Layout& layout : layouts) {
            CubeSpaceGuard space(layout.binary, layout.mv_sizes);
            for (int k = 0; k < 25; k++) {
                int cubes = 1 + (int)(random() % 14);
                set_family_t* F = random_cover(random, cubes, 0.2 + 0.05 * (k % 8));
                set_family_t* D = random_cover(random, k % 3, 0.3);
                for (int type = 0; type < 3; type++) {
                    SCOPED_TRACE(std::string(type_names[type]) + " of " +
                                 testing::PrintToString(cover_text(F)) + " with D " +
                                 testing::PrintToString(cover_text(D)));
                    FlagGuard flags;
                    setting.set_flags();
                    check_minimize(type, sf_save(F), D, force_irredundant);
                }
                sf_free(F);
                sf_free(D);
                if (HasFailure())
                    return;
            }
        }
    }
}

// Larger functions: more cubes than the small-cover path takes, and
// don't-cares that overlap the ON-set.
TEST(Minimize, LargerFunctions) {
    std::mt19937 random(77);
    CubeSpaceGuard space(8, {4});
    for (int k = 0; k < 6; k++) {
        set_family_t* F = random_cover(random, 20 + 6 * k, 0.35);
        set_family_t* D = random_cover(random, 2 + k % 3, 0.5);
        for (int type = 0; type < 3; type++) {
            SCOPED_TRACE(type_names[type]);
            FlagGuard flags;
            check_minimize(type, sf_save(F), D, true);
        }
        sf_free(F);
        sf_free(D);
        if (HasFailure())
            return;
    }
}

// 1 when every cube of A lies within B + C.
bool contained(const set_family_t* A, const set_family_t* B, const set_family_t* C) {
    cubelist_t BC = cube2list(B, C);
    bool all = true;
    for (int i = 0; i < A->count && all; i++)
        all = cube_is_covered(BC, sf_set(A, i));
    free_cubelist(BC);
    return all;
}

// Benchmark PLAs: every type gives an equivalent cover, the full loop about
// as few cubes as the main loop; o64, whose OFF-set has 2^65 cubes, goes through
// the single pass and the don't-care simplification.
TEST(Minimize, BenchmarkPlas) {
    const struct {
        const char* file;
        bool main_loop;
    } files[] = {{"5xp1.pla", true},
                 {"b12.pla", true},
                 {"misex2.pla", true},
                 {"rd73.pla", true},
                 {"o64.pla", false}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        std::ifstream in(pla_data_dir() + "/" + f.file);
        if (!in)
            SHARED_DATA_MISSING() << "no benchmark PLAs in " << pla_data_dir();
        std::stringstream text;
        text << in.rdbuf();
        ReadPla r(text.str(), 1, 0);
        ASSERT_EQ(r.status, 1);
        const set_family_t* on = r.pla->on_set;
        const set_family_t* dc = r.pla->dc_set;
        int main_loop_cubes = -1;
        if (f.main_loop) {
            FlagGuard flags;
            set_family_t* R = complement(cube2list(on, dc));
            set_family_t* E = espresso(sf_save(on), r.pla->dc_set, R);
            main_loop_cubes = E->count;
            sf_free(E);
            sf_free(R);
        }
        for (int type = f.main_loop ? 0 : 1; type < 3; type++) {
            SCOPED_TRACE(type_names[type]);
            FlagGuard flags;
            set_family_t* M = minimize(sf_save(on), r.pla->dc_set, type);
            EXPECT_TRUE(contained(on, M, dc) && contained(M, on, dc));
            // the cube orders of both loops alternate from call to call, so
            // the counts may differ a little with the calls made before
            if (type == 0) {
                EXPECT_LE(M->count, main_loop_cubes + main_loop_cubes / 20 + 1);
            }
            if (type < 2) {
                EXPECT_LE(M->count, on->count);
            }
            sf_free(M);
        }
    }
}

TEST(MinimizeDeathTest, WrongType) {
    const int types[] = {3, -1};
    for (int type : types) {
        SCOPED_TRACE(type);
        EXPECT_DEATH(
            {
                CubeSpaceGuard space(2, {});
                minimize(parse_cover({"1-"}), nc_new_cover(1), type);
            },
            "Fatal error: file minimize/minimize, line 111\nWrong minimize type");
    }
}

// Over binary variables and one output part the full loop stops unwrapping
// and making sparse, for every later call too.
TEST(Minimize, FlagsFixedByTheFullLoop) {
    FlagGuard flags;
    struct Case {
        Layout layout;
        int skip, unwrap;
    } const cases[] = {{{3, {}}, 1, 0}, {{3, {1}}, 1, 0}, {{3, {2}}, 0, 1}};
    for (const Case& c : cases) {
        skip_make_sparse = 0;
        unwrap_onset = 1;
        CubeSpaceGuard space(c.layout.binary, c.layout.mv_sizes);
        set_family_t* D = nc_new_cover(1);
        sf_free(minimize(parse_cover({"11-", "0-1"}), D, 0));
        EXPECT_EQ(skip_make_sparse, c.skip);
        EXPECT_EQ(unwrap_onset, c.unwrap);
        sf_free(D);
    }
}

// The first line of each trace entry, times replaced.
Texts trace_heads(const std::string& out) {
    Texts heads;
    std::istringstream lines(without_times(out));
    for (std::string line; std::getline(lines, line);)
        heads.push_back(line.substr(0, line.find('\t')));
    return heads;
}

// The traces of the passes: the ON-set simplified first (with essential
// primes only, the loop runs on an empty cover), a loop that ends with one
// cube before irredundant, and the single pass, which skips irredundant when
// one cube is left.
TEST(Minimize, Traces) {
    struct Case {
        const char* name;
        int type;
        std::function<void()> set_flags;
        Texts F;
        Texts heads;
    } const cases[] = {
        {"the ON-set simplified first",
         0,
         [] { recompute_onset = 1; },
         {"00", "01"},
         {"# COFACTOR TREE", "# SIMPLIFY   ", "# EXPAND     ", "# IRRED      ", "# ESSENTIALS ",
          "# REDUCE     ", "# EXPAND     ", "# IRRED      ", "# REDUCE_GASP", "# EXPAND_GASP",
          "# IRRED_GASP ", "# ADJUST     ", "# OVEREXPANDED CUBES", "# REDUCED OFFSETS"}},
        {"one cube ends the loop",
         0,
         [] { remove_essential = 0; },
         {"00", "01"},
         {"# COFACTOR TREE", "# EXPAND     ", "# IRRED      ", "# REDUCE     ", "# EXPAND     ",
          "# ADJUST     ", "# OVEREXPANDED CUBES", "# REDUCED OFFSETS"}},
        {"the single pass down to one cube",
         1,
         [] {},
         {"00", "01"},
         {"# COFACTOR TREE", "# ESSENTIALS ", "# REDUCE     ", "# PRIMES     ", "# ADJUST     ",
          "# OVEREXPANDED CUBES", "# REDUCED OFFSETS"}},
        {"the single pass",
         1,
         [] {},
         {"00", "11", "01"},
         {"# COFACTOR TREE", "# ESSENTIALS ", "# REDUCE     ", "# PRIMES     ", "# IRRED_TIME     ",
          "# ADJUST     ", "# OVEREXPANDED CUBES", "# REDUCED OFFSETS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlagGuard flags;
        c.set_flags();
        trace = 1;
        CubeSpaceGuard space(2, {});
        set_family_t* D = nc_new_cover(1);
        testing::internal::CaptureStdout();
        set_family_t* R = minimize(parse_cover(c.F), D, c.type);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(trace_heads(out), c.heads) << out;
        sf_free(R);
        sf_free(D);
    }
}

struct DcsimpCase {
    const char* name;
    int binary;
    Texts F, D, expected;
};

// The don't-care simplification: nothing in, nothing out; a function of
// essential primes comes back as they are; cubes merge into the primes the
// don't-cares allow; no binary variable, no merge.
const DcsimpCase dcsimp_cases[] = {
    {"an empty F", 3, {}, {"1--"}, {}},
    {"essential primes only", 3, {"11-", "0-0"}, {}, {"0-0", "11-"}},
    {"don't-cares let two cubes become one", 3, {"110", "011"}, {"-10", "111"}, {"-1-"}},
    {"a redundant cube goes", 3, {"1-0", "-10", "01-"}, {}, {"01-", "1-0"}},
};

TEST(Minimize, DontCareSimplificationCases) {
    for (const DcsimpCase& c : dcsimp_cases) {
        SCOPED_TRACE(c.name);
        FlagGuard flags;
        CubeSpaceGuard space(c.binary, {});
        set_family_t* D = parse_cover(c.D);
        set_family_t* R = dcsimp(parse_cover(c.F), D);
        EXPECT_EQ(cover_text(R), c.expected);
        sf_free(R);
        sf_free(D);
    }

    /* without binary variables nothing merges, and nothing is lost */
    FlagGuard flags;
    CubeSpaceGuard space(0, {4});
    set_family_t* D = nc_new_cover(1);
    set_family_t* R = dcsimp(parse_cover({" 1100", " 0110"}), D);
    std::vector<char> table = truth_table(R);
    EXPECT_EQ(table, (std::vector<char>{1, 1, 1, 0}));
    sf_free(R);
    sf_free(D);
}

} // namespace
