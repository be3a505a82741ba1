// Cube operations over a space whose binary variables fill one word and part
// of the next, which the multiple-valued variables share: distances,
// consensus, lowering, the active variable, shared activity, comparators.
#include <gtest/gtest.h>

#include <map>

#include "cube_helpers.h"

namespace {

// 18 binary variables (parts 0-35), then A with 3 parts (36-38) and B with
// 4 parts (39-42). Variable 16 and 17 and both A and B lie in word 2.
constexpr int binary_vars = 18;
// Variables are numbered in the order the space is built, binary ones first as 0 to 17, so these
// two must move if binary_vars changes.
constexpr int var_a = 18, var_b = 19;

class CubeOps : public testing::Test {
  protected:
    // As a member of the fixture, the space exists before a test body makes its first cube and
    // outlives the cubes made there.
    CubeSpaceGuard space{binary_vars, {3, 4}};
};

// The binary part of a cube: the listed literals, every other variable free.
std::string lits(std::map<int, char> literals) {
    std::string text(binary_vars, '-');
    for (const auto& [v, value] : literals)
        text[v] = value;
    return text;
}

// The text starts with a blank because parse_cube skips one character before each multiple-valued
// variable.
const std::string full_mv = " 111 1111";

TEST_F(CubeOps, Distances) {
    struct Case {
        const char* name;
        std::string a, b;
        int dist0, dist01, dist;
    };
    // cdist counts the variables in which the cubes share no part, cdist01 stops counting at 2,
    // and cdist0 is 1 only when there is no such variable. The case with three variables therefore
    // gives 0, 2 and 3. A void variable counts even against a full one.
    const Case cases[] = {
        {"one binary variable", lits({{0, '0'}}) + full_mv, lits({{0, '1'}}) + full_mv, 0, 1, 1},
        {"variable 17 in the last word", lits({{17, '0'}}) + full_mv, lits({{17, '1'}}) + full_mv,
         0, 1, 1},
        {"three variables", lits({{0, '0'}, {17, '0'}}) + " 100 1111",
         lits({{0, '1'}, {17, '1'}}) + " 011 1111", 0, 2, 3},
        {"one multiple-valued variable", lits({}) + " 111 1100", lits({}) + " 111 0011", 0, 1, 1},
        {"intersecting", lits({{0, '0'}, {5, '1'}}) + " 110 1000", lits({{0, '0'}}) + " 011 1001",
         1, 0, 0},
        {"two in the first word", lits({{0, '0'}, {1, '0'}}) + full_mv,
         lits({{0, '1'}, {1, '1'}}) + full_mv, 0, 2, 2},
        {"one in each word", lits({{3, '0'}, {16, '1'}}) + full_mv,
         lits({{3, '1'}, {16, '0'}}) + full_mv, 0, 2, 2},
        {"last word and multiple-valued", lits({{16, '0'}}) + " 100 1111",
         lits({{16, '1'}}) + " 010 1111", 0, 2, 2},
        {"void variable", lits({{2, '?'}}) + full_mv, lits({}) + full_mv, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedSet a = cube_from(c.a), b = cube_from(c.b);
        EXPECT_EQ(cdist0(a.get(), b.get()), c.dist0);
        EXPECT_EQ(cdist01(a.get(), b.get()), c.dist01);
        EXPECT_EQ(cdist(a.get(), b.get()), c.dist);
        // The distance must not depend on the order of the arguments.
        EXPECT_EQ(cdist(b.get(), a.get()), c.dist);
    }
}

TEST_F(CubeOps, Consensus) {
    struct Case {
        const char* name;
        std::string a, b, expected;
    };
    // With one conflicting variable, that variable takes the union and the others the
    // intersection. In the second case 100 and 010 join to 110, while 1100 and 0110 meet in 0100.
    // With no conflict the result is the plain intersection.
    const Case cases[] = {
        {"distance 1 in a binary variable", lits({{0, '0'}, {1, '1'}}) + " 110 1100",
         lits({{0, '1'}, {2, '0'}}) + " 011 1110", lits({{1, '1'}, {2, '0'}}) + " 010 1100"},
        {"distance 1 in a multiple-valued variable", lits({{17, '1'}}) + " 100 1100",
         lits({{16, '0'}}) + " 010 0110", lits({{16, '0'}, {17, '1'}}) + " 110 0100"},
        {"distance 0: the intersection", lits({{3, '1'}}) + " 110 1111",
         lits({{4, '0'}}) + " 011 0001", lits({{3, '1'}, {4, '0'}}) + " 010 0001"},
    };
    OwnedSet r(new_cube());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedSet a = cube_from(c.a), b = cube_from(c.b);
        // The result cube is reused with a flag set on purpose, so that a header left over from
        // before would show up in the check below.
        set_flag(r.get(), PRIME_FLAG);
        consensus(r.get(), a.get(), b.get());
        EXPECT_EQ(std::string(pc1(r.get())), c.expected);
        EXPECT_EQ(r[0], (unsigned int)set_word_count(cube.full_cube)); // cleared header
    }
}

TEST_F(CubeOps, ForceLower) {
    OwnedSet a = cube_from(lits({{0, '0'}, {17, '1'}}) + " 100 1111");
    OwnedSet b = cube_from(lits({{0, '1'}, {17, '1'}}) + " 010 1111");
    OwnedSet lowered(new_cube());
    EXPECT_EQ(force_lower(lowered.get(), a.get(), b.get()), lowered.get());
    // Only variables in which the cubes have no common part count, here variable 0 and A. The
    // parts of the first cube are added there, 0 and 36; variable 17 agrees and adds nothing.
    EXPECT_EQ(elements_of(lowered.get()), (std::vector<int>{0, 36}));

    /* it only adds */
    set_insert(lowered.get(), 40);
    // With the cubes swapped, the parts of the other one, 1 and 37, join what is already there,
    // and 40 stays untouched.
    force_lower(lowered.get(), b.get(), a.get());
    EXPECT_EQ(elements_of(lowered.get()), (std::vector<int>{0, 1, 36, 37, 40}));
}

TEST_F(CubeOps, ActiveVariable) {
    // The answer is the index of the one variable that is not full. No such variable and more than
    // one both give -1, whether the two lie in the same word, in different words or both among the
    // multiple-valued ones. A void variable counts as not full.
    const struct {
        std::string cube;
        int active;
    } cases[] = {
        {lits({}) + full_mv, -1},
        {lits({{17, '0'}}) + full_mv, 17},
        {lits({{3, '1'}}) + full_mv, 3},
        {lits({{16, '?'}}) + full_mv, 16},
        {lits({}) + " 011 1111", var_a},
        {lits({}) + " 111 1011", var_b},
        {lits({{3, '1'}, {17, '0'}}) + full_mv, -1},
        {lits({{3, '1'}, {4, '0'}}) + full_mv, -1},
        {lits({{3, '1'}}) + " 011 1111", -1},
        {lits({}) + " 011 1011", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cube);
        EXPECT_EQ(cactive(cube_from(c.cube).get()), c.active);
    }
}

TEST_F(CubeOps, SharedActiveVariable) {
    const std::vector<int> no_parts;
    const struct {
        const char* name;
        std::string a, b;
        std::vector<int> cof;
        int common;
    } cases[] = {
        {"different binary variables", lits({{0, '0'}}) + full_mv, lits({{1, '1'}}) + full_mv,
         no_parts, 0},
        {"the same binary variable", lits({{0, '0'}}) + full_mv, lits({{0, '1'}}) + full_mv,
         no_parts, 1},
        {"filled by the cofactor",
         lits({{0, '0'}}) + full_mv,
         lits({{0, '1'}}) + full_mv,
         {0, 1},
         0},
        {"half filled by the cofactor",
         lits({{0, '0'}}) + full_mv,
         lits({{0, '1'}}) + full_mv,
         {1},
         0},
        {"variable 17", lits({{17, '0'}}) + full_mv, lits({{17, '0'}}) + full_mv, no_parts, 1},
        {"the same multiple-valued variable", lits({}) + " 011 1111", lits({}) + " 101 1111",
         no_parts, 1},
        {"different multiple-valued variables", lits({}) + " 011 1111", lits({}) + " 111 0111",
         no_parts, 0},
        {"multiple-valued part in the cofactor",
         lits({}) + " 011 1111",
         lits({}) + " 011 1111",
         {36},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedSet a = cube_from(c.a), b = cube_from(c.b), cof(new_cube());
        for (int part : c.cof)
            set_insert(cof.get(), part);
        EXPECT_EQ(ccommon(a.get(), b.get(), cof.get()), c.common);
    }
}

TEST_F(CubeOps, FullRow) {
    // This cube lacks exactly parts 1, 34 and 36. They are added to the cofactor one after
    // another, and the row becomes full only with the last, so a miss in either word has to be
    // noticed.
    OwnedSet p = cube_from(lits({{0, '0'}, {17, '1'}}) + " 011 1111");
    OwnedSet cof(new_cube());
    EXPECT_EQ(full_row(p.get(), cof.get()), 0);
    set_insert(cof.get(), 1);
    set_insert(cof.get(), 34);
    EXPECT_EQ(full_row(p.get(), cof.get()), 0);
    set_insert(cof.get(), 36);
    EXPECT_EQ(full_row(p.get(), cof.get()), 1);
    EXPECT_EQ(full_row(cube.full_cube, cube.empty_cube), 1);
}

// Sets of 64 elements with a size stamp.
OwnedSet stamped(std::initializer_list<int> elements, int stamp) {
    OwnedSet s = make_set(64, elements);
    // The stamp is free to differ from the true size, so that equal stamps can force a comparison
    // by words: {0, 5} is stamped 1 to tie with {33}.
    put_set_stamp(s.get(), stamp);
    return s;
}

int order_of(set_compare_t compare, const OwnedSet& a, const OwnedSet& b) {
    set_t pa = a.get(), pb = b.get();
    // The comparators take pointers to sets, as a sort routine passes them. Only the sign of the
    // answer has a meaning, so it is reduced to -1, 0 or 1.
    int order = compare(&pa, &pb);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

TEST_F(CubeOps, Comparators) {
    OwnedSet big = stamped({0, 1, 2}, 3), small = stamped({63}, 1);
    OwnedSet high = stamped({33}, 1), low = stamped({0, 5}, 1);
    OwnedSet top_bit = stamped({63}, 2), next_bit = stamped({62}, 2);
    OwnedSet same = stamped({33}, 1);
    set_flag(same.get(), PRIME_FLAG);
    // descend and ascend look at the stamp first and then at the words, while lex_order ignores
    // the stamp: {63} goes before {0, 1, 2} there because its last word is larger. Element 63 is
    // the top bit of a word and would turn negative in a signed comparison.
    const struct {
        const char* name;
        const OwnedSet &a, &b;
        int descend, ascend, lex;
    } cases[] = {
        {"larger stamp", big, small, -1, 1, 1},
        {"equal stamps, larger last word", high, low, -1, 1, -1},
        {"top bit is unsigned", top_bit, next_bit, -1, 1, -1},
        {"equal apart from flags", high, same, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(order_of(descend, c.a, c.b), c.descend);
        EXPECT_EQ(order_of(descend, c.b, c.a), -c.descend);
        EXPECT_EQ(order_of(ascend, c.a, c.b), c.ascend);
        EXPECT_EQ(order_of(lex_order, c.a, c.b), c.lex);
        // desc1 takes the sets themselves instead of pointers to them, but must agree with
        // descend.
        int d1 = desc1(c.a.get(), c.b.get());
        EXPECT_EQ(d1 < 0 ? -1 : d1 > 0 ? 1 : 0, c.descend);
    }
    // Null sorts after every set, and two nulls are equal.
    EXPECT_EQ(desc1(nullptr, nullptr), 0);
    EXPECT_EQ(desc1(nullptr, big.get()), 1);
    EXPECT_EQ(desc1(big.get(), nullptr), -1);
}

TEST_F(CubeOps, DistanceOneOrderIgnoresTheMask) {
    OwnedSet a = cube_from(lits({{0, '0'}, {17, '1'}}) + " 100 1111");
    OwnedSet b = cube_from(lits({{0, '1'}, {17, '1'}}) + " 010 1111");
    // d1_order has no mask argument and reads the parts to ignore from cube.scratch[0], so a
    // caller must fill it before comparing.
    set_copy(cube.scratch[0], cube.empty_cube);
    EXPECT_NE(order_of(d1_order, a, b), 0);
    // The cubes differ in variable 0 and in A. With both masked they are equal; with only variable
    // 0 masked, as below, A still tells them apart.
    set_or(cube.scratch[0], cube.var_parts[0], cube.var_parts[var_a]);
    EXPECT_EQ(order_of(d1_order, a, b), 0);
    set_copy(cube.scratch[0], cube.var_parts[0]);
    EXPECT_NE(order_of(d1_order, a, b), 0);
}

} // namespace
