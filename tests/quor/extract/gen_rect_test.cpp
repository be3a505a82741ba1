// Prime rectangles of 0/1 matrices: every one reported exactly once with
// its sub-matrix, compared with a brute-force enumeration; the whole matrix
// last when no column is full; pruning by the callback's result.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "extract/extract.h"
#include "extract_test_support.h"

namespace {

using extract_test::matrix_of;
using extract_test::numbers;
using extract_test::Row;
using extract_test::rows_text;

typedef std::pair<std::set<int>, std::set<int>> Rectangle; // rows, columns

struct Report {
    std::vector<Rectangle> rectangles;
    std::vector<std::string> subs; // the sub-matrix of each
    std::string stop_at;           // cols of the rectangle to prune below
};

std::set<int> set_of(sm_row_t* row) {
    std::set<int> s;
    for (sm_element_t* e = row->first_col; e; e = e->next_col)
        s.insert(e->col_num);
    return s;
}

std::set<int> set_of(sm_col_t* col) {
    std::set<int> s;
    for (sm_element_t* e = col->first_row; e; e = e->next_row)
        s.insert(e->row_num);
    return s;
}

int record(sm_matrix_t* sub, rect_t* rect, void* arg) {
    Report* report = (Report*)arg;
    report->rectangles.push_back({set_of(rect->rows), set_of(rect->cols)});
    report->subs.push_back(rows_text(sub));
    return numbers(rect->cols) != report->stop_at;
}

// Rows of the matrix with the given columns removed, as rows_text writes
// them, restricted to the given rows.
std::string sub_text(const std::vector<Row>& rows, const std::set<int>& keep_rows,
                     const std::set<int>& drop_cols) {
    std::vector<Row> sub;
    for (int r : keep_rows) {
        Row row;
        for (int c : rows[r])
            if (!drop_cols.count(c))
                row.push_back(c);
        if (!row.empty())
            sub.push_back(row);
    }
    std::string text;
    for (std::size_t i = 0; i < sub.size(); i++) {
        text += i ? " | " : "";
        for (std::size_t j = 0; j < sub[i].size(); j++)
            text += (j ? " " : "") + std::to_string(sub[i][j]);
    }
    return text;
}

// Every prime rectangle by brute force: a column set C whose rows (those
// holding all of C, at least 2) have exactly C in common.
std::map<Rectangle, std::string> brute_force(const std::vector<Row>& rows, int ncols) {
    std::map<Rectangle, std::string> primes;
    for (int mask = 1; mask < (1 << ncols); mask++) {
        std::set<int> cols, holding;
        for (int c = 0; c < ncols; c++)
            if (mask & (1 << c))
                cols.insert(c);
        for (std::size_t r = 0; r < rows.size(); r++) {
            std::set<int> row(rows[r].begin(), rows[r].end());
            bool all = true;
            for (int c : cols)
                all = all && row.count(c);
            if (all)
                holding.insert((int)r);
        }
        if (holding.size() < 2)
            continue;
        std::set<int> common;
        for (int c = 0; c < ncols; c++) {
            bool all = true;
            for (int r : holding)
                all = all && std::find(rows[r].begin(), rows[r].end(), c) != rows[r].end();
            if (all)
                common.insert(c);
        }
        if (common == cols)
            primes[{holding, cols}] = sub_text(rows, holding, cols);
    }
    return primes;
}

TEST(ExtractRectangles, RandomMatricesAgainstBruteForce) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 400; trial++) {
        int nrows = 1 + (int)(random() % 7), ncols = 1 + (int)(random() % 7);
        int density = 2 + (int)(random() % 7); // in tenths
        std::vector<Row> rows(nrows);
        for (int r = 0; r < nrows; r++)
            for (int c = 0; c < ncols; c++)
                if ((int)(random() % 10) < density)
                    rows[r].push_back(c);
        sm_matrix_t* M = matrix_of(rows);
        SCOPED_TRACE("matrix " + rows_text(M));

        Report report;
        gen_all_rectangles(M, record, &report);

        /* the whole matrix last exactly when no column is in every row */
        bool full_column = false;
        for (sm_col_t* col = M->first_col; col; col = col->next_col)
            full_column = full_column || col->length == M->nrows;
        std::size_t reported = report.rectangles.size();
        if (!full_column) {
            ASSERT_GT(reported, 0u);
            EXPECT_TRUE(report.rectangles.back().first.empty());
            EXPECT_TRUE(report.rectangles.back().second.empty());
            EXPECT_EQ(report.subs.back(), rows_text(M));
            reported--;
        }

        /* the others: each prime rectangle once, with its sub-matrix */
        std::map<Rectangle, std::string> expected = brute_force(rows, ncols);
        std::map<Rectangle, std::string> found;
        for (std::size_t i = 0; i < reported; i++) {
            EXPECT_EQ(found.count(report.rectangles[i]), 0u) << "reported twice";
            found[report.rectangles[i]] = report.subs[i];
        }
        EXPECT_EQ(found, expected);
        sm_free_space(M);
    }
}

TEST(ExtractRectangles, CallbackResultPrunesBelowItsRectangle) {
    /* rows 0 and 1 hold columns 0 and 1, row 2 only column 0: {0 1 2} x {0}
       holds {0 1} x {0 1} below it; column 0 is full, so the whole matrix
       is not reported */
    sm_matrix_t* M = matrix_of({{0, 1}, {0, 1}, {0}});
    struct Case {
        const char* stop_at;
        std::vector<Rectangle> rectangles;
    };
    const Case cases[] = {
        {"", {{{0, 1, 2}, {0}}, {{0, 1}, {0, 1}}}},
        {"0", {{{0, 1, 2}, {0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop_at);
        Report report;
        report.stop_at = c.stop_at;
        gen_all_rectangles(M, record, &report);
        EXPECT_EQ(report.rectangles, c.rectangles);
    }
    sm_free_space(M);
}

TEST(ExtractRectangles, EmptyMatrixReportsOnlyTheEmptyRectangle) {
    sm_matrix_t* M = sm_allocate();
    Report report;
    gen_all_rectangles(M, record, &report);
    ASSERT_EQ(report.rectangles.size(), 1u);
    EXPECT_EQ(report.rectangles[0], Rectangle());
    sm_free_space(M);
}

} // namespace
