// Cover checks: two covers of one function modulo don't-cares, two PLAs
// matched by their column names, and the consistency of a PLA's ON-set,
// don't-care set and OFF-set, with their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "espresso/espresso_internal.h"
#include "minimiser_helpers.h"
#include "pla_helpers.h"

namespace {

using Texts = std::vector<std::string>;

/* ---- verify ---- */

TEST(Verify, CoversOfOneFunction) {
    // The result is 0 when F lies within Fold u Dold and Fold lies within F u Dold. With F = 1--,
    // 01- against Fold = 1--, the cube 01- sticks out and gives 1; adding 01- to Dold brings the
    // result back to 0. In verbose mode a failing cube is printed whole: 1-- is listed although F
    // holds 1-1 and only 1-0 is missing.
    struct Case {
        const char* name;
        Texts F, Fold, Dold;
        int verbose;
        int result;
        std::string out;
    } const cases[] = {
        {"the same function in other cubes", {"1--"}, {"11-", "10-"}, {}, 0, 0, ""},
        {"F reaches outside Fold",
         {"1--", "01-"},
         {"1--"},
         {},
         0,
         1,
         "some minterm in F is not covered by Fold u Dold\n"},
        {"the don't-cares take the difference", {"1--", "01-"}, {"1--"}, {"01-"}, 0, 0, ""},
        {"Fold reaches outside F",
         {"11-"},
         {"1--"},
         {},
         0,
         1,
         "some minterm in Fold is not covered by F u Dold\n"},
        {"one line per direction, however many cubes fail",
         {"00-", "01-"},
         {"10-", "11-"},
         {},
         0,
         1,
         "some minterm in F is not covered by Fold u Dold\n"
         "some minterm in Fold is not covered by F u Dold\n"},
        {"verbose: every failing cube after its line",
         {"00-", "01-", "1-1"},
         {"1--"},
         {},
         1,
         1,
         "some minterm in F is not covered by Fold u Dold\n00-\n"
         "some minterm in F is not covered by Fold u Dold\n01-\n"
         "some minterm in Fold is not covered by F u Dold\n1--\n"},
        {"verbose and equal: nothing", {"---"}, {"0--", "1--"}, {}, 1, 0, ""},
        {"empty covers agree", {}, {}, {}, 0, 0, ""},
        {"a cover within the don't-cares agrees with nothing", {"0--"}, {}, {"0--"}, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlagGuard flags;
        // The cover texts are parsed against the global cube space, so the guard comes before the
        // covers; destruction in reverse order also frees them before the space goes.
        CubeSpaceGuard guard(3, {});
        OwnedFamily F(parse_cover(c.F)), Fold(parse_cover(c.Fold)), Dold(parse_cover(c.Dold));
        verbose_debug = c.verbose;
        int result = -1;
        std::string out =
            captured_stdout([&] { result = verify(F.get(), Fold.get(), Dold.get()); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out, c.out);
        // The call must leave F's cubes as they were. cover_text gives them sorted, so the cubes
        // of the case are sorted before the comparison: 1--, 01- becomes 01-, 1--.
        EXPECT_EQ(cover_text(F.get()), [&] {
            Texts t = c.F;
            std::sort(t.begin(), t.end());
            return t;
        }());
    }
}

// The verdict of verify against truth tables for random covers.
TEST(Verify, AgreesWithTruthTables) {
    FlagGuard flags;
    CubeSpaceGuard guard(4, {3});
    std::mt19937 random(99);
    // The three cover sizes repeat together after 4 * 3 * 5 = 60 rounds, so 200 rounds meet each
    // mix of sizes, the empty covers included, at least three times.
    for (int n = 0; n < 200; n++) {
        OwnedFamily F(random_cover(random, n % 4, 0.6)), Fold(random_cover(random, n % 3, 0.6));
        OwnedFamily Dold(random_cover(random, n % 5, 0.5));
        std::vector<char> f = truth_table(F.get()), fold = truth_table(Fold.get()),
                          d = truth_table(Dold.get());
        // Minterms in Dold may differ; elsewhere F and Fold have to agree. This puts both
        // directions of verify into one condition.
        bool same = true;
        for (size_t m = 0; m < f.size(); m++)
            same = same && (d[m] || f[m] == fold[m]);
        int result = -1;
        captured_stdout([&] { result = verify(F.get(), Fold.get(), Dold.get()); });
        ASSERT_EQ(result, same ? 0 : 1) << testing::PrintToString(cover_text(F.get())) << " / "
                                        << testing::PrintToString(cover_text(Fold.get()));
    }
}

/* ---- PLA_verify and PLA_permute ---- */

// Two PLAs read one after the other; the space is the second one's.
struct TwoPlas {
    // Members are initialised in the order of their declaration, so p1 has to stay ahead of p2:
    // the second read is the one that leaves its space in cube.
    PLA_t* p1;
    PLA_t* p2;
    TwoPlas(const std::string& text1, const std::string& text2)
        : p1(read_text_pla(text1)), p2(read_text_pla(text2)) {}
    ~TwoPlas() {
        // Both PLAs share one global space, so it is undefined once, after both are freed.
        free_PLA(p1);
        free_PLA(p2);
        undefine_cube_size();
    }
    // The destructor frees both PLAs, so a copy would free them a second time.
    TwoPlas(const TwoPlas&) = delete;
    TwoPlas& operator=(const TwoPlas&) = delete;
};

TEST(PlaVerify, MatchedByNames) {
    // A result of 1 stands for a differing function, reported on stdout, as well as for columns
    // that cannot be matched, reported on stderr. Names decide, not positions: 10 under a b and 01
    // under b a both say a = 1, b = 0 and agree, while 10 under b a says the opposite and fails in
    // both directions. In the don't-care case the second PLA covers a = 1 for either b, and the
    // extra minterm 11 lies in the first PLA's don't-cares.
    struct Case {
        const char* name;
        std::string p1, p2;
        int result;
        std::string out, err;
    } const cases[] = {
        {"the same PLA", ".i 2\n.o 1\n.ilb a b\n.ob f\n10 1\n.e\n",
         ".i 2\n.o 1\n.ilb a b\n.ob f\n10 1\n.e\n", 0, "", ""},
        {"inputs in the other order", ".i 2\n.o 1\n.ilb a b\n.ob f\n10 1\n.e\n",
         ".i 2\n.o 1\n.ilb b a\n.ob f\n01 1\n.e\n", 0, "", ""},
        {"outputs in the other order", ".i 2\n.o 2\n.ilb a b\n.ob f g\n10 10\n11 01\n.e\n",
         ".i 2\n.o 2\n.ilb a b\n.ob g f\n10 01\n11 10\n.e\n", 0, "", ""},
        {"another function once the names match", ".i 2\n.o 1\n.ilb a b\n.ob f\n10 1\n.e\n",
         ".i 2\n.o 1\n.ilb b a\n.ob f\n10 1\n.e\n", 1,
         "some minterm in F is not covered by Fold u Dold\n"
         "some minterm in Fold is not covered by F u Dold\n",
         ""},
        {"the first PLA's don't-cares take the difference",
         ".i 2\n.o 1\n.ilb a b\n.ob f\n.type fd\n10 1\n11 -\n.e\n",
         ".i 2\n.o 1\n.ilb b a\n.ob f\n-1 1\n.e\n", 0, "", ""},
        {"without input names", ".i 2\n.o 1\n.ob f\n10 1\n.e\n",
         ".i 2\n.o 1\n.ilb a b\n.ob f\n10 1\n.e\n", 1, "",
         "Warning: cannot permute columns without names\n"},
        {"the second without names", ".i 2\n.o 1\n.ilb a b\n.ob f\n10 1\n.e\n",
         ".i 2\n.o 1\n10 1\n.e\n", 1, "", "Warning: cannot permute columns without names\n"},
        {"a column without a namesake", ".i 2\n.o 1\n.ilb a b\n.ob f\n10 1\n.e\n",
         ".i 3\n.o 1\n.ilb a b c\n.ob f\n10- 1\n.e\n", 1, "",
         "PLA_verify: PLA's are not the same size\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlagGuard flags;
        TwoPlas plas(c.p1, c.p2);
        int result = -1;
        // Capturing starts after both texts are read, so only what PLA_verify itself writes is
        // compared.
        testing::internal::CaptureStderr();
        std::string out = captured_stdout([&] { result = PLA_verify(plas.p1, plas.p2); });
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, c.err);
    }
}

// The first PLA's covers and labels follow the second's column order;
// columns the second lacks go, and a name the second repeats is taken twice.
TEST(PlaVerify, PermuteCoversAndLabels) {
    // The expected labels and covers are those of the first PLA after the call. In the first case
    // 011 01 means a = 0, b = 1, c = 1 with g on, which reads 101 10 in the order c a b, g f.
    // Dropping a column drops its literal: 011 loses c = 1 and becomes 10 under b a, a wider cube.
    // A repeated name copies the column, so a = 1 yields 11.
    struct Case {
        const char* name;
        std::string p1, p2;
        Texts labels, on, dc;
    } const cases[] = {
        {"inputs and outputs reordered",
         ".i 3\n.o 2\n.ilb a b c\n.ob f g\n.type fd\n10- 10\n011 01\n1-1 -0\n.e\n",
         ".i 3\n.o 2\n.ilb c a b\n.ob g f\n--- 11\n.e\n",
         {"c.bar", "c", "a.bar", "a", "b.bar", "b", "g", "f"},
         {"-10 01", "101 10"},
         {"11- 01"}},
        {"a column the second lacks goes",
         ".i 3\n.o 1\n.ilb a b c\n.ob f\n10- 1\n011 1\n.e\n",
         ".i 2\n.o 1\n.ilb b a\n.ob f\n-- 1\n.e\n",
         {"b.bar", "b", "a.bar", "a", "f"},
         {"01 1", "10 1"},
         {}},
        {"a name taken twice",
         ".i 2\n.o 1\n.ilb a b\n.ob f\n10 1\n.e\n",
         ".i 2\n.o 1\n.ilb a a\n.ob f\n-- 1\n.e\n",
         {"a.bar", "a", "a.bar", "a", "f"},
         {"11 1"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoPlas plas(c.p1, c.p2);
        PLA_permute(plas.p1, plas.p2);
        EXPECT_EQ(labels_of(plas.p1), c.labels);
        EXPECT_EQ(cover_text(plas.p1->on_set), c.on);
        // A missing don't-care set and an empty one count as the same.
        EXPECT_EQ(plas.p1->dc_set ? cover_text(plas.p1->dc_set) : Texts{}, c.dc);
    }
}

/* ---- check_consistency ---- */

TEST(CheckConsistency, Messages) {
    // These are the lines for a PLA without conflicts, in the order of the four checks: three
    // pairs of covers, then the union. Verbose mode adds nothing to them.
    const std::string partition_lines = "ON-SET and DC-SET are disjoint\n"
                                        "ON-SET and OFF-SET are disjoint\n"
                                        "DC-SET and OFF-SET are disjoint\n"
                                        "Union of ON-SET, OFF-SET and DC-SET is the universe\n";
    // The checks are independent: one that fails replaces its own line, the other three still
    // report, and the result is 1. ON-set 1- and don't-cares 11 share the cube 11, which verbose
    // mode prints. ON-set 11 with OFF-set 00 leaves 01 and 10 unspecified.
    struct Case {
        const char* name;
        Texts on, dc, off;
        int verbose;
        int result;
        std::string out;
    } const cases[] = {
        {"a partition of the space", {"11"}, {"10"}, {"0-"}, 0, 0, partition_lines},
        {"a partition, verbose", {"11"}, {"10"}, {"0-"}, 1, 0, partition_lines},
        {"ON-set and don't-cares meet",
         {"1-"},
         {"11"},
         {"0-"},
         0,
         1,
         "Some minterm(s) belong to both the ON-SET and DC-SET !\n"
         "ON-SET and OFF-SET are disjoint\n"
         "DC-SET and OFF-SET are disjoint\n"
         "Union of ON-SET, OFF-SET and DC-SET is the universe\n"},
        {"ON-set and don't-cares meet, verbose: the common cubes",
         {"1-"},
         {"11"},
         {"0-"},
         1,
         1,
         "Some minterm(s) belong to both the ON-SET and DC-SET !\n11\n"
         "ON-SET and OFF-SET are disjoint\n"
         "DC-SET and OFF-SET are disjoint\n"
         "Union of ON-SET, OFF-SET and DC-SET is the universe\n"},
        {"ON-set and OFF-set meet",
         {"1-"},
         {},
         {"-0", "01"},
         0,
         1,
         "ON-SET and DC-SET are disjoint\n"
         "Some minterm(s) belong to both the ON-SET and OFF-SET !\n"
         "DC-SET and OFF-SET are disjoint\n"
         "Union of ON-SET, OFF-SET and DC-SET is the universe\n"},
        {"don't-cares and OFF-set meet",
         {"11"},
         {"10"},
         {"0-", "10"},
         0,
         1,
         "ON-SET and DC-SET are disjoint\n"
         "ON-SET and OFF-SET are disjoint\n"
         "Some minterm(s) belong to both the OFF-SET and DC-SET !\n"
         "Union of ON-SET, OFF-SET and DC-SET is the universe\n"},
        {"minterms left out",
         {"11"},
         {},
         {"00"},
         0,
         1,
         "ON-SET and DC-SET are disjoint\n"
         "ON-SET and OFF-SET are disjoint\n"
         "DC-SET and OFF-SET are disjoint\n"
         "There are minterms left unspecified !\n"},
        {"minterms left out, verbose: the missing cubes",
         {"11"},
         {},
         {"00"},
         1,
         1,
         "ON-SET and DC-SET are disjoint\n"
         "ON-SET and OFF-SET are disjoint\n"
         "DC-SET and OFF-SET are disjoint\n"
         "There are minterms left unspecified !\n01\n10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlagGuard flags;
        CubeSpaceGuard guard(2, {});
        PLA_t* PLA = new_PLA();
        // The covers are handed over as plain pointers, without OwnedFamily; free_PLA at the end
        // of the round releases them with the PLA, before guard drops the space.
        PLA->on_set = parse_cover(c.on);
        PLA->dc_set = parse_cover(c.dc);
        PLA->off_set = parse_cover(c.off);
        verbose_debug = c.verbose;
        int result = -1;
        std::string out = captured_stdout([&] { result = check_consistency(PLA); });
        EXPECT_EQ(result, c.result);
        /* the missing cubes come in the complement's order */
        if (c.verbose && c.result && c.out.find("left unspecified") != std::string::npos) {
            // Only the last case comes here. The complement may yield its two missing cubes in
            // either order, so the lines after the heading are sorted before they are compared
            // with 01 and 10; the text up to the heading is compared as it stands.
            std::string head = "There are minterms left unspecified !\n";
            size_t at = out.find(head);
            ASSERT_NE(at, std::string::npos) << out;
            Texts cubes;
            std::istringstream in(out.substr(at + head.size()));
            for (std::string line; std::getline(in, line);)
                cubes.push_back(line);
            std::sort(cubes.begin(), cubes.end());
            EXPECT_EQ(out.substr(0, at + head.size()) + cubes[0] + "\n" + cubes[1] + "\n", c.out);
        } else {
            EXPECT_EQ(out, c.out);
        }
        free_PLA(PLA);
    }
}

} // namespace
