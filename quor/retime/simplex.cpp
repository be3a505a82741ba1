// The dense two-phase simplex method on a 1-based tableau: maximises a
// linear objective over non-negative variables under less-or-equal,
// greater-or-equal and equality constraints, in place.
#include <cmath>
#include <vector>

#include "error/error.h"
#include "retime/retime.h"

namespace {

constexpr double EPS = 1e-6;

struct simplex_t {
    double** a;
    int m, n, m1, m2, m3;
    int* nonbasic;
    int* basic;
    std::vector<int> candidates; // variable columns that may still enter
    std::vector<int> surplus_open; // per greater-or-equal row: its surplus never entered

    // The best candidate column of tableau row `row`: by value, or by
    // absolute value; false when no column is left.
    bool scan(int row, bool absolute, int* column, double* best) const {
        if (candidates.empty())
            return false;
        *column = candidates[0];
        *best = a[row][*column + 1];
        for (size_t k = 1; k < candidates.size(); k++) {
            double entry = a[row][candidates[k] + 1];
            double test = absolute ? std::fabs(entry) - std::fabs(*best) : entry - *best;
            if (test > 0.0) {
                *best = entry;
                *column = candidates[k];
            }
        }
        return true;
    }

    // The constraint that limits the column first (ties broken column by
    // column on the scaled entries), 0 when none does.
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
                double current = 0.0, candidate = 0.0;
                for (int k = 1; k <= n; k++) {
                    current = -a[chosen + 1][k + 1] / a[chosen + 1][column + 1];
                    candidate = -a[i + 1][k + 1] / a[i + 1][column + 1];
                    if (candidate != current)
                        break;
                }
                if (candidate < current)
                    chosen = i;
            }
        }
        return chosen;
    }

    // Exchanges the basic variable of constraint `row` with the variable of
    // `column`, over tableau rows 1 to last_row.
    void pivot(int row, int column, int last_row) {
        double* pivot_row = a[row + 1];
        double inverse = 1.0 / pivot_row[column + 1];
        for (int i = 1; i <= last_row; i++) {
            if (i == row + 1)
                continue;
            double* current = a[i];
            current[column + 1] *= inverse;
            for (int k = 1; k <= n + 1; k++)
                if (k != column + 1)
                    current[k] -= pivot_row[k] * current[column + 1];
        }
        for (int k = 1; k <= n + 1; k++)
            if (k != column + 1)
                pivot_row[k] *= -inverse;
        pivot_row[column + 1] = inverse;
    }

    void exchange(int row, int column) {
        int variable = nonbasic[column];
        nonbasic[column] = basic[row];
        basic[row] = variable;
    }

    // Column kp in the work row gains 1 and changes its sign everywhere.
    void flip_column(int column) {
        a[m + 2][column + 1] += 1.0;
        for (int i = 1; i <= m + 2; i++)
            a[i][column + 1] = -a[i][column + 1];
    }

    // The first phase: a basic feasible solution through the artificial
    // variables of the greater-or-equal and equality rows. -1 infeasible,
    // 0 done.
    int first_phase() {
        /* the work row: minus the sum of the rows with artificial variables */
        for (int k = 1; k <= n + 1; k++) {
            double sum = 0.0;
            for (int i = m1 + 1; i <= m; i++)
                sum += a[i + 1][k];
            a[m + 2][k] = -sum;
        }
        for (;;) {
            int column, row = 0;
            double best;
            if (!scan(m + 2, false, &column, &best))
                return -1;
            if (best <= EPS && a[m + 2][1] < -EPS)
                return -1;
            if (best <= EPS && a[m + 2][1] <= EPS) {
                /* artificial variables still basic at zero leave where they can */
                for (int i = m1 + m2 + 1; i <= m && row == 0; i++) {
                    if (basic[i] != i + n)
                        continue;
                    if (!scan(i + 1, true, &column, &best))
                        return -1;
                    if (best > 0.0)
                        row = i;
                }
                if (row == 0) {
                    for (int i = m1 + 1; i <= m1 + m2; i++)
                        if (surplus_open[i - m1])
                            for (int k = 1; k <= n + 1; k++)
                                a[i + 1][k] = -a[i + 1][k];
                    return 0;
                }
            } else {
                row = ratio_test(column);
                if (row == 0)
                    return -1;
            }

            /* the pivot, and the bookkeeping of the variable that leaves */
            pivot(row, column, m + 2);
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
            exchange(row, column);
        }
    }

    // The second phase: the optimum from a feasible basis. 0 optimum,
    // 1 unbounded, -1 when no column is left.
    int second_phase() {
        for (;;) {
            int column;
            double best;
            if (!scan(1, false, &column, &best))
                return -1;
            if (best <= 0.0)
                return 0;
            int row = ratio_test(column);
            if (row == 0)
                return 1;
            pivot(row, column, m + 1);
            exchange(row, column);
        }
    }
};

} // namespace

int re_simplx(double** a, int m, int n, int m1, int m2, int m3, int* status, int* nonbasic,
              int* basic) {
    /* the input */
    if (m != m1 + m2 + m3) {
        error_append("Bad input constraint counts in SIMPLX\n");
        return 1;
    }
    for (int i = 1; i <= m; i++) {
        if (a[i + 1][1] < 0.0) {
            error_append("Bad input tableau in SIMPLX\n");
            return 1;
        }
    }

    /* every variable non-basic, every slack, surplus or artificial basic */
    simplex_t simplex{a, m, n, m1, m2, m3, nonbasic, basic, {}, std::vector<int>(m2 + 1, 1)};
    for (int k = 1; k <= n; k++) {
        nonbasic[k] = k;
        simplex.candidates.push_back(k);
    }
    for (int i = 1; i <= m; i++)
        basic[i] = n + i;

    *status = 0;
    if (m2 + m3 > 0 && simplex.first_phase() < 0) {
        *status = -1;
        return 0;
    }
    *status = simplex.second_phase();
    return 0;
}
