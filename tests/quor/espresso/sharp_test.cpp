// Sharp operations and cover intersection against truth tables: the plain and
// disjoint sharp of cubes and covers, make disjoint, the intersection of two
// covers, and the trace of the halving cover sharp.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "espresso/espresso_internal.h"
#include "minimiser_helpers.h"
#include "pla_helpers.h"

namespace {

using Texts = std::vector<std::string>;
using Table = std::vector<char>;

Table table_and(const Table& a, const Table& b, bool negate_b) {
    Table r(a.size());
    for (size_t m = 0; m < a.size(); m++)
        r[m] = a[m] && (negate_b ? !b[m] : b[m]);
    return r;
}

Table cube_table(const unsigned int* c) {
    Table table(minterm_count(), 0);
    for_each_minterm_in(c, [&](long m) { table[m] = 1; });
    return table;
}

// 1 when no two cubes of F share a minterm.
bool pairwise_disjoint(const set_family_t* F) {
    for (int i = 0; i < F->count; i++)
        for (int j = i + 1; j < F->count; j++)
            if (cdist0(sf_set(F, i), sf_set(F, j)))
                return false;
    return true;
}

// 1 when no cube of F lies within another (or equals it).
bool containment_free(const set_family_t* F) {
    for (int i = 0; i < F->count; i++)
        for (int j = 0; j < F->count; j++)
            if (i != j && setp_implies(sf_set(F, i), sf_set(F, j)))
                return false;
    return true;
}

// Every cube of F is a real cube (no variable without parts).
bool no_void_cube(const set_family_t* F) {
    for (int i = 0; i < F->count; i++)
        if (cdist(sf_set(F, i), cube.full_cube) > 0)
            return false;
    return true;
}

struct Space {
    const char* name;
    int binary;
    std::vector<int> mv_sizes;
};

const Space spaces[] = {
    {"3 inputs", 3, {}},
    {"5 inputs", 5, {}},
    {"4 inputs, 3 outputs", 4, {3}},
    {"2 inputs, 3-valued, 4-valued", 2, {3, 4}},
};

// Random cubes and covers: every operation gives the minterms it promises,
// in the form it promises, and leaves its arguments alone.
TEST(Sharp, RandomCubesAndCovers) {
    std::mt19937 random(4146);
    for (const Space& space : spaces) {
        SCOPED_TRACE(space.name);
        CubeSpaceGuard guard(space.binary, space.mv_sizes);
        for (int n = 0; n < 60; n++) {
            double free_share = std::uniform_real_distribution<double>(0.2, 0.8)(random);
            OwnedSet a(random_cube(random, free_share)), b(random_cube(random, free_share));
            OwnedFamily A(random_cover(random, n % 6, free_share));
            OwnedFamily B(random_cover(random, (n / 6) % 7, free_share));
            Texts A_text = cover_text(A.get()), B_text = cover_text(B.get());
            std::string a_text = pc1(a.get()), b_text = pc1(b.get());
            SCOPED_TRACE("a " + a_text + " b " + b_text + " A " + testing::PrintToString(A_text) +
                         " B " + testing::PrintToString(B_text));
            Table ta = cube_table(a.get()), tb = cube_table(b.get());
            Table tA = truth_table(A.get()), tB = truth_table(B.get());

            /* cube # cube: at most one cube per variable, each within a */
            OwnedFamily s(sharp(a.get(), b.get()));
            EXPECT_EQ(truth_table(s.get()), table_and(ta, tb, true));
            EXPECT_LE(s->count, cube.num_vars);
            for (int i = 0; i < s->count; i++)
                EXPECT_TRUE(setp_implies(sf_set(s.get(), i), a.get()));
            OwnedFamily ds(dsharp(a.get(), b.get()));
            EXPECT_EQ(truth_table(ds.get()), table_and(ta, tb, true));
            EXPECT_LE(ds->count, cube.num_vars);
            EXPECT_TRUE(pairwise_disjoint(ds.get()));

            /* cube # cover and cover # cover */
            OwnedFamily cs(cb_sharp(a.get(), B.get()));
            EXPECT_EQ(truth_table(cs.get()), table_and(ta, tB, true));
            EXPECT_TRUE(containment_free(cs.get()));
            OwnedFamily cds(cb_dsharp(a.get(), B.get()));
            EXPECT_EQ(truth_table(cds.get()), table_and(ta, tB, true));
            EXPECT_TRUE(pairwise_disjoint(cds.get()));
            OwnedFamily vs(cv_sharp(A.get(), B.get()));
            EXPECT_EQ(truth_table(vs.get()), table_and(tA, tB, true));
            OwnedFamily vds(cv_dsharp(A.get(), B.get()));
            EXPECT_EQ(truth_table(vds.get()), table_and(tA, tB, true));
            OwnedFamily c1ds(cb1_dsharp(A.get(), b.get()));
            EXPECT_EQ(truth_table(c1ds.get()), table_and(tA, tb, true));

            /* the same minterms in disjoint cubes */
            OwnedFamily dis(make_disjoint(A.get()));
            EXPECT_EQ(truth_table(dis.get()), tA);
            EXPECT_TRUE(pairwise_disjoint(dis.get()));

            /* intersection */
            OwnedFamily both(cv_intersect(A.get(), B.get()));
            EXPECT_EQ(truth_table(both.get()), table_and(tA, tB, false));
            EXPECT_TRUE(containment_free(both.get()));

            for (const set_family_t* F : {s.get(), ds.get(), cs.get(), cds.get(), vs.get(),
                                          vds.get(), c1ds.get(), dis.get(), both.get()})
                EXPECT_TRUE(no_void_cube(F));
            EXPECT_EQ(pc1(a.get()), a_text);
            EXPECT_EQ(pc1(b.get()), b_text);
            EXPECT_EQ(cover_text(A.get()), A_text);
            EXPECT_EQ(cover_text(B.get()), B_text);
            if (HasFailure())
                return;
        }
    }
}

// Covers whose products fill several blocks: the same minterms, no cube
// within another.
TEST(Sharp, IntersectionOfLargerCovers) {
    std::mt19937 random(500);
    CubeSpaceGuard guard(7, {3});
    for (int n = 0; n < 3; n++) {
        OwnedFamily A(random_cover(random, 45, 0.7)), B(random_cover(random, 45, 0.7));
        OwnedFamily both(cv_intersect(A.get(), B.get()));
        EXPECT_EQ(truth_table(both.get()),
                  table_and(truth_table(A.get()), truth_table(B.get()), false));
        EXPECT_TRUE(containment_free(both.get()));
    }
}

// Products far past one block, whose blocks grow with the result: exactly
// the cubes and the order of one containment pass over all products.
TEST(Sharp, IntersectionInBlocksIsOneContainmentOfAllProducts) {
    std::mt19937 random(501);
    CubeSpaceGuard guard(10, {});
    /* cubes of four literals each: none holds another */
    auto four_literal_cover = [&random] {
        Texts cubes;
        for (int i = 0; i < 700; i++) {
            std::string text(10, '-');
            for (int placed = 0; placed < 4;) {
                char& at = text[random() % 10];
                if (at == '-') {
                    at = "01"[random() % 2];
                    placed++;
                }
            }
            cubes.push_back(text);
        }
        return parse_cover(cubes);
    };
    OwnedFamily A(four_literal_cover()), B(four_literal_cover());
    set_family_t* products = sf_new(A->count * B->count, cube.num_parts);
    for (int i = 0; i < A->count; i++)
        for (int j = 0; j < B->count; j++)
            if (cdist0(sf_set(A.get(), i), sf_set(B.get(), j)))
                set_and(set_clear(sf_set(products, products->count++), cube.num_parts),
                        sf_set(A.get(), i), sf_set(B.get(), j));
    ASSERT_GT(products->count, 3 << 15);
    OwnedFamily expected(sf_contain(products));
    OwnedFamily both(cv_intersect(A.get(), B.get()));
    EXPECT_GT(both->count, 100);
    EXPECT_EQ(cover_text(both.get()), cover_text(expected.get()));
}

// Cubes and covers whose results are known exactly.
TEST(Sharp, ChosenCases) {
    struct Case {
        const char* name;
        std::function<set_family_t*()> run;
        Texts result;
    };
    CubeSpaceGuard guard(3, {});
    OwnedSet a(cube_from("1--")), ab(cube_from("11-")), c0(cube_from("0--"));
    OwnedSet full(cube_from("---"));
    OwnedFamily none(new_cover(0)), just_a(parse_cover({"1--"}));
    OwnedFamily left(parse_cover({"00-", "11-"})), right(parse_cover({"01-", "10-"}));
    const Case cases[] = {
        {"disjoint cubes: the first cube", [&] { return sharp(a.get(), c0.get()); }, {"1--"}},
        {"disjoint cubes, disjoint form", [&] { return dsharp(a.get(), c0.get()); }, {"1--"}},
        {"a cube by one containing it: nothing", [&] { return sharp(ab.get(), a.get()); }, {}},
        {"a cube by itself, disjoint form: nothing", [&] { return dsharp(a.get(), a.get()); }, {}},
        {"the full cube by x y: x' and y'",
         [&] { return sharp(full.get(), ab.get()); },
         {"-0-", "0--"}},
        {"the full cube by x y, disjoint: x' and x y'",
         [&] { return dsharp(full.get(), ab.get()); },
         {"0--", "10-"}},
        {"by an empty cover: the cube", [&] { return cb_sharp(a.get(), none.get()); }, {"1--"}},
        {"by an empty cover, disjoint: the cube",
         [&] { return cb_dsharp(a.get(), none.get()); },
         {"1--"}},
        {"by a cover of one cube", [&] { return cb_sharp(full.get(), just_a.get()); }, {"0--"}},
        {"cover by cover", [&] { return cv_sharp(left.get(), just_a.get()); }, {"00-"}},
        {"covers whose cubes never meet: empty intersection",
         [&] { return cv_intersect(left.get(), right.get()); },
         {}},
        {"intersection with the empty cover",
         [&] { return cv_intersect(left.get(), none.get()); },
         {}},
        {"x' y' + x y and x + y meet in x y",
         [&] {
             OwnedFamily either(parse_cover({"1--", "-1-"}));
             return cv_intersect(left.get(), either.get());
         },
         {"11-"}},
        {"make_disjoint of an empty cover", [&] { return make_disjoint(none.get()); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedFamily result(c.run());
        EXPECT_EQ(cover_text(result.get()), c.result);
    }
}

// The levels of the intersections cb_sharp makes for a cover of n cubes, in
// the order they happen: halves cubes first..middle and middle+1..last.
void intersection_levels(int first, int last, int level, std::vector<int>* levels) {
    if (first == last)
        return;
    int middle = (first + last) / 2;
    intersection_levels(first, middle, level + 1, levels);
    intersection_levels(middle + 1, last, level + 1, levels);
    levels->push_back(level);
}

// With the sharp debug bit every intersection down to level 3 prints its
// line; without it nothing is printed.
TEST(Sharp, TraceOfTheCoverSharp) {
    FlagGuard flags;
    CubeSpaceGuard guard(5, {});
    std::mt19937 random(7);
    OwnedSet full(cube_from("-----"));
    for (int n : {1, 2, 4, 9, 20}) {
        SCOPED_TRACE(n);
        OwnedFamily B(random_cover(random, n, 0.6));
        debug = 0;
        EXPECT_EQ(captured_stdout([&] { sf_free(cb_sharp(full.get(), B.get())); }), "");

        debug = SHARP_DEBUG;
        std::string text = captured_stdout([&] { sf_free(cb_sharp(full.get(), B.get())); });
        std::vector<int> expected;
        if (n > 1) {
            int middle = (n - 1) / 2;
            intersection_levels(0, middle, 1, &expected);
            intersection_levels(middle + 1, n - 1, 1, &expected);
            expected.push_back(0);
        }
        std::vector<int> printed;
        std::regex line(R"(# SHARP\[(\d)\]: [ \d]{3}\d = [ \d]{3}\d x [ \d]{3}\d, time = .+)");
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(l, match, line)) << l;
            printed.push_back(std::stoi(match[1]));
        }
        std::vector<int> traced;
        for (int level : expected)
            if (level <= 3)
                traced.push_back(level);
        EXPECT_EQ(printed, traced);
    }
}

// The last line of the trace gives the sizes of the whole result and of the
// two halves' results.
TEST(Sharp, TraceCounts) {
    FlagGuard flags;
    CubeSpaceGuard guard(3, {});
    OwnedSet full(cube_from("---"));
    OwnedFamily B(parse_cover({"1--", "-1-"}));
    debug = SHARP_DEBUG;
    std::string text = captured_stdout([&] { sf_free(cb_sharp(full.get(), B.get())); });
    EXPECT_EQ(text.substr(0, 39), "# SHARP[0]:    1 =    1 x    1, time = ");
}

} // namespace
