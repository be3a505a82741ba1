// Complement and simplify: the special cases, the unate complement, the
// merge of two halves and the complement of one cube.
#include <gtest/gtest.h>

#include "cube_helpers.h"

namespace {

using Texts = std::vector<std::string>;
using Sets = std::vector<std::vector<int>>;

// Binary variable v owns part 2v for value 0 and part 2v + 1 for value 1, so three variables give
// families of six parts. The guard is declared first and so is destroyed last, after the families
// made in its space.
TEST(Complement, Covers) {
    struct Case {
        const char* name;
        Texts cover, complement;
    };
    // For x y and x z the function is x(y + z), so its complement is not x ("0--") together with
    // not y and not z ("-00"). In the column of zeros, both cubes need x = 1 and z = 1 and y does
    // not matter, so failing either literal gives "0--" or "--0".
    const Case cases[] = {
        {"no cube", {}, {"---"}},
        {"the full cube", {"---"}, {}},
        {"x", {"1--"}, {"0--"}},
        {"x and not x", {"1--", "0--"}, {}},
        {"x y", {"11-"}, {"-0-", "0--"}},
        {"x y and x z: unate", {"11-", "1-1"}, {"-00", "0--"}},
        {"x y and not x not y: binate", {"11-", "00-"}, {"01-", "10-"}},
        {"a column of zeros", {"1-1", "101"}, {"--0", "0--"}},
        {"parity of two", {"10-", "01-"}, {"00-", "11-"}},
    };
    CubeSpaceGuard space(3, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedFamily F(parse_cover(c.cover));
        OwnedFamily C(complement(cube1list(F.get())));
        // The text comes back sorted by character, '-' before '0' before '1', so a new expected
        // list must be written in that order whatever order the cubes are produced in.
        EXPECT_EQ(cover_text(C.get()), c.complement);
        // The result must keep the width of the space even when it holds no cube, as for the full
        // cube.
        EXPECT_EQ(C->sf_size, cube.num_parts);
    }
}

TEST(Complement, MultipleValuedCube) {
    CubeSpaceGuard space(1, {3, 2});
    // Each variable that is not full gives one cube, full everywhere but there: value 1 of the
    // first, part 001 of the second. The third is full and gives none. The two cubes may overlap.
    OwnedFamily C(compl_cube(cube_from("0 110 11").get()));
    EXPECT_EQ(cover_text(C.get()), (Texts{"- 001 11", "1 111 11"}));
    OwnedFamily none(compl_cube(cube.full_cube));
    EXPECT_EQ(none->count, 0);

    // Parts 100 and 011 together fill the second variable, so the cover is just "third variable is
    // 10" and one cube is enough for the complement.
    OwnedFamily F(parse_cover({"- 100 10", "- 011 10"}));
    OwnedFamily G(complement(cube1list(F.get())));
    EXPECT_EQ(cover_text(G.get()), (Texts{"- 111 01"}));
}

TEST(Simplify, Covers) {
    struct Case {
        const char* name;
        Texts cover, simplified;
    };
    const Case cases[] = {
        {"no cube", {}, {}},
        {"one cube", {"10-"}, {"10-"}},
        {"a full row", {"1--", "---"}, {"---"}},
        {"x y and x not y merge", {"11-", "10-"}, {"1--"}},
        {"x and not x", {"1--", "0--"}, {"---"}},
        {"unate: contained cubes go", {"11-", "1--", "111"}, {"1--"}},
        {"a column of zeros", {"111", "101"}, {"1-1"}},
        {"binate, nothing to gain", {"11-", "00-"}, {"00-", "11-"}},
    };
    CubeSpaceGuard space(3, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedFamily F(parse_cover(c.cover));
        OwnedFamily S(simplify(cube1list(F.get())));
        EXPECT_EQ(cover_text(S.get()), c.simplified);
    }
}

TEST(Simplify, TogetherWithTheComplement) {
    struct Case {
        const char* name;
        Texts cover, simplified, complement;
    };
    const Case cases[] = {
        {"no cube", {}, {}, {"---"}},
        {"one cube", {"11-"}, {"11-"}, {"-0-", "0--"}},
        {"a full row", {"1--", "---"}, {"---"}, {}},
        {"unate", {"11-", "1-1", "111"}, {"1-1", "11-"}, {"-00", "0--"}},
        {"binate", {"11-", "10-", "01-"}, {"-1-", "1--"}, {"00-"}},
        {"a column of zeros", {"111", "101"}, {"1-1"}, {"--0", "0--"}},
    };
    CubeSpaceGuard space(3, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedFamily F(parse_cover(c.cover));
        // simp_comp hands both results back through pointers, so they start as raw pointers and
        // get their owners straight after the call.
        set_family_t *S, *C;
        simp_comp(cube1list(F.get()), &S, &C);
        OwnedFamily owned_S(S), owned_C(C);
        EXPECT_EQ(cover_text(S), c.simplified);
        EXPECT_EQ(cover_text(C), c.complement);
    }
}

set_family_t* rows(int size, Sets sets) {
    set_family_t* A = sf_new((int)sets.size(), size);
    for (const auto& elements : sets) {
        // The family was made with exactly one slot per set, so count++ stays within it. set_clear
        // must come before the inserts, as it gives the new slot its header and empty words.
        set_t s = set_clear(sf_set(A, A->count++), size);
        for (int e : elements)
            set_insert(s, e);
    }
    return A;
}

TEST(UnateComplement, Matrices) {
    struct Case {
        const char* name;
        Sets matrix, complement;
    };
    // Each result set takes a column from every row, with none to spare. Rows {0, 1} and {0, 2}
    // are met by column 0 alone or by 1 and 2. With no row the empty set will do; an empty row can
    // never be met, so nothing is left.
    const Case cases[] = {
        {"no row: the constant 0", {}, {{}}},
        {"an empty row: the constant 1", {{0, 1}, {}}, {}},
        {"one row", {{0, 2}}, {{0}, {2}}},
        {"single literals", {{0}, {1}, {1, 2}}, {{0, 1}}},
        {"split on the most frequent column", {{0, 1}, {0, 2}}, {{0}, {1, 2}}},
        {"two rows of two", {{0, 1}, {2, 3}}, {{0, 2}, {1, 2}, {0, 3}, {1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedFamily R(unate_compl(rows(4, c.matrix)));
        EXPECT_EQ(R->sf_size, 4);
        EXPECT_EQ(family_elements(R.get()), c.complement);
    }
}

TEST(ComplementMerge, LiftingAgainstTheOnSet) {
    CubeSpaceGuard space(2, {});
    OwnedFamily on(parse_cover({"11"}));
    OwnedFamily A(parse_cover({"00", "10"}));
    sf_active(A.get());
    set_t* A1 = sf_list(A.get());
    OwnedSet raise = cube_from("-1");
    // Only variable 1 is raised, though the raising cube is free in variable 0 too. "00" becomes
    // "0-", which misses "11"; "10" would become "1-", which holds "11", so it stays. The list
    // points into A, so the change shows there.
    compl_lift_onset(A1, on.get(), raise.get(), 1);
    EXPECT_EQ(cover_text(A.get()), (Texts{"0-", "10"}));
    free(A1);
}

TEST(ComplementMerge, OnSetMeetingTheOffSetIsFatal) {
    CubeSpaceGuard space(2, {});
    // The whole setup runs in the child process, which ends inside the lifting call, so nothing
    // after it would be reached.
    EXPECT_EXIT(
        {
            OwnedFamily on(parse_cover({"1-"}));
            OwnedFamily A(parse_cover({"11"}));
            sf_active(A.get());
            set_t* A1 = sf_list(A.get());
            compl_lift_onset_complex(A1, on.get(), 1);
        },
        testing::ExitedWithCode(1), "^espresso: compl: ON-set and OFF-set are not orthogonal\n$");
}

TEST(ComplementMerge, LiftingPastDistanceOneCubes) {
    CubeSpaceGuard space(2, {});
    OwnedFamily on(parse_cover({"01"}));
    OwnedFamily A(parse_cover({"10", "00"}));
    sf_active(A.get());
    set_t* A1 = sf_list(A.get());
    compl_lift_onset_complex(A1, on.get(), 1);
    /* "10" may take value 1 of the second variable; "00" may not */
    EXPECT_EQ(cover_text(A.get()), (Texts{"00", "1-"}));
    free(A1);
}

TEST(ComplementMerge, Trace) {
    CubeSpaceGuard space(2, {});
    OwnedFamily F(parse_cover({"11", "00"}));
    testing::internal::CaptureStdout();
    // Tracing is a global switch: it goes on once stdout is captured and off before the checks, so
    // that later tests stay quiet.
    debug = COMPL_DEBUG;
    OwnedFamily C(complement(cube1list(F.get())));
    debug = 0;
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(cover_text(C.get()), (Texts{"01", "10"}));
    EXPECT_EQ(text.substr(0, text.find('\n')), "COMPLEMENT[0]: ord(T)=2");
    EXPECT_NE(text.find("BINATE_SPLIT_SELECT: split against 0\n"), std::string::npos);
    EXPECT_NE(text.find("compl_merge: left 1, right 1\n0- (cl)\n1- (cr)\nLeft is\n"),
              std::string::npos);
    EXPECT_NE(text.find("Result 2\n"), std::string::npos);
    // The last "exit" belongs to the outermost call, level 0, and its line must end the whole
    // trace.
    EXPECT_EQ(text.substr(text.rfind("exit")), "exit COMPLEMENT[0]: ord(T)=2\n");
}

} // namespace
