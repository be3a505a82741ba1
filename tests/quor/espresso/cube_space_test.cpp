// The cube space: part layout, word ranges, masks for binary and
// multiple-valued variables, tear-down, saving and the silly-size exit.
#include <gtest/gtest.h>

#include <vector>

#include "set_helpers.h"
#include "util/util.h"

namespace {

// Sets the space up for `binary` binary variables followed by variables of
// the given part counts; the part-size array is the caller's (here: freed
// by tear_down).
void set_up(int binary, std::vector<int> mv_sizes) {
    // Only the multiple-valued entries of var_size are filled here. The first `binary` entries
    // hold whatever ALLOC returned until cube_setup gives them size 2, which Layouts checks, so
    // they must not be read earlier.
    cube.num_binary_vars = binary;
    cube.num_vars = binary + (int)mv_sizes.size();
    cube.var_size = ALLOC(int, cube.num_vars);
    for (size_t i = 0; i < mv_sizes.size(); i++)
        cube.var_size[binary + i] = mv_sizes[i];
    cube_setup();
}

void tear_down() {
    // setdown_cube leaves var_size allocated, as SetdownClearsEveryPointer shows, so it needs its
    // own FREE.
    setdown_cube();
    FREE(cube.var_size);
}

std::vector<int> parts_of(set_t s) { return elements_of(s); }

// Both ends are inclusive, and last < first gives an empty vector. Layouts relies on this: with no
// binary variables the binary parts are range(0, -1), and with three binary variables alone the
// others are range(6, 5).
std::vector<int> range(int first, int last) {
    std::vector<int> parts;
    for (int i = first; i <= last; i++)
        parts.push_back(i);
    return parts;
}

TEST(CubeSpace, Layouts) {
    struct Case {
        const char* name;
        int binary;
        std::vector<int> mv_sizes;
        int num_parts, binary_last_word;
        unsigned int binary_last_mask;
        int output_var, words;
    };
    // The part count is two per binary variable plus the other sizes: 17 binary with {5, 2} give
    // 34 + 7 = 41. The last binary word is the one holding the last binary part, and its mask has
    // the lower bit of each pair in use: three variables give bits 0, 2 and 4, or 0x15. In the
    // 17-variable case word 2 holds just one pair, hence 0x1. Without binary variables the word is
    // -1, and without multiple-valued ones output_var is -1.
    const Case cases[] = {
        {"three binary", 3, {}, 6, 1, 0x15, -1, 1},
        {"sixteen binary and an output", 16, {3}, 35, 1, 0x55555555, 16, 2},
        {"seventeen binary and two others", 17, {5, 2}, 41, 2, 0x1, 18, 2},
        {"only multiple-valued", 0, {4, 40}, 44, -1, 0, 1, 2},
        {"sixty-four binary", 64, {}, 128, 4, 0x55555555, -1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from 0 so that a mask left by the previous case, 0x1 before the multiple-valued
        // one, can't decide the result.
        cube.binary_last_mask = 0;
        set_up(c.binary, c.mv_sizes);
        EXPECT_EQ(cube.num_parts, c.num_parts);
        EXPECT_EQ(cube.num_multi_vars, (int)c.mv_sizes.size());
        EXPECT_EQ(cube.output_var, c.output_var);
        EXPECT_EQ(cube.binary_last_word, c.binary_last_word);
        EXPECT_EQ(cube.binary_last_mask, c.binary_last_mask);
        EXPECT_EQ(set_word_count(cube.full_cube), c.words);
        EXPECT_TRUE(setp_full(cube.full_cube, cube.num_parts));
        EXPECT_TRUE(setp_empty(cube.empty_cube));
        EXPECT_EQ(parts_of(cube.binary_parts), range(0, 2 * c.binary - 1));
        EXPECT_EQ(parts_of(cube.mv_parts), range(2 * c.binary, c.num_parts - 1));
        for (int i = 0; i < CUBE_SCRATCH_COUNT; i++)
            EXPECT_EQ(set_word_count(cube.scratch[i]), c.words);
        for (int v = 0; v < cube.num_vars; v++) {
            SCOPED_TRACE(v);
            EXPECT_EQ(parts_of(cube.var_parts[v]),
                      range(cube.var_first_part[v], cube.var_last_part[v]));
            // Parts are packed 32 to a word and words count from 1, so part 31 is in word 1 and
            // part 32 in word 2.
            EXPECT_EQ(cube.var_first_word[v], cube.var_first_part[v] / 32 + 1);
            EXPECT_EQ(cube.var_last_word[v], cube.var_last_part[v] / 32 + 1);
            EXPECT_EQ(cube.var_sparse[v], v < c.binary ? 0 : 1);
            // mv_sizes starts at the first variable after the binary ones, so its index is v less
            // the binary count and is evaluated for those variables only.
            EXPECT_EQ(cube.var_size[v], v < c.binary ? 2 : c.mv_sizes[v - c.binary]);
        }
        tear_down();
    }
}

TEST(CubeSpace, OutputVariablePartsInTheSecondWord) {
    // Sixteen binary variables use parts 0 to 31 and fill word 1 exactly, so the three output
    // parts begin on a word boundary.
    set_up(16, {3});
    EXPECT_EQ(cube.var_first_part[16], 32);
    EXPECT_EQ(cube.var_last_part[16], 34);
    EXPECT_EQ(cube.var_first_word[16], 2);
    EXPECT_EQ(cube.var_last_word[16], 2);
    tear_down();
}

TEST(CubeSpace, NegativeSizeKeepsItsSign) {
    // The layout uses the magnitude of the size while var_size keeps the sign: four binary parts,
    // then |-4| = 4 parts at 4 to 7, then three at 8 to 10, 11 in all.
    set_up(2, {-4, 3});
    EXPECT_EQ(cube.var_size[2], -4);
    EXPECT_EQ(cube.var_first_part[2], 4);
    EXPECT_EQ(cube.var_last_part[2], 7);
    EXPECT_EQ(cube.var_first_part[3], 8);
    EXPECT_EQ(cube.num_parts, 11);
    tear_down();
}

TEST(CubeSpace, SetdownClearsEveryPointer) {
    set_up(5, {3});
    // Called directly instead of through tear_down, because var_size has to survive for the check
    // below; the test then frees it itself.
    setdown_cube();
    EXPECT_EQ(cube.full_cube, nullptr);
    EXPECT_EQ(cube.empty_cube, nullptr);
    EXPECT_EQ(cube.var_parts, nullptr);
    EXPECT_EQ(cube.scratch, nullptr);
    EXPECT_EQ(cube.binary_parts, nullptr);
    EXPECT_EQ(cube.mv_parts, nullptr);
    EXPECT_EQ(cube.var_first_part, nullptr);
    EXPECT_EQ(cube.var_sparse, nullptr);
    EXPECT_EQ(cdata.part_zero_count, nullptr);
    EXPECT_EQ(cdata.var_is_unate, nullptr);
    EXPECT_EQ(cube.num_vars, 6); // the inputs stay
    EXPECT_NE(cube.var_size, nullptr);
    FREE(cube.var_size);
}

TEST(CubeSpace, SaveAndRestore) {
    set_up(3, {});
    // Keeping the address lets the test tell a restored space from one that was merely built again
    // with the same layout.
    set_t first_full = cube.full_cube;
    save_cube_struct();
    EXPECT_EQ(cube.full_cube, nullptr);
    EXPECT_EQ(cube.var_size, nullptr);
    set_up(10, {4});
    EXPECT_EQ(cube.num_parts, 24);
    // The second space has to go before the restore, which puts the first space's pointers back
    // into the same global.
    tear_down();
    restore_cube_struct();
    EXPECT_EQ(cube.full_cube, first_full);
    EXPECT_EQ(cube.num_parts, 6);
    tear_down();
}

TEST(CubeSpace, SillySizesAreFatal) {
    // mv_size goes into var_size[1], the only variable after the binary one in the last case.
    // There 2 + 40000 parts are too many; the other two cases are already wrong in their variable
    // counts.
    const struct {
        const char* name;
        int num_vars, num_binary_vars;
        int mv_size;
    } cases[] = {
        {"negative binary count", 2, -1, 0},
        {"fewer variables than binary ones", 2, 3, 0},
        {"more parts than a set holds", 2, 1, 40000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The block runs in a child process, so the bad counts and the allocation never reach this
        // process's cube.
        EXPECT_EXIT(
            {
                cube.num_vars = c.num_vars;
                cube.num_binary_vars = c.num_binary_vars;
                cube.var_size = ALLOC(int, 4);
                cube.var_size[1] = c.mv_size;
                cube_setup();
            },
            testing::ExitedWithCode(1),
            "^espresso: cube size is silly, error in \\.i/\\.o or \\.mv\n$");
    }
}

} // namespace
