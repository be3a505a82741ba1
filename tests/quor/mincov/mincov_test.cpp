// The unate covering solver end to end: exact minima against trying every
// set of columns, the heuristic mode, weights, column numbering, the
// statistics and trace output and the fatal check of the final cover.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "mincov_helpers.h"

using namespace mincov_test;

namespace {

// Runs sm_minimum_cover from the outside and judges it by its returned columns, its printed text
// and its abort. Random problems are compared with a brute-force minimum, first with dense numbers
// and then with gaps. Fixed cases then pin down which of several equally cheap covers comes back
// and what the search prints on the way. The returned row belongs to the caller, so tests either
// wrap it in Row or free it by hand.
struct RandomSeries {
    const char* name;
    int count;      // problems
    int max_rows;   // rows 1 .. max_rows
    int max_cols;   // columns 1 .. max_cols
    int max_length; // row lengths 1 .. max_length
    int max_weight; // 0: unweighted
};

// Solves each problem exactly and heuristically and checks both covers; the
// exact cost must be the true minimum and the heuristic one no lower.
TEST(MinimumCover, RandomProblemsAgainstEverySetOfColumns) {
    // Equal weights are not the same as none: the fixed cases further down show that a triangle
    // with weights of 1 is branched on, while without weights it goes through Gimpel's reduction.
    // Both paths therefore need their own series. The column limit stays at 13 because the
    // brute-force check tries up to 2^13 = 8192 sets for each problem.
    const RandomSeries series[] = {
        {"small unweighted", 400, 8, 8, 3, 0},       {"small weighted", 400, 8, 8, 3, 6},
        {"long rows unweighted", 200, 10, 10, 6, 0}, {"wide unweighted", 150, 16, 13, 3, 0},
        {"wide weighted", 150, 16, 13, 3, 9},        {"equal weights", 150, 12, 11, 3, 1},
    };
    // The fixed seed makes a failure repeatable. One generator serves all series in turn, so
    // changing the count or limits of one series also changes the problems of those after it.
    std::mt19937 random(20240611);
    for (const RandomSeries& s : series) {
        for (int n = 0; n < s.count; n++) {
            int nrows = std::uniform_int_distribution<int>(1, s.max_rows)(random);
            int ncols = std::uniform_int_distribution<int>(1, s.max_cols)(random);
            Problem p = random_problem(random, nrows, ncols, s.max_length, s.max_weight);
            int minimum = brute_force_minimum(p.rows, p.weights, p.ncols, false);
            Matrix A(make_matrix(p.rows));
            NumberedRows before = rows_of(A.get());

            // Both modes solve the same matrix, one after the other, so the second result also
            // relies on the first call leaving the matrix intact.
            Row exact(sm_minimum_cover(A.get(), weights_arg(p), 0, 0));
            Row heuristic(sm_minimum_cover(A.get(), weights_arg(p), 1, 0));
            std::vector<int> exact_cols = columns_of(exact.get());
            std::vector<int> heuristic_cols = columns_of(heuristic.get());

            // The trace must stand before the checks, since it labels just the failures that
            // follow it in this scope.
            SCOPED_TRACE(std::string(s.name) + " #" + std::to_string(n));
            EXPECT_EQ(rows_of(A.get()), before); // the caller's matrix is kept
            EXPECT_TRUE(covers(p.rows, exact_cols));
            EXPECT_TRUE(covers(p.rows, heuristic_cols));
            EXPECT_EQ(cost_of(exact_cols, p.weights), minimum);
            EXPECT_GE(cost_of(heuristic_cols, p.weights), minimum);
        }
    }
}

// Column and row numbers are the caller's, also with gaps; the result row
// lists columns in increasing order.
TEST(MinimumCover, KeepsTheCallersNumbers) {
    std::mt19937 random(7);
    // Odd rounds are weighted with up to 5, even rounds have no weights.
    for (int n = 0; n < 200; n++) {
        Problem p = random_problem(random, 9, 9, 3, n % 2 ? 5 : 0);
        // columns c -> 3c + 2, rows r -> 5r + 1
        Rows spread(5 * p.rows.size() + 2);
        // The array is indexed by column number, so it must reach past the highest one: for 2
        // columns the numbers are 2 and 5 and the array has 9 entries. A solver that looked up a
        // weight under a compacted number would hit a 1000 and miss the minimum.
        std::vector<int> spread_weights(3 * p.ncols + 3, 1000); // unused columns: heavy
        for (size_t r = 0; r < p.rows.size(); r++)
            for (int c : p.rows[r])
                spread[5 * r + 1].push_back(3 * c + 2);
        for (int c = 0; c < p.ncols; c++)
            spread_weights[3 * c + 2] = weight_of(p.weights, c);
        Matrix A(make_matrix(spread));
        // The spread weights are filled in for unweighted problems too, so the choice of a null
        // pointer has to follow the original problem.
        Row cover(
            sm_minimum_cover(A.get(), p.weights.empty() ? nullptr : spread_weights.data(), 0, 0));
        std::vector<int> cols = columns_of(cover.get());
        std::vector<int> original;
        // Undoes the mapping: column 8 has remainder 2 and gives 8 / 3 = 2. Any other remainder is
        // a number that the matrix never contained.
        for (int c : cols) {
            ASSERT_EQ(c % 3, 2) << "column " << c << " is not one of the caller's";
            original.push_back(c / 3);
        }
        EXPECT_TRUE(std::is_sorted(cols.begin(), cols.end()));
        EXPECT_TRUE(covers(p.rows, original));
        EXPECT_EQ(cost_of(original, p.weights),
                  brute_force_minimum(p.rows, p.weights, p.ncols, false));
    }
}

struct CoverCase {
    const char* name;
    Rows rows;
    std::vector<int> weights; // empty: none
    int heuristic;
    std::vector<int> expected;
};

// Results that the tie rules and reductions fix.
TEST(MinimumCover, ChosenCovers) {
    // The expected sets are exact, so a changed tie rule fails here even when the cost stays
    // minimal: the triangle gives {0, 2} with weights and {1, 2} without, both of cost 2. Weights
    // are indexed by column number, which is why the one row {4, 2, 9} needs ten of them; its
    // columns cost 1, 2 and 5, so 4 wins. The heavy column 2 costs 3 against 1 + 1 for columns 0
    // and 1.
    const CoverCase cases[] = {
        {"empty matrix", {}, {}, 0, {}},
        {"one row", {{4, 2, 9}}, {}, 0, {9}}, // equal columns: the highest stays
        {"weighted one row", {{4, 2, 9}}, {3, 3, 2, 3, 1, 3, 3, 3, 3, 5}, 0, {4}},
        {"essential columns", {{0}, {1}, {1}}, {}, 0, {0, 1}},
        // weighted triangle: branch on the lowest of the tied columns (0), include
        // wins, and the exclude branch cannot beat it
        {"weighted triangle", {{0, 1}, {1, 2}, {0, 2}}, {1, 1, 1}, 0, {0, 2}},
        // unweighted triangle: Gimpel's reduction on row 0 (f = 0, g = 1)
        {"unweighted triangle", {{0, 1}, {1, 2}, {0, 2}}, {}, 0, {1, 2}},
        {"weighted triangle heuristic", {{0, 1}, {1, 2}, {0, 2}}, {1, 1, 1}, 1, {0, 2}},
        // a heavy column covering everything loses to two light ones
        {"heavy superset", {{0, 2}, {1, 2}}, {1, 1, 3}, 0, {0, 1}},
        {"light superset", {{0, 2}, {1, 2}}, {1, 1, 1}, 0, {2}},
        // two independent blocks: each solved on its own
        {"two blocks",
         {{0, 1}, {1, 2}, {0, 2}, {5, 6}, {6, 7}, {5, 7}},
         {1, 1, 1, 1, 1, 1, 1, 1},
         0,
         {0, 2, 5, 7}},
    };
    for (const CoverCase& c : cases) {
        Matrix A(make_matrix(c.rows));
        Row cover(sm_minimum_cover(A.get(), c.weights.empty() ? nullptr : c.weights.data(),
                                   c.heuristic, 0));
        EXPECT_EQ(columns_of(cover.get()), c.expected) << c.name;
    }
}

// Even with heuristic mode and a high debug level an empty matrix must return early without
// output, and with an empty row rather than null, which the caller still has to free.
TEST(MinimumCover, EmptyMatrixPrintsNothingEvenWithDebug) {
    Matrix A(sm_allocate());
    sm_row_t* cover = nullptr;
    std::string out = stdout_of([&] { cover = sm_minimum_cover(A.get(), nullptr, 1, 5); });
    EXPECT_EQ(out, "");
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->length, 0);
    sm_row_free(cover);
}

