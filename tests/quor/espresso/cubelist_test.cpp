// Cube lists: construction, cofactors, the column count and splitting
// variable, the splitting cubes, tautology, containment of a cube, component
// partition and the debug traces.
#include <gtest/gtest.h>

#include "cube_helpers.h"

namespace {

using Texts = std::vector<std::string>;

// The parameter is a plain function pointer, so only lambdas without captures fit. The trace tests
// therefore build their covers and lists inside the lambda.
std::string captured(void (*run)()) {
    testing::internal::CaptureStdout();
    run();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(CubeList, ListsOverCovers) {
    CubeSpaceGuard space(3, {});
    OwnedFamily A(parse_cover({"01-", "1-0"}));
    OwnedFamily B(parse_cover({"-11"}));
    OwnedFamily C(parse_cover({}));

    // The empty C sits in the middle to show that it adds no entry and leaves no gap between A's
    // cubes and B's.
    cubelist_t T = cube3list(A.get(), C.get(), B.get());
    EXPECT_EQ(cubelist_count(T), 3);
    // Slot 0 is the cofactor cube, the cubes start at slot 2 and a null pointer closes them. With
    // three cubes the null is at slot 5 and the end is T + 6, three slots more than the count.
    EXPECT_TRUE(setp_empty(T[0]));
    // These compare addresses: the list points at the cover's own cubes, so a cover has to outlive
    // the lists made from it.
    EXPECT_EQ(T[2], sf_set(A.get(), 0));
    EXPECT_EQ(T[3], sf_set(A.get(), 1));
    EXPECT_EQ(T[4], sf_set(B.get(), 0));
    EXPECT_EQ(T[5], nullptr);
    EXPECT_EQ(cubelist_end(T), T + 6);
    free_cubelist(T);

    T = cube2list(B.get(), A.get());
    EXPECT_EQ(T[2], sf_set(B.get(), 0));
    EXPECT_EQ(cubelist_count(T), 3);
    free_cubelist(T);

    /* back to a cover: every cube with the cofactor cube, without flags */
    set_flag(sf_set(A.get(), 0), PRIME_FLAG);
    T = cube1list(A.get());
    // Part 5 is value 1 of variable 2. Joined to each cube it turns 1-0 into 1--, while 01-
    // already has both values there and stays the same.
    set_insert(T[0], 5);
    OwnedFamily F(cubeunlist(T));
    EXPECT_EQ(cover_text(F.get()), (Texts{"01-", "1--"}));
    EXPECT_EQ(F->capacity, 2);
    EXPECT_FALSE(test_flag(sf_set(F.get(), 0), PRIME_FLAG));
    EXPECT_EQ(cubelist_count(T), 2); // not consumed
    free_cubelist(T);
}

TEST(CubeList, Cofactors) {
    CubeSpaceGuard space(3, {});
    OwnedFamily F(parse_cover({"01-", "1-0", "-11"}));
    cubelist_t T = cube1list(F.get());

    OwnedSet c = cube_from("0--");
    // 1-0 has no value in common with 0-- in variable 0 and drops out. The new cofactor cube holds
    // the one part missing from 0--, part 1, so the remaining cubes read as free in variable 0.
    cubelist_t Tc = cofactor(T, c.get());
    EXPECT_EQ(elements_of(Tc[0]), (std::vector<int>{1}));
    EXPECT_EQ(list_text(Tc), (Texts{"-1-", "-11"}));
    free_cubelist(Tc);

    /* the cube itself is never listed */
    Tc = cofactor(T, sf_set(F.get(), 0));
    // 1-0 conflicts with 01- in variable 0, which leaves -11 alone.
    EXPECT_EQ(cubelist_count(Tc), 1);
    EXPECT_EQ(Tc[2], sf_set(F.get(), 2));
    free_cubelist(Tc);

    /* against the parts of one variable only */
    OwnedSet cl = cube_from("0--");
    // Part 2 is value 0 of variable 1. 01- and -11 are kept because they meet cl in variable 0,
    // but the removed part still enters the cofactor cube: with parts 1 and 2 joined, 01- reads as
    // --- and -11 as --1.
    set_remove(cl.get(), 2); // outside variable 0 nothing matters
    Tc = scofactor(T, cl.get(), 0);
    EXPECT_EQ(list_text(Tc), (Texts{"---", "--1"}));
    EXPECT_EQ(cubelist_count(Tc), 2);
    free_cubelist(Tc);
    free_cubelist(T);
}

TEST(CubeList, ColumnCount) {
    CubeSpaceGuard space(3, {});
    OwnedFamily F(parse_cover({"01-", "1-0", "-11"}));
    cubelist_t T = cube1list(F.get());
    massive_count(T);
    // Each entry counts the cubes that lack that part. Parts 2 and 3 are the values of variable 1:
    // 01- and -11 lack value 0 and no cube lacks value 1, giving 2 and 0.
    EXPECT_EQ(std::vector<int>(cdata.part_zero_count, cdata.part_zero_count + 6),
              (std::vector<int>{1, 1, 2, 0, 1, 1}));
    EXPECT_EQ(std::vector<int>(cdata.var_zero_count, cdata.var_zero_count + 3),
              (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(std::vector<int>(cdata.var_active_parts, cdata.var_active_parts + 3),
              (std::vector<int>{2, 1, 2}));
    // Variable 1 is unate because just one of its parts has a nonzero count; the other two have
    // zeros in both columns.
    EXPECT_EQ(std::vector<int>(cdata.var_is_unate, cdata.var_is_unate + 3),
              (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(cdata.active_vars, 3);
    EXPECT_EQ(cdata.unate_vars, 1);
    EXPECT_EQ(cdata.split_var, 0); // tied with variable 2: the earlier one
    free_cubelist(T);
}

TEST(CubeList, SplittingVariableChoice) {
    struct Case {
        const char* name;
        int binary;
        std::vector<int> mv_sizes;
        Texts cover;
        int split_var;
    };
    // More active parts go with the choice first, then more zeros, then the smaller worst column.
    // In the first case both variables have four zeros, split 1 and 3 against 2 and 2, so variable
    // 1 wins. In the second, variable 0 has four zeros against three for variable 2 and wins
    // despite its less even 1 and 3.
    const Case cases[] = {
        {"the more even split", 2, {}, {"11", "01", "00", "00"}, 1},
        {"more zeros", 3, {}, {"0-1", "1-0", "0-0", "0--"}, 0},
        {"three active parts", 2, {3}, {"01 100", "10 010", "-- 001"}, 2},
        {"nothing active", 2, {3}, {"-- 111"}, -1},
        {"inactive variables are never chosen", 2, {}, {"1-", "1-"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CubeSpaceGuard space(c.binary, c.mv_sizes);
        OwnedFamily F(parse_cover(c.cover));
        cubelist_t T = cube1list(F.get());
        massive_count(T);
        EXPECT_EQ(cdata.split_var, c.split_var);
        free_cubelist(T);
    }
}

TEST(CubeList, SplittingCubes) {
    CubeSpaceGuard space(2, {4});
    OwnedFamily F(parse_cover({"0- 1001", "1- 0110", "-0 1010"}));
    cubelist_t T = cube1list(F.get());
    OwnedSet cl(new_cube()), cr(new_cube());

    /* a binary variable: value 0 left, value 1 right */
    cdata.split_var = 0;
    // split_var is set by hand, so no massive_count is needed first. The return value is the
    // variable that was split.
    EXPECT_EQ(binate_split_select(T, cl.get(), cr.get(), 0), 0);
    EXPECT_EQ(std::string(pc1(cl.get())), "0- 1111");
    EXPECT_EQ(std::string(pc1(cr.get())), "1- 1111");

    /* the parts not in the cofactor: the first half left, the rest right */
    cdata.split_var = 2;
    EXPECT_EQ(binate_split_select(T, cl.get(), cr.get(), 0), 2);
    EXPECT_EQ(std::string(pc1(cl.get())), "-- 1100");
    EXPECT_EQ(std::string(pc1(cr.get())), "-- 0011");
    // Part 5 is the second value of variable 2. With it in the cofactor three values remain, and
    // half of three rounds down to one: the first goes left, the last two right, and the excluded
    // value to neither side.
    set_insert(T[0], cube.var_first_part[2] + 1);
    binate_split_select(T, cl.get(), cr.get(), 0);
    EXPECT_EQ(std::string(pc1(cl.get())), "-- 1000");
    EXPECT_EQ(std::string(pc1(cr.get())), "-- 0011");
    free_cubelist(T);
}

TEST(CubeList, Tautology) {
    struct Case {
        const char* name;
        int binary;
        std::vector<int> mv_sizes;
        Texts cover;
        int tautology;
    };
    // Cases expecting 0 leave a point uncovered: 000 for the missing minterm, 010101 for the three
    // separate pairs, and variable 0 at 1 with the first value for the mixed hole. Texts without
    // binary variables keep the leading blank that ends the empty binary field.
    const Case cases[] = {
        {"no cube", 2, {}, {}, 0},
        {"a full cube", 2, {}, {"--"}, 1},
        {"x and not x", 1, {}, {"1", "0"}, 1},
        {"x y and not x", 2, {}, {"11", "0-"}, 0},
        {"split needed", 2, {}, {"1-", "01", "00"}, 1},
        {"one minterm missing", 3, {}, {"1--", "01-", "001"}, 0},
        {"separate components", 3, {}, {"1--", "0--", "-1-", "-0-", "--1", "--0"}, 1},
        {"separate components, none a tautology",
         6,
         {},
         {"11----", "00----", "--11--", "--00--", "----11", "----00"},
         0},
        {"unate reduction", 3, {}, {"1--", "01-", "00-", "--1"}, 1},
        {"values of one variable", 0, {3}, {" 100", " 010", " 001"}, 1},
        {"overlapping values", 0, {3}, {" 110", " 011"}, 1},
        {"a value missing", 0, {3}, {" 110", " 010"}, 0},
        {"mixed", 1, {3}, {"0 110", "1 111", "- 001"}, 1},
        {"mixed with a hole", 1, {3}, {"0 110", "1 011", "- 001"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CubeSpaceGuard space(c.binary, c.mv_sizes);
        OwnedFamily F(parse_cover(c.cover));
        // The list isn't freed here because tautology disposes of the list it is given.
        EXPECT_EQ(tautology(cube1list(F.get())), c.tautology);
    }
}

TEST(CubeList, CubeIsCovered) {
    CubeSpaceGuard space(2, {});
    OwnedFamily F(parse_cover({"1-", "-1", "11"}));
    cubelist_t T = cube1list(F.get());
    // A cube that is itself in the list doesn't count towards its own cover; otherwise this answer
    // would be trivially 1 and the next one could not be 0.
    EXPECT_EQ(cube_is_covered(T, sf_set(F.get(), 2)), 1); // by the other two
    EXPECT_EQ(cube_is_covered(T, sf_set(F.get(), 0)), 0); // "10" is only in itself
    // The temporary set lives until the whole comparison is evaluated, so the pointer stays valid
    // during the call.
    EXPECT_EQ(cube_is_covered(T, cube_from("10").get()), 1);
    EXPECT_EQ(cube_is_covered(T, cube_from("0-").get()), 0);
    free_cubelist(T);

    // With its only cube left out, the list has nothing to cover 11.
    OwnedFamily G(parse_cover({"11"}));
    T = cube1list(G.get());
    EXPECT_EQ(cube_is_covered(T, sf_set(G.get(), 0)), 0);
    free_cubelist(T);
}

TEST(CubeList, SimplifyCubelistDropsCubesEqualUnderTheCofactor) {
    CubeSpaceGuard space(2, {});
    OwnedFamily F(parse_cover({"01", "11", "10"}));
    cubelist_t T = cube1list(F.get());
    // Putting both values of variable 0 in the cofactor makes 01 and 11 read alike as -1, so one
    // of them goes and 10 remains as -0.
    set_or(T[0], T[0], cube.var_parts[0]);
    // Carry on with the returned pointer, not the one passed in.
    T = simplify_cubelist(T);
    EXPECT_EQ(cubelist_count(T), 2);
    EXPECT_EQ(list_text(T), (Texts{"-0", "-1"}));
    free_cubelist(T);
}

TEST(CubeList, ComponentPartition) {
    CubeSpaceGuard space(4, {});
    // The middle cube ties the others together, sharing variable 0 with the first and variable 2
    // with the last. There is one component, so the result is 0 and A is left untouched.
    OwnedFamily shared(parse_cover({"0---", "1-0-", "--1-"}));
    cubelist_t T = cube1list(shared.get());
    cubelist_t A = nullptr, B = nullptr;
    EXPECT_EQ(cubelist_partition(T, &A, &B, 0), 0);
    EXPECT_EQ(A, nullptr);
    free_cubelist(T);

    // Cubes 0 and 2 use variables 0 and 1 only, cubes 1 and 3 use variables 2 and 3 only. Each
    // half keeps its cubes in the order of the original list.
    OwnedFamily split(parse_cover({"01--", "--01", "1---", "---1"}));
    T = cube1list(split.get());
    // A nonempty cofactor cube makes the later comparison of A[0] with T[0] meaningful. Part 4
    // frees variable 2 in --01, which still shares variable 3 with ---1, so the grouping holds.
    set_insert(T[0], 4);
    testing::internal::CaptureStdout();
    EXPECT_EQ(cubelist_partition(T, &A, &B, 1), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "COMPONENT_REDUCTION: split into 2 2\n");
    EXPECT_EQ(A[2], sf_set(split.get(), 0));
    EXPECT_EQ(A[3], sf_set(split.get(), 2));
    EXPECT_EQ(B[2], sf_set(split.get(), 1));
    EXPECT_EQ(B[3], sf_set(split.get(), 3));
    EXPECT_EQ(cubelist_count(A), 2);
    EXPECT_EQ(cubelist_count(B), 2);
    EXPECT_TRUE(setp_equal(A[0], T[0]));
    EXPECT_NE(A[0], T[0]); // a copy of its own
    free_cubelist(A);
    free_cubelist(B);
    free_cubelist(T);
}

TEST(CubeList, TautologyTrace) {
    CubeSpaceGuard space(2, {});
    std::string text = captured([] {
        OwnedFamily F(parse_cover({"1-", "01", "00"}));
        debug = TAUT_DEBUG;
        tautology(cube1list(F.get()));
        // debug is global, so it has to be cleared before later tests compare their output.
        debug = 0;
    });
    // Variable 0 has three zeros against two for variable 1 and is split first. The left branch,
    // value 0, runs first with 01 and 00; the right one has 1- alone.
    EXPECT_EQ(text, "TAUTOLOGY[0]: ord(T)=3\n"
                    "BINATE_SPLIT_SELECT: split against 0\n"
                    "TAUTOLOGY[1]: ord(T)=2\n"
                    "exit TAUTOLOGY[1]: TRUE\n"
                    "TAUTOLOGY[1]: ord(T)=1\n"
                    "exit TAUTOLOGY[1]: TRUE\n"
                    "exit TAUTOLOGY[0]: TRUE\n");
}

TEST(CubeList, VerboseListing) {
    CubeSpaceGuard space(2, {});
    std::string text = captured([] {
        OwnedFamily F(parse_cover({"1-", "01"}));
        cubelist_t T = cube1list(F.get());
        // Part 2 is value 0 of variable 1. The cofactor prints as ?0 because variable 0 has no
        // part in it, and 01 is listed as 0-. The cover printed by debug1_print has no cofactor,
        // so it still shows 01.
        set_insert(T[0], 2);
        verbose_debug = 1;
        debug_print(T, "LIST", 0);
        debug1_print(F.get(), "COVER", 1);
        OwnedSet cl = cube_from("0-"), cr = cube_from("1-");
        cdata.split_var = 0;
        debug = COMPL_DEBUG;
        // The last argument is the debug flag to report under; SplittingCubes passes 0 and prints
        // nothing. The cl and cr lines come from verbose_debug, since TautologyTrace shows the
        // split line without them.
        binate_split_select(T, cl.get(), cr.get(), COMPL_DEBUG);
        debug = 0;
        verbose_debug = 0;
        free_cubelist(T);
    });
    EXPECT_EQ(text, "\nLIST[0]: ord(T)=2\n"
                    "cofactor=?0\n"
                    "   1. 1-\n"
                    "   2. 0-\n"
                    "COVER[1]: ord(T)=2\n"
                    "   1. 1-\n"
                    "   2. 01\n"
                    "BINATE_SPLIT_SELECT: split against 0\n"
                    "cl=0-\ncr=1-\n");
}

} // namespace
