// Cube-space sizing: the 100-variable space built once and shrunk in place,
// exact spaces above 100 variables, tear-down, and spaces set up elsewhere.
#include <gtest/gtest.h>

#include "espresso/espresso.h"
#include "node/node.h"
#include "util/util.h"

namespace {

class CubeSize : public testing::Test {
  protected:
    void SetUp() override { undefine_cube_size(); }
    void TearDown() override { undefine_cube_size(); }

    // The shape of the space in place.
    static void expect_binary_space(int n) {
        SCOPED_TRACE(n);
        ASSERT_NE(cube.full_cube, nullptr);
        EXPECT_EQ(cube.num_vars, n);
        EXPECT_EQ(cube.num_binary_vars, n);
        EXPECT_EQ(cube.num_parts, 2 * n);
        EXPECT_EQ(cube.num_multi_vars, 0);
        EXPECT_EQ(cube.output_var, -1);
        int words = words_for_size(2 * n);
        EXPECT_EQ(cube.full_cube[0], (unsigned int)words);
        EXPECT_TRUE(setp_full(cube.full_cube, 2 * n));
        EXPECT_TRUE(setp_full(cube.binary_parts, 2 * n));
        EXPECT_EQ(cube.empty_cube[0], (unsigned int)words);
        EXPECT_EQ(cube.mv_parts[0], (unsigned int)words);
        for (int i = 0; i < CUBE_SCRATCH_COUNT; i++)
            EXPECT_EQ(set_word_count(cube.scratch[i]), words);
        for (int v = 0; v < n; v++) {
            EXPECT_EQ(set_word_count(cube.var_parts[v]), words);
            EXPECT_EQ(set_ord(cube.var_parts[v]), 2);
            EXPECT_TRUE(is_in_set(cube.var_parts[v], 2 * v + 1));
        }
    }
};

TEST_F(CubeSize, LastBinaryWordAfterShrinking) {
    const struct {
        int n;
        int last_word;
        unsigned int last_mask;
    } cases[] = {
        {0, -1, 0x0},  {1, 1, 0x1},         {16, 1, 0x55555555}, {17, 2, 0x1},
        {20, 2, 0x55}, {64, 4, 0x55555555}, {100, 7, 0x55},      {3, 1, 0x15},
    };
    define_cube_size(1);
    set_t full = cube.full_cube;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.n);
        define_cube_size(c.n);
        expect_binary_space(c.n);
        EXPECT_EQ(cube.binary_last_word, c.last_word);
        EXPECT_EQ(cube.binary_last_mask, c.last_mask);
        EXPECT_EQ(cube.full_cube, full); // always the same space
    }
}

TEST_F(CubeSize, BuiltOnceShrunkTwice) {
    define_cube_size(64);
    set_t full = cube.full_cube;
    set_t *var_parts = cube.var_parts;
    expect_binary_space(64);
    define_cube_size(20);
    expect_binary_space(20);
    EXPECT_EQ(cube.full_cube, full);
    EXPECT_EQ(cube.var_parts, var_parts);

    /* the same size again changes nothing */
    unsigned int header = cube.scratch[3][0];
    cube.scratch[3][0] |= PRIME_FLAG;
    define_cube_size(20);
    EXPECT_EQ(cube.scratch[3][0], header | PRIME_FLAG);
    cube.scratch[3][0] = header;

    /* and it grows back within the 100 variables */
    define_cube_size(64);
    expect_binary_space(64);
    EXPECT_EQ(cube.full_cube, full);
}

TEST_F(CubeSize, AboveOneHundredIsExact) {
    define_cube_size(150);
    expect_binary_space(150);
    EXPECT_EQ(cube.binary_last_word, 10);
    int *exact_var_size = cube.var_size;

    /* back below 100: the exact space goes, the 100-variable one is built */
    define_cube_size(20);
    expect_binary_space(20);
    EXPECT_NE(cube.var_size, exact_var_size);
    undefine_cube_size();
    EXPECT_EQ(cube.num_vars, 100); // the shrunk space was released whole
}

TEST_F(CubeSize, UndefineTwice) {
    define_cube_size(20);
    undefine_cube_size();
    EXPECT_EQ(cube.full_cube, nullptr);
    EXPECT_EQ(cube.var_size, nullptr);
    EXPECT_EQ(cube.num_vars, 100);
    EXPECT_EQ(cube.num_binary_vars, 100);
    undefine_cube_size();
    EXPECT_EQ(cube.full_cube, nullptr);
    EXPECT_EQ(cube.num_vars, 100);

    /* the next sizing builds the space anew */
    define_cube_size(20);
    expect_binary_space(20);
}

TEST_F(CubeSize, CautiousSizingIsExact) {
    cautious_define_cube_size(10);
    expect_binary_space(10);
    EXPECT_EQ(cube.binary_last_mask, 0x55555u);
    /* torn down with its own ten variables */
    undefine_cube_size();
    EXPECT_EQ(cube.full_cube, nullptr);

    /* an exact space is never shrunk: a later sizing rebuilds */
    cautious_define_cube_size(10);
    define_cube_size(5);
    expect_binary_space(5);

    /* a shrunk space kept by the cautious call is released whole later */
    cautious_define_cube_size(5);
    define_cube_size(30);
    expect_binary_space(30);
}

// A space set up elsewhere (as a PLA read does): three binary inputs and an
// output variable of four parts, with its own part-size array.
void set_up_foreign_space() {
    cube.num_binary_vars = 3;
    cube.num_vars = 4;
    cube.var_size = ALLOC(int, 4);
    cube.var_size[3] = 4;
    cube_setup();
}

TEST_F(CubeSize, ForeignSpaceIsReplacedNotShrunk) {
    define_cube_size(20);
    undefine_cube_size();
    set_up_foreign_space();
    int *foreign_var_size = cube.var_size;
    define_cube_size(20);
    expect_binary_space(20);
    EXPECT_NE(cube.var_size, foreign_var_size);
    EXPECT_EQ(cube.binary_last_mask, 0x55u);
}

TEST_F(CubeSize, ForeignSpaceTornDownWithItsOwnSize) {
    define_cube_size(20);
    undefine_cube_size();
    set_up_foreign_space();
    undefine_cube_size();
    EXPECT_EQ(cube.full_cube, nullptr);
    EXPECT_EQ(cube.var_size, nullptr);
    EXPECT_EQ(cube.num_vars, 4);
    define_cube_size(20);
    expect_binary_space(20);
}

TEST_F(CubeSize, ForeignSpaceOfTheRequestedSizeStays) {
    cube.num_binary_vars = cube.num_vars = 7;
    cube.var_size = ALLOC(int, 7);
    cube_setup();
    set_t full = cube.full_cube;
    define_cube_size(7);
    EXPECT_EQ(cube.full_cube, full);
    define_cube_size(6);
    expect_binary_space(6);
    EXPECT_NE(cube.var_parts[99], nullptr); // the 100-variable space
}

} // namespace
