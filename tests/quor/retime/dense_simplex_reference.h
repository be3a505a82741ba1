// The two-phase simplex method done densely, every row and column of the
// tableau touched by every pivot: the reference the solver's decisions and
// values are compared with.
#pragma once

#include <cmath>
#include <vector>

namespace dense_reference {

// Solves a linear program in place on a tableau indexed from 1: row 1 is the objective, rows 2 to
// m + 1 the constraints, row m + 2 the auxiliary objective, and column 1 holds the current values.
// solve sets up the basis, runs first_phase if the start is not feasible, then second_phase. Both
// phases choose a column with scan and a row with ratio_test, then pivot and exchange, which must
// go together so that basic and nonbasic keep naming the rows and columns.
constexpr double EPS = 1e-6;

struct dense_simplex_t {
    double** a;
    int m, n, m1, m2, m3;
    int* nonbasic;
    int* basic;
    // Column positions that may still enter the basis, not variable numbers. A column dropped from
    // here is still updated by pivots but no longer chosen.
    std::vector<int> candidates;
    // Indexed from 1 by the rows m1 + 1 to m1 + m2; stays 1 until the starting variable of that
    // row first leaves the basis.
    std::vector<int> surplus_open;

    // Takes a tableau row, not a constraint number. Ties keep the earlier candidate, and best
    // keeps its sign even when magnitudes are compared.
    bool scan(int row, bool absolute, int* column, double* best) const {
        if (candidates.empty())
            return false;
        *column = candidates[0];
        *best = a[row][*column + 1];
        for (size_t k = 1; k < candidates.size(); k++) {
            double entry = a[row][candidates[k] + 1];
            if (absolute ? std::fabs(entry) > std::fabs(*best) : entry > *best) {
                *best = entry;
                *column = candidates[k];
            }
        }
        return true;
    }

    // Finds the constraint that first stops the column's variable from growing; 0 means that none
    // does. With value 4 and entry -2 the limit is 2, with 3 and -1 it is 3, so the first row is
    // chosen.
    int ratio_test(int column) const {
        int chosen = 0;
        double least = 0.0;
        for (int i = 1; i <= m; i++) {
            if (a[i + 1][column + 1] >= -EPS)
                continue;
            double ratio = -a[i + 1][1] / a[i + 1][column + 1];
            if (chosen == 0 || ratio < least) {
                chosen = i;
                least = ratio;
            } else if (ratio == least) {
                // Equal limits are settled by the first column in which the two scaled rows
                // differ, the smaller winning; rows equal throughout keep the earlier one.
                for (int k = 1; k <= n; k++) {
                    double current = -a[chosen + 1][k + 1] / a[chosen + 1][column + 1];
                    double candidate = -a[i + 1][k + 1] / a[i + 1][column + 1];
                    if (candidate != current) {
                        if (candidate < current)
                            chosen = i;
                        break;
                    }
                }
            }
        }
        return chosen;
    }

    void pivot(int row, int column, int last_row) {
        double p = 1.0 / a[row + 1][column + 1];
        for (int i = 1; i <= last_row; i++) {
            if (i == row + 1)
                continue;
            // Scaled before the inner loop, which multiplies by the new value. The pivot row
            // itself must stay unchanged until all other rows are done.
            a[i][column + 1] *= p;
            for (int k = 1; k <= n + 1; k++)
                if (k != column + 1)
                    a[i][k] -= a[row + 1][k] * a[i][column + 1];
        }
        for (int k = 1; k <= n + 1; k++)
            if (k != column + 1)
                a[row + 1][k] *= -p;
        a[row + 1][column + 1] = p;
    }

    void exchange(int row, int column) {
        int variable = nonbasic[column];
        nonbasic[column] = basic[row];
        basic[row] = variable;
    }

    // Turns the column of a starting variable that has just left into that of its surplus, which
    // has the opposite sign. The added 1 takes the variable's own share out of the auxiliary row
    // first.
    void flip_column(int column) {
        a[m + 2][column + 1] += 1.0;
        for (int i = 1; i <= m + 2; i++)
            a[i][column + 1] = -a[i][column + 1];
    }

    int first_phase() {
        for (int k = 1; k <= n + 1; k++) {
            double sum = 0.0;
            for (int i = m1 + 1; i <= m; i++)
                sum += a[i + 1][k];
            // Minus the sum of the rows that start infeasible, so it reaches zero when their
            // artificial variables do.
            a[m + 2][k] = -sum;
        }
        for (;;) {
            int column, row = 0;
            double best;
            if (!scan(m + 2, false, &column, &best))
                return -1;
            // No column can raise the auxiliary value and it is still negative, so the constraints
            // contradict each other.
            if (best <= EPS && a[m + 2][1] < -EPS)
                return -1;
            if (best <= EPS && a[m + 2][1] <= EPS) {
                // Feasible, but an equality row may still hold its artificial variable at about
                // zero. Such a row is pivoted on directly, without a ratio test.
                for (int i = m1 + m2 + 1; i <= m && row == 0; i++) {
                    if (basic[i] != i + n)
                        continue;
                    if (!scan(i + 1, true, &column, &best))
                        return -1;
                    if (best > 0.0)
                        row = i;
                }
                if (row == 0) {
                    // A row whose starting variable never left is negated, so that the same index
                    // now stands for its surplus.
                    for (int i = m1 + 1; i <= m1 + m2; i++)
                        if (surplus_open[i - m1])
                            for (int k = 1; k <= n + 1; k++)
                                a[i + 1][k] = -a[i + 1][k];
                    return 0;
                }
            } else if ((row = ratio_test(column)) == 0) {
                return -1;
            }
            pivot(row, column, m + 2);
            // An equality's artificial variable is leaving, so its column is dropped for good.
            if (basic[row] >= n + m1 + m2 + 1) {
                for (size_t k = 0; k < candidates.size(); k++)
                    if (candidates[k] == column) {
                        candidates.erase(candidates.begin() + k);
                        break;
                    }
                flip_column(column);
            } else {
                int surplus = basic[row] - m1 - n;
                if (surplus >= 1 && surplus <= m2 && surplus_open[surplus]) {
                    surplus_open[surplus] = 0;
                    flip_column(column);
                }
            }
            // Comes last, because the tests above read basic[row] as the variable that is leaving.
            exchange(row, column);
        }
    }

    int second_phase() {
        for (;;) {
            int column;
            double best;
            if (!scan(1, false, &column, &best))
                return -1;
            if (best <= 0.0)
                return 0;
            // The objective can still grow here, so a column without a limiting row means an
            // unbounded program, status 1.
            int row = ratio_test(column);
            if (row == 0)
                return 1;
            pivot(row, column, m + 1);
            exchange(row, column);
        }
    }
};

// The status of a valid program (counts adding up, right sides >= 0).
inline int solve(double** a, int m, int n, int m1, int m2, int m3, int* nonbasic, int* basic) {
    dense_simplex_t simplex{a, m, n, m1, m2, m3, nonbasic, basic, {}, std::vector<int>(m2 + 1, 1)};
    for (int k = 1; k <= n; k++) {
        nonbasic[k] = k;
        simplex.candidates.push_back(k);
    }
    for (int i = 1; i <= m; i++)
        basic[i] = n + i;
    // With only upper-bound rows and right sides >= 0, the starting basis is already feasible and
    // the auxiliary row is not needed.
    if (m2 + m3 > 0 && simplex.first_phase() < 0)
        return -1;
    return simplex.second_phase();
}

} // namespace dense_reference
