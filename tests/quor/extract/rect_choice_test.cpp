// The choice of a rectangle of a weighted matrix: the values of the
// exhaustive searches, their ties, ping-pong and greedy growth, and the
// fatal stop on an unknown choice.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "extract/extract.h"
#include "extract_test_support.h"
#include "quor.h"

namespace {

using extract_test::free_weighted;
using extract_test::rect_text;
using extract_test::Row;
using extract_test::weighted_matrix;

const int choices[] = {CHOOSE_PING_PONG, CHOOSE_BEST_SOP, CHOOSE_BEST_FACTOR};

// Costs of 1 for every row and column number below 64.
std::vector<int> unit_costs() { return std::vector<int>(64, 1); }

std::string chosen(sm_matrix_t* M, std::vector<int> row_costs, std::vector<int> col_costs,
                   int choice) {
    rect_t* rect = choose_subkernel(M, row_costs.data(), col_costs.data(), choice);
    std::string text = rect_text(rect);
    rect_free(rect);
    return text;
}

TEST(ExtractChoice, OneKernelOfThreeCubes) {
    /* a (b c + d e + g h): one kernel row, co-kernel cost 1 + 1, kernel cubes
       of 2 literals standing for node cubes of 3 */
    sm_matrix_t* M = weighted_matrix({{0, 1, 2}}, 3);
    std::vector<int> rows = {2}, cols = {2, 2, 2};
    EXPECT_EQ(chosen(M, rows, cols, CHOOSE_BEST_SOP), "rows 0 cols 0 1 2 value 1");
    EXPECT_EQ(chosen(M, rows, cols, CHOOSE_BEST_FACTOR), "rows 0 cols 0 1 2 value -1");
    EXPECT_EQ(chosen(M, rows, cols, CHOOSE_PING_PONG), "rows  cols  value 0");
    free_weighted(M);
}

TEST(ExtractChoice, CubeLiteralValueOfFullMatrices) {
    /* with unit values and costs a full |R| x |C| block is worth
       (|R| - 1)(|C| - 1) - 1, by the search and by the cube helper */
    for (int nrows = 2; nrows <= 4; nrows++)
        for (int ncols = 1; ncols <= 4; ncols++) {
            SCOPED_TRACE(std::to_string(nrows) + " x " + std::to_string(ncols));
            Row row;
            std::string rows_listed, cols_listed;
            for (int c = 0; c < ncols; c++) {
                row.push_back(c);
                cols_listed += (c ? " " : "") + std::to_string(c);
            }
            for (int r = 0; r < nrows; r++)
                rows_listed += (r ? " " : "") + std::to_string(r);
            sm_matrix_t* M = weighted_matrix(std::vector<Row>(nrows, row));
            int value = (nrows - 1) * (ncols - 1) - 1;
            std::string expected =
                "rows " + rows_listed + " cols " + cols_listed + " value " + std::to_string(value);
            EXPECT_EQ(chosen(M, unit_costs(), unit_costs(), CHOOSE_BEST_SOP), expected);

            best_rect = rect_alloc();
            gen_all_rectangles(M, best_subcube_helper, M);
            EXPECT_EQ(rect_text(best_rect), expected);
            rect_free(best_rect);
            best_rect = nullptr;
            free_weighted(M);
        }
}

TEST(ExtractChoice, CubeHelpersOnCubesOfTwoNodes) {
    /* cubes x y z and x y z of node 0 and x y w of node 1: the block rows
       0, 1, 2 x columns 0, 1 spans both nodes, the block rows 0, 1 x
       columns 0, 1, 2 only node 0 */
    sm_matrix_t* M = weighted_matrix({{0, 1, 2}, {0, 1, 2}, {0, 1, 3}});
    for (sm_element_t* e = M->rows[2]->first_col; e; e = e->next_col)
        ((value_cell_t*)e->user_word)->node_index = 1;
    struct Case {
        const char* what;
        ex_rectangle_fn_t helper;
        const char* best;
    };
    const Case cases[] = {
        {"literal savings: the first of two blocks worth 1", best_subcube_helper,
         "rows 0 1 2 cols 0 1 value 1"},
        {"factored: (2 - 1)(2 - 1) - 1 beats (3 - 1)(1 - 1) - 1", best_subcube_factored_helper,
         "rows 0 1 2 cols 0 1 value 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        best_rect = rect_alloc();
        gen_all_rectangles(M, c.helper, M);
        EXPECT_EQ(rect_text(best_rect), c.best);
        rect_free(best_rect);
        best_rect = nullptr;
    }
    free_weighted(M);
}

TEST(ExtractChoice, EmptyMatrixGivesAnEmptyRectangle) {
    sm_matrix_t* M = sm_allocate();
    for (int choice : choices) {
        SCOPED_TRACE(choice);
        EXPECT_EQ(chosen(M, unit_costs(), unit_costs(), choice), "rows  cols  value 0");
    }
    sm_free_space(M);
}

TEST(ExtractChoice, TiesGoToTheFirstRectangleOrToTheColumnPass) {
    /* two blocks worth the same: rows 0, 1 x columns 0, 1, 2 and rows 2, 3, 4
       x columns 3, 4 with unit values and costs; the exhaustive searches
       keep the block enumerated first, ping-pong grows the first block from
       the best row and the second from the best column, and keeps the
       column result */
    sm_matrix_t* M = weighted_matrix({{0, 1, 2}, {0, 1, 2}, {3, 4}, {3, 4}, {3, 4}});
    EXPECT_EQ(chosen(M, unit_costs(), unit_costs(), CHOOSE_BEST_SOP),
              "rows 0 1 cols 0 1 2 value 1");
    EXPECT_EQ(chosen(M, unit_costs(), unit_costs(), CHOOSE_BEST_FACTOR),
              "rows 0 1 cols 0 1 2 value -1");
    EXPECT_EQ(chosen(M, unit_costs(), unit_costs(), CHOOSE_PING_PONG),
              "rows 2 3 4 cols 3 4 value 1");

    rect_t* by_row = greedy_row(M, unit_costs().data(), unit_costs().data(), M->rows[0]);
    EXPECT_EQ(rect_text(by_row), "rows 0 1 cols 0 1 2 value 1");
    rect_free(by_row);
    free_weighted(M);
}

TEST(ExtractChoice, FactoredEstimateCountsTheNodesCovered) {
    /* the block rows 0, 1 x columns 0, 1 spans the cubes of two nodes:
       (1 + 1 - 1) x (2 - 1) - 1 = 0 beats the single rows' -1 */
    sm_matrix_t* M = weighted_matrix({{0, 1}, {0, 1}});
    ((value_cell_t*)sm_find(M, 1, 0)->user_word)->node_index = 1;
    EXPECT_EQ(chosen(M, unit_costs(), unit_costs(), CHOOSE_BEST_FACTOR),
              "rows 0 1 cols 0 1 value 0");
    free_weighted(M);
}

// Every element of the rectangle is in M, and (unless it was valued by the
// factored estimate) its value is the literal savings of its elements.
std::string rectangle_faults(sm_matrix_t* M, rect_t* rect, const std::vector<int>& row_costs,
                             const std::vector<int>& col_costs, bool savings = true) {
    int value = 0;
    for (sm_element_t* r = rect->rows->first_row; r; r = r->next_row) {
        value -= row_costs[r->row_num];
        for (sm_element_t* c = rect->cols->first_col; c; c = c->next_col) {
            sm_element_t* e = sm_find(M, r->row_num, c->col_num);
            if (!e)
                return "element missing";
            value += ((value_cell_t*)e->user_word)->value;
        }
    }
    for (sm_element_t* c = rect->cols->first_col; c; c = c->next_col)
        value -= col_costs[c->col_num];
    if (savings && rect->rows->length > 0 && value != rect->value)
        return "value " + std::to_string(rect->value) + " should be " + std::to_string(value);
    return "";
}

TEST(ExtractChoice, GreedyGrowthNeverReturnsItsStartingLineAlone) {
    std::mt19937 random(11);
    for (int trial = 0; trial < 200; trial++) {
        std::vector<Row> rows(2 + random() % 8);
        for (Row& row : rows)
            for (int c = 0; c < 8; c++)
                if (random() % 2)
                    row.push_back(c);
        sm_matrix_t* M = weighted_matrix(rows);
        for (sm_row_t* row = M->first_row; row; row = row->next_row)
            for (sm_element_t* e = row->first_col; e; e = e->next_col)
                ((value_cell_t*)e->user_word)->value = 1 + (int)(random() % 3);
        std::vector<int> row_costs(rows.size()), col_costs(8);
        for (int& cost : row_costs)
            cost = (int)(random() % 3);
        for (int& cost : col_costs)
            cost = (int)(random() % 3);
        SCOPED_TRACE("trial " + std::to_string(trial));

        for (sm_row_t* row = M->first_row; row; row = row->next_row) {
            rect_t* rect = greedy_row(M, row_costs.data(), col_costs.data(), row);
            EXPECT_TRUE(rect->rows->length == 0 ? rect->value == 0 && rect->cols->length == 0
                                                : rect->rows->length >= 2 && rect->value > 0)
                << rect_text(rect);
            EXPECT_EQ(rectangle_faults(M, rect, row_costs, col_costs), "");
            rect_free(rect);
        }
        for (sm_col_t* col = M->first_col; col; col = col->next_col) {
            rect_t* rect = greedy_col(M, col_costs.data(), row_costs.data(), col);
            EXPECT_TRUE(rect->cols->length == 0 ? rect->value == 0 && rect->rows->length == 0
                                                : rect->cols->length >= 2 && rect->value > 0)
                << rect_text(rect);
            EXPECT_EQ(rectangle_faults(M, rect, row_costs, col_costs), "");
            rect_free(rect);
        }
        for (int choice : choices) {
            rect_t* rect = choose_subkernel(M, row_costs.data(), col_costs.data(), choice);
            EXPECT_EQ(rectangle_faults(M, rect, row_costs, col_costs, choice != CHOOSE_BEST_FACTOR),
                      "")
                << choice;
            rect_free(rect);
        }
        free_weighted(M);
    }
}

TEST(ExtractChoiceDeath, UnknownChoiceIsFatal) {
    EXPECT_EXIT(
        {
            quorout = stdout;
            quorerr = stderr;
            sm_matrix_t* M = sm_allocate();
            int costs[1] = {0};
            choose_subkernel(M, costs, costs, 3);
        },
        testing::KilledBySignal(SIGABRT),
        quor_test::exact("Fatal error: file extract/best_subk, line 113\n"
                         "bad option in choose_subkernel\n"));
}

} // namespace
