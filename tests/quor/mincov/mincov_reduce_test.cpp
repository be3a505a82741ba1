// The building blocks of the unate covering search: dominance reductions, the
// independent-set bound, the block partition, Gimpel's reduction and the
// solution records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mincov_helpers.h"

using namespace mincov_test;

namespace {

// Checks each building block on small hand-made matrices, where a row lists the columns that can
// cover it. Most tests walk a table of cases: build a fresh matrix, run one operation, then
// compare its result and the remaining rows, by original number, with the expected ones. The
// reductions change the matrix in place, while the bound and the partition must leave it as it
// was, so those two tests take a snapshot first. Solutions and partition halves are plain pointers
// that the tests free by hand.
struct DominanceCase {
    const char* name;
    Rows rows;
    std::vector<int> weights; // columns only; empty: none
    NumberedRows expected;
    int deleted;
};

// A row that contains another is covered by whatever covers the smaller one, so dropping it loses
// nothing. In the chain, rows 1 and 2 both contain row 0 and go, which gives the count 2; row 3
// shares no column with them and stays.
TEST(RowDominance, DeletesRowsContainingAnotherRow) {
    const DominanceCase cases[] = {
        {"two equal rows: the lower-numbered stays", {{1, 2}, {1, 2}}, {}, {{0, {1, 2}}}, 1},
        {"a longer row goes even with a lower number", {{0, 1, 2}, {1}}, {}, {{1, {1}}}, 1},
        {"no row contains another", {{0, 1}, {1, 2}}, {}, {{0, {0, 1}}, {1, {1, 2}}}, 0},
        {"a chain keeps its shortest row",
         {{0}, {0, 1}, {0, 1, 2}, {3}},
         {},
         {{0, {0}}, {3, {3}}},
         2},
        {"columns only in deleted rows go with them", {{0, 5}, {0}}, {}, {{1, {0}}}, 1},
    };
    for (const DominanceCase& c : cases) {
        Matrix A(make_matrix(c.rows));
        EXPECT_EQ(sm_row_dominance(A.get()), c.deleted) << c.name;
        EXPECT_EQ(rows_of(A.get()), c.expected) << c.name;
    }
    // A comparison by rows cannot show a column left behind empty, so the column count is checked
    // apart: column 5 occurred in row 0 alone and must vanish with it.
    Matrix A(make_matrix({{0, 5}, {0}}));
    sm_row_dominance(A.get());
    EXPECT_EQ(A->ncols, 1);
}

// A column may go when another covers all its rows at no higher weight. With weights 1 and 5,
// column 1 covers more but costs more, so column 0 stays; with 5 and 1 it goes. Between equal
// columns just the lower-numbered one is a candidate, so weights 1 and 2 delete nothing, although
// column 1 is the worse choice.
TEST(ColDominance, DeletesColumnsWhoseRowsAnotherColumnCovers) {
    const DominanceCase cases[] = {
        {"two equal columns: the higher-numbered stays",
         {{0, 1}, {0, 1}},
         {},
         {{0, {1}}, {1, {1}}},
         1},
        {"a column inside a longer one goes", {{0, 1}, {1}}, {}, {{0, {1}}, {1, {1}}}, 1},
        {"equal weights behave as none", {{0, 1}, {0, 1}}, {2, 2}, {{0, {1}}, {1, {1}}}, 1},
        {"a heavier covering column keeps the lighter one",
         {{0, 1}, {1}},
         {1, 5},
         {{0, {0, 1}}, {1, {1}}},
         0},
        {"a lighter covering column removes the heavier one",
         {{0, 1}, {1}},
         {5, 1},
         {{0, {1}}, {1, {1}}},
         1},
        {"equal columns with the heavier one higher-numbered: both stay",
         {{0, 1}, {0, 1}},
         {1, 2},
         {{0, {0, 1}}, {1, {0, 1}}},
         0},
        {"nothing to delete",
         {{0, 1}, {1, 2}, {0, 2}},
         {},
         {{0, {0, 1}}, {1, {1, 2}}, {2, {0, 2}}},
         0},
    };
    for (const DominanceCase& c : cases) {
        Matrix A(make_matrix(c.rows));
        const int* weights = c.weights.empty() ? nullptr : c.weights.data();
        EXPECT_EQ(sm_col_dominance(A.get(), weights), c.deleted) << c.name;
        EXPECT_EQ(rows_of(A.get()), c.expected) << c.name;
    }
}

// The expected rows are row numbers: here the solution record holds the chosen rows, not columns,
// although it is read back through columns_of.
struct IndependentCase {
    const char* name;
    Rows rows;
    std::vector<int> weights;
    std::vector<int> expected_rows;
    int expected_cost;
};

// Rows without a common column each need a column of their own, so the sum of their lightest
// weights is a lower bound for any cover. In the weighted case rows 0 and 2 give min(4, 2) + 3 =
// 5.
TEST(MaximalIndependentSet, RowsSharingNoColumnAndTheirBound) {
    const IndependentCase cases[] = {
        {"empty matrix", {}, {}, {}, 0},
        {"the least connected row first", {{0, 1}, {1, 2}, {3}}, {}, {0, 2}, 2},
        {"weights: the lightest column of each row",
         {{0, 1}, {1, 2}, {3}},
         {4, 2, 7, 3},
         {0, 2},
         5},
        {"a path of rows", {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {}, {0, 2}, 2},
        {"a star: only one row", {{0, 1}, {0, 2}, {0, 3}}, {}, {0}, 1},
    };
    for (const IndependentCase& c : cases) {
        Matrix A(make_matrix(c.rows));
        NumberedRows before = rows_of(A.get());
        solution_t* independent =
            sm_maximal_independent_set(A.get(), c.weights.empty() ? nullptr : c.weights.data());
        EXPECT_EQ(columns_of(independent->row), c.expected_rows) << c.name;
        EXPECT_EQ(independent->cost, c.expected_cost) << c.name;
        EXPECT_EQ(rows_of(A.get()), before) << c.name;
        solution_free(independent);
    }
}

struct PartitionCase {
    const char* name;
    Rows rows;
    int split;
    NumberedRows left, right;
};

// The block grows from the first row through shared columns. In the case of two blocks, row 0
// reaches row 3 through column 3, while rows 2 and 4 meet in column 6 and form the other half. The
// empty row 1 appears in neither.
TEST(BlockPartition, SplitsOffTheBlockOfTheFirstRow) {
    const PartitionCase cases[] = {
        {"empty matrix", {}, 0, {}, {}},
        {"one row", {{0, 1}}, 0, {}, {}},
        {"connected through a column", {{0, 1}, {1, 2}, {2, 3}}, 0, {}, {}},
        {"two blocks keep their numbers",
         {{3}, {}, {5, 6}, {3, 4}, {6}},
         1,
         {{0, {3}}, {3, {3, 4}}},
         {{2, {5, 6}}, {4, {6}}}},
        {"three blocks: the rest stays together",
         {{0}, {1}, {2}},
         1,
         {{0, {0}}},
         {{1, {1}}, {2, {2}}}},
    };
    for (const PartitionCase& c : cases) {
        Matrix A(make_matrix(c.rows));
        NumberedRows before = rows_of(A.get());
        sm_matrix_t* L = nullptr;
        sm_matrix_t* R = nullptr;
        // This has to be an ASSERT: the code below reads and frees L and R according to the
        // expected split, and after a wrong result they could still be null.
        ASSERT_EQ(sm_block_partition(A.get(), &L, &R), c.split) << c.name;
        EXPECT_EQ(rows_of(A.get()), before) << c.name;
        if (c.split) {
            EXPECT_EQ(rows_of(L), c.left) << c.name;
            EXPECT_EQ(rows_of(R), c.right) << c.name;
            sm_free_space(L);
            sm_free_space(R);
        } else {
            EXPECT_EQ(L, nullptr) << c.name;
            EXPECT_EQ(R, nullptr) << c.name;
        }
    }
}

// Both fields set to -1 start below any real depth or cost, which begin at 0; the rest is zeroed.
mincov_stats_t quiet_stats() {
    mincov_stats_t stats{};
    stats.max_depth = -1;
    stats.lower_bound = -1;
    return stats;
}

// In the first matrix three rows have length 2, but each column lies in three rows, so the call
// must return 0 and change nothing.
TEST(GimpelReduce, AppliesOnlyToARowOfTwoMeetingAColumnOfTwo) {
    /* no row of length 2 meets a column of length 2 */
    Matrix A(make_matrix({{0, 1, 2}, {0, 1}, {0, 2}, {1, 2}}));
    NumberedRows before = rows_of(A.get());
    mincov_stats_t stats = quiet_stats();
    solution_t* select = solution_alloc();
    solution_t* best = nullptr;
    EXPECT_EQ(gimpel_reduce(A.get(), select, nullptr, 0, 10, 0, &stats, &best), 0);
    EXPECT_EQ(rows_of(A.get()), before);
    EXPECT_EQ(stats.gimpel, 0);
    EXPECT_EQ(best, nullptr);

    /* a 5-cycle: d = row 0, f = column 0 (rows 0 and 4), g = column 1; the
       rest is a triangle, reduced once more further down */
    Matrix cycle(make_matrix({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}}));
    // Row 4 without column 0 is {4} and row 1 without column 1 is {2}; joined they give {2, 4},
    // which closes the triangle with rows 2 and 3. Each reduction adds one column to the cost,
    // hence 3, the least possible because a column covers two of the five rows.
    EXPECT_EQ(gimpel_reduce(cycle.get(), select, nullptr, 0, 6, 0, &stats, &best), 1);
    EXPECT_EQ(stats.gimpel, 2);
    EXPECT_EQ(stats.gimpel_depth, 0);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->cost, 3);
    // Several covers of three columns exist, so the test fixes the size and the covering, not the
    // columns.
    EXPECT_EQ((int)columns_of(best->row).size(), 3);
    EXPECT_TRUE(covers({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}}, columns_of(best->row)));
    solution_free(best);
    solution_free(select);
}