// The expected text is compared as a whole, so spacing, line order and the node counts all matter.
struct OutputCase {
    const char* name;
    Rows rows;
    std::vector<int> weights;
    int heuristic;
    int debug;
    std::string expected; // times shown as "T sec"
};

// Statistics and the search trace, with processor times blanked.
TEST(MinimumCover, StatisticsAndTrace) {
    // In a trace line the bracket holds the depth, followed by the rows and columns left, the cost
    // selected so far, the bound and the lower bound. The first bound is the weight of the columns
    // present plus 1: 4 for a triangle, 7 for two blocks. Debug level n traces depths 0 to n,
    // though the 'best' line also appears for deeper levels. A triangle takes 3 nodes: the root,
    // the include and the exclude branch; the heuristic skips the last. Two blocks take 1 + 3 + 3
    // = 7, and the second starts with the first one's cost of 2 selected.
    const OutputCase cases[] = {
        {"essential only: one level, no branch",
         {{0}, {1}, {1}},
         {},
         0,
         1,
         "ABSMIN[ 0]    0x  0 sel=  2 bnd=  3 lb=  2     T sec BEST\n"
         "new 'best' solution 2 at level 0 (time is T sec)\n"
         "matrix     = 3 by 2 with 3 elements (50.000%)\n"
         "cover size = 2 elements\n"
         "cover cost = 2\n"
         "time       = T sec\n"
         "components = 0\n"
         "gimpel     = 0\n"
         "nodes      = 1\n"
         "max_depth  = 0\n"},
        {"weighted triangle: include, then a bounded exclude",
         {{0, 1}, {1, 2}, {0, 2}},
         {1, 1, 1},
         0,
         2,
         "ABSMIN[ 0]    3x  3 sel=  0 bnd=  4 lb=  1     T sec pick=0\n"
         "ABSMIN[ 1]    0x  0 sel=  2 bnd=  4 lb=  2     T sec BEST\n"
         "new 'best' solution 2 at level 1 (time is T sec)\n"
         "matrix     = 3 by 3 with 6 elements (66.667%)\n"
         "cover size = 2 elements\n"
         "cover cost = 2\n"
         "time       = T sec\n"
         "components = 0\n"
         "gimpel     = 0\n"
         "nodes      = 3\n"
         "max_depth  = 1\n"},
        {"debug 0 is silent", {{0, 1}, {1, 2}, {0, 2}}, {1, 1, 1}, 0, 0, ""},
        {"heuristic: lower bound first",
         {{0, 1}, {1, 2}, {0, 2}},
         {1, 1, 1},
         1,
         1,
         "ABSMIN[ 0]    3x  3 sel=  0 bnd=  4 lb=  1     T sec pick=0\n"
         "ABSMIN[ 1]    0x  0 sel=  2 bnd=  4 lb=  2     T sec BEST\n"
         "new 'best' solution 2 at level 1 (time is T sec)\n"
         "**** heuristic covering ...\n"
         "lower bound = 1\n"
         "matrix     = 3 by 3 with 6 elements (66.667%)\n"
         "cover size = 2 elements\n"
         "cover cost = 2\n"
         "time       = T sec\n"
         "components = 0\n"
         "gimpel     = 0\n"
         "nodes      = 2\n"
         "max_depth  = 1\n"},
        {"unweighted triangle: Gimpel's reduction at the same depth",
         {{0, 1}, {1, 2}, {0, 2}},
         {},
         0,
         1,
         "ABSMIN[ 0]    0x  0 sel=  2 bnd=  4 lb=  2     T sec BEST\n"
         "new 'best' solution 2 at level 0 (time is T sec)\n"
         "matrix     = 3 by 3 with 6 elements (66.667%)\n"
         "cover size = 2 elements\n"
         "cover cost = 2\n"
         "time       = T sec\n"
         "components = 0\n"
         "gimpel     = 1\n"
         "nodes      = 2\n"
         "max_depth  = 0\n"},
        {"two blocks: the block sub-solve is starred and prints no 'best' line",
         {{0, 1}, {1, 2}, {0, 2}, {5, 6}, {6, 7}, {5, 7}},
         {1, 1, 1, 1, 1, 1, 1, 1},
         0,
         1,
         "ABSMIN[ 0]    6x  6 sel=  0 bnd=  7 lb=  2     T sec comp 3 3\n"
         "ABSMIN[ 1]*   3x  3 sel=  0 bnd=  7 lb=  1     T sec pick=0\n"
         "ABSMIN[ 1]    3x  3 sel=  2 bnd=  7 lb=  3     T sec pick=5\n"
         "new 'best' solution 4 at level 2 (time is T sec)\n"
         "matrix     = 6 by 6 with 12 elements (33.333%)\n"
         "cover size = 4 elements\n"
         "cover cost = 4\n"
         "time       = T sec\n"
         "components = 1\n"
         "gimpel     = 0\n"
         "nodes      = 7\n"
         "max_depth  = 2\n"},
        {"two blocks traced down to depth 2",
         {{0, 1}, {1, 2}, {0, 2}, {5, 6}, {6, 7}, {5, 7}},
         {1, 1, 1, 1, 1, 1, 1, 1},
         0,
         2,
         "ABSMIN[ 0]    6x  6 sel=  0 bnd=  7 lb=  2     T sec comp 3 3\n"
         "ABSMIN[ 1]*   3x  3 sel=  0 bnd=  7 lb=  1     T sec pick=0\n"
         "ABSMIN[ 2]*   0x  0 sel=  2 bnd=  7 lb=  2     T sec BEST\n"
         "ABSMIN[ 1]    3x  3 sel=  2 bnd=  7 lb=  3     T sec pick=5\n"
         "ABSMIN[ 2]    0x  0 sel=  4 bnd=  7 lb=  4     T sec BEST\n"
         "new 'best' solution 4 at level 2 (time is T sec)\n"
         "matrix     = 6 by 6 with 12 elements (33.333%)\n"
         "cover size = 4 elements\n"
         "cover cost = 4\n"
         "time       = T sec\n"
         "components = 1\n"
         "gimpel     = 0\n"
         "nodes      = 7\n"
         "max_depth  = 2\n"},
    };
    for (const OutputCase& c : cases) {
        Matrix A(make_matrix(c.rows));
        sm_row_t* cover = nullptr;
        // The cover leaves the lambda through the captured variable, because stdout_of hands back
        // the printed text.
        std::string out = stdout_of([&] {
            cover = sm_minimum_cover(A.get(), c.weights.empty() ? nullptr : c.weights.data(),
                                     c.heuristic, c.debug);
        });
        // Processor times differ from run to run, so they are blanked before the comparison.
        EXPECT_EQ(without_times(out), c.expected) << c.name;
        sm_row_free(cover);
    }
}

// Weights outside the model (negative) leave the search without a cover; the
// final check catches it.
TEST(MinimumCoverDeathTest, CoverVerificationFailureIsFatal) {
    // The statement runs in a child process that must end by SIGABRT, so the matrix needs no
    // release. The message is matched with its wording and closing blank line, and any change to
    // it has to be made here as well.
    EXPECT_EXIT(
        {
            sm_matrix_t* A = make_matrix({{0}});
            int weights[] = {-5};
            sm_minimum_cover(A, weights, 0, 0);
        },
        testing::KilledBySignal(SIGABRT),
        quor_test::exact("Fatal error: file mincov/mincov, line 95\n"
                         "mincov: internal error -- cover verification failed\n\n"));
}

} // namespace
