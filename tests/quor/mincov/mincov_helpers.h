// Helpers of the covering-solver tests: matrices from tables of rows, what a
// matrix or row holds, random covering problems with their optimum found by
// trying every set of columns, and captured output with times blanked.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../quor_streams.h"
#include "mincov/mincov.h"
#include "quor.h"

namespace mincov_test {

// Row i lists its column numbers; an empty list leaves row i out.
using Rows = std::vector<std::vector<int>>;
// (row number, its columns) for every row of a matrix, in row order.
using NumberedRows = std::vector<std::pair<int, std::vector<int>>>;

struct MatrixFree {
    void operator()(sm_matrix_t* A) const { sm_free_space(A); }
};
struct RowFree {
    void operator()(sm_row_t* row) const { sm_row_free(row); }
};
using Matrix = std::unique_ptr<sm_matrix_t, MatrixFree>;
using Row = std::unique_ptr<sm_row_t, RowFree>;

inline sm_matrix_t* make_matrix(const Rows& rows) {
    sm_matrix_t* A = sm_allocate();
    for (int r = 0; r < (int)rows.size(); r++)
        for (int c : rows[r])
            sm_insert(A, r, c);
    return A;
}

inline std::vector<int> columns_of(const sm_row_t* row) {
    std::vector<int> cols;
    for (sm_element_t* e = row ? row->first_col : nullptr; e; e = e->next_col)
        cols.push_back(e->col_num);
    return cols;
}

inline NumberedRows rows_of(const sm_matrix_t* A) {
    NumberedRows rows;
    for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row)
        rows.emplace_back(prow->row_num, columns_of(prow));
    return rows;
}

inline int weight_of(const std::vector<int>& weights, int col) {
    return weights.empty() ? 1 : weights[col];
}

inline int cost_of(const std::vector<int>& cols, const std::vector<int>& weights) {
    int cost = 0;
    for (int c : cols)
        cost += weight_of(weights, c);
    return cost;
}

// True when every row has a column of `chosen`.
inline bool covers(const Rows& rows, const std::vector<int>& chosen) {
    for (const auto& row : rows) {
        if (row.empty())
            continue;
        bool met = false;
        for (int c : row)
            for (int s : chosen)
                met = met || c == s;
        if (!met)
            return false;
    }
    return true;
}

// True when `chosen` holds both literals 2k and 2k+1 of some variable.
inline bool has_complementary_pair(const std::vector<int>& chosen) {
    for (int a : chosen)
        for (int b : chosen)
            if (a != b && (a ^ 1) == b)
                return true;
    return false;
}

// The least cost of a set of the columns 0 .. ncols-1 meeting every row
// (weights empty: 1 each); with `binate` no set holds a complementary
// pair. -1 when no set qualifies.
inline int brute_force_minimum(const Rows& rows, const std::vector<int>& weights, int ncols,
                               bool binate) {
    int best = -1;
    for (unsigned mask = 0; mask < (1u << ncols); mask++) {
        std::vector<int> chosen;
        for (int c = 0; c < ncols; c++)
            if (mask & (1u << c))
                chosen.push_back(c);
        if (binate && has_complementary_pair(chosen))
            continue;
        if (!covers(rows, chosen))
            continue;
        int cost = cost_of(chosen, weights);
        if (best < 0 || cost < best)
            best = cost;
    }
    return best;
}

// A random covering problem: `nrows` rows over the columns 0 .. ncols-1,
// each of 1 .. max_length distinct columns; weights 1 .. max_weight when
// max_weight > 0, else none.
struct Problem {
    Rows rows;
    std::vector<int> weights;
    int ncols;
};

inline Problem random_problem(std::mt19937& random, int nrows, int ncols, int max_length,
                              int max_weight) {
    Problem problem;
    problem.ncols = ncols;
    std::uniform_int_distribution<int> length(1, max_length);
    std::uniform_int_distribution<int> column(0, ncols - 1);
    for (int r = 0; r < nrows; r++) {
        std::vector<int> row;
        int n = length(random);
        while ((int)row.size() < n && (int)row.size() < ncols) {
            int c = column(random);
            bool present = false;
            for (int x : row)
                present = present || x == c;
            if (!present)
                row.push_back(c);
        }
        problem.rows.push_back(row);
    }
    if (max_weight > 0) {
        std::uniform_int_distribution<int> weight(1, max_weight);
        for (int c = 0; c < ncols; c++)
            problem.weights.push_back(weight(random));
    }
    return problem;
}

inline const int* weights_arg(const Problem& problem) {
    return problem.weights.empty() ? nullptr : problem.weights.data();
}

// What `run` prints on standard output.
inline std::string stdout_of(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    run();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

using quor_test::quor_streams_of;

// Processor times ("%ld.%02ld sec") replaced by "T sec".
inline std::string without_times(const std::string& text) {
    static const std::regex time("[0-9]+\\.[0-9][0-9] sec");
    return std::regex_replace(text, time, "T sec");
}

} // namespace mincov_test