TEST(Solution, RecordOperations) {
    const int weights[] = {5, 7, 2};
    solution_t* s = solution_alloc();
    EXPECT_TRUE(columns_of(s->row).empty());
    EXPECT_EQ(s->cost, 0);

    solution_add(s, weights, 2);
    solution_add(s, weights, 0);
    EXPECT_EQ(columns_of(s->row), (std::vector<int>{0, 2}));
    EXPECT_EQ(s->cost, 7);
    // Without weights a column counts 1, not its 7 from the table, so the cost goes from 7 to 8.
    solution_add(s, nullptr, 1);
    EXPECT_EQ(s->cost, 8);

    // The copy must own its row: column 4 added to it may not show up in the source.
    solution_t* copy = solution_dup(s);
    solution_add(copy, nullptr, 4);
    EXPECT_EQ(columns_of(s->row), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(columns_of(copy->row), (std::vector<int>{0, 1, 2, 4}));
    EXPECT_EQ(copy->cost, 9);
    solution_free(copy);
    solution_free(s);
}

// The two operations differ in what happens to the rows: accepting a column removes the rows it
// covers and adds its weight, rejecting one just takes it out of the rows.
TEST(Solution, AcceptAndReject) {
    const int weights[] = {1, 4, 1, 1};
    Matrix A(make_matrix({{0, 1}, {1, 2}, {2, 3}, {3}}));
    solution_t* s = solution_alloc();

    /* accepting column 1 removes its rows, and column 0 with them */
    solution_accept(s, A.get(), weights, 1);
    EXPECT_EQ(columns_of(s->row), (std::vector<int>{1}));
    EXPECT_EQ(s->cost, 4);
    EXPECT_EQ(rows_of(A.get()), (NumberedRows{{2, {2, 3}}, {3, {3}}}));
    EXPECT_EQ(A->ncols, 2);

    /* rejecting column 3 leaves row 3 empty: it goes */
    solution_reject(s, A.get(), weights, 3);
    EXPECT_EQ(columns_of(s->row), (std::vector<int>{1}));
    EXPECT_EQ(s->cost, 4);
    EXPECT_EQ(rows_of(A.get()), (NumberedRows{{2, {2}}}));
    solution_free(s);
}

TEST(Solution, ChooseBest) {
    // The column is a tag that tells which argument survived; the cost is overwritten so that it
    // does not depend on the column.
    auto with_cost = [](int cost, int col) {
        solution_t* s = solution_alloc();
        solution_add(s, nullptr, col);
        s->cost = cost;
        return s;
    };
    struct Case {
        const char* name;
        int cost1, cost2; // -1: null
        int kept;         // 1 or 2, 0 for null
    };
    const Case cases[] = {
        {"both null", -1, -1, 0},  {"first null", -1, 3, 2}, {"second null", 3, -1, 1},
        {"lower second", 4, 3, 2}, {"lower first", 3, 4, 1}, {"tie keeps the first", 3, 3, 1},
    };
    for (const Case& c : cases) {
        solution_t* a = c.cost1 < 0 ? nullptr : with_cost(c.cost1, 1);
        solution_t* b = c.cost2 < 0 ? nullptr : with_cost(c.cost2, 2);
        // The call takes over both arguments, so from here just the returned solution may be used
        // or freed.
        solution_t* kept = solution_choose_best(a, b); // the other one is freed
        if (c.kept == 0) {
            EXPECT_EQ(kept, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(kept, nullptr) << c.name;
        EXPECT_EQ(columns_of(kept->row), std::vector<int>{c.kept}) << c.name;
        solution_free(kept);
    }
}

} // namespace
