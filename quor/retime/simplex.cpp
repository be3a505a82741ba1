// The dense two-phase simplex method on a 1-based tableau: maximises a
// linear objective over non-negative variables under less-or-equal,
// greater-or-equal and equality constraints, in place. The pivots run on a
// copy held column after column, with a flag per non-zero entry: a pivot
// goes through the few columns the pivot row has entries in, and the ratio
// test's column-by-column comparison of tied rows visits only their entries.
// Every decision and every non-zero value is that of the plain dense method;
// the zeros of the final tableau are all +0.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "error/error.h"
#include "retime/retime.h"

namespace {

constexpr double EPS = 1e-6;

struct simplex_t {
    int m, n, m1, m2, m3;
    int* nonbasic;
    int* basic;
    std::vector<int> candidates;   // variable columns that may still enter
    std::vector<int> surplus_open; // per greater-or-equal row: its surplus never entered
    size_t height;                 // rows 0 .. m + 2 of one column
    std::vector<double> columns;   // the tableau, column after column
    size_t words;                  // per column: words of the flags of its non-zero rows
    std::vector<uint64_t> nonzero; // the flags, column after column

    // Work lists of the pivots and of the ratio test's ties.
    std::vector<int> tied, here, survivors;
    std::vector<uint64_t> staying; // flags of the tied rows still in the comparison

    simplex_t(double** a, int m, int n, int m1, int m2, int m3, int* nonbasic, int* basic)
        : m(m), n(n), m1(m1), m2(m2), m3(m3), nonbasic(nonbasic), basic(basic),
          surplus_open(m2 + 1, 1), height(m + 3), columns((size_t)(n + 2) * (m + 3), 0.0),
          words((m + 3 + 63) / 64), nonzero(words * (n + 2), 0), staying(words, 0) {
        for (int i = 1; i <= m + 2; i++)
            for (int k = 1; k <= n + 1; k++) {
                at(i, k) = a[i][k];
                flag(i, k);
            }
    }

    double* column_of(int k) { return columns.data() + (size_t)k * height; }
    double& at(int row, int k) { return columns[(size_t)k * height + row]; }

    uint64_t* flags_of(int k) { return nonzero.data() + (size_t)k * words; }

    // Records whether the entry is non-zero.
    void flag(int row, int k) {
        uint64_t& word = flags_of(k)[row >> 6];
        uint64_t set = (uint64_t)(at(row, k) != 0.0) << (row & 63);
        word = (word & ~((uint64_t)1 << (row & 63))) | set;
    }

    // The tableau as the dense method leaves it; its zeros are all +0.
    void write_back(double** a) {
        for (int i = 1; i <= m + 2; i++)
            for (int k = 1; k <= n + 1; k++)
                a[i][k] = at(i, k) == 0.0 ? 0.0 : at(i, k);
    }

    // The best candidate column of tableau row `row`: by value, or by
    // absolute value; false when no column is left.
    bool scan(int row, bool absolute, int* column, double* best) {
        if (candidates.empty())
            return false;
        *column = candidates[0];
        *best = at(row, *column + 1);
        for (size_t k = 1; k < candidates.size(); k++) {
            double entry = at(row, candidates[k] + 1);
            double test = absolute ? std::fabs(entry) - std::fabs(*best) : entry - *best;
            if (test > 0.0) {
                *best = entry;
                *column = candidates[k];
            }
        }
        return true;
    }

    // The constraint that limits the column first, 0 when none does. Rows
    // of equal ratio are compared column by column on their entries scaled
    // by their pivot-column entries, the smallest value staying; of rows
    // equal throughout, the first.
    int ratio_test(int column) {
        const double* pivot_column = column_of(column + 1);
        const double* right_side = column_of(1);
        tied.clear();
        double least = 0.0;
        for (int i = 1; i <= m; i++) {
            if (pivot_column[i + 1] >= -EPS)
                continue;
            /* mostly degenerate rows: a right side of 0 needs no division */
            double ratio = right_side[i + 1] == 0.0 ? 0.0 : -right_side[i + 1] / pivot_column[i + 1];
            if (tied.empty() || ratio < least) {
                tied.assign(1, i);
                least = ratio;
            } else if (ratio == least) {
                tied.push_back(i);
            }
        }
        return tied.size() > 1 ? break_tie(column + 1) : tied.empty() ? 0 : tied[0];
    }

    // The first of the tied rows (constraint numbers, ascending) whose
    // scaled entries are smallest column by column. A scaled entry is 0
    // where the row has none and has the entry's sign otherwise (the pivot
    // column's entries are negative), so in each column only the rows with
    // an entry there are looked at: the smallest of them stay alone when it
    // is below 0 or every row has an entry, else those rows leave.
    int break_tie(int pivot) {
        const double* pivot_column = column_of(pivot);
        size_t low = (size_t)(tied.front() + 1) >> 6, high = (size_t)(tied.back() + 1) >> 6;
        for (int i : tied)
            staying[(i + 1) >> 6] |= (uint64_t)1 << ((i + 1) & 63);
        size_t count = tied.size();
        for (int k = 2; k <= n + 1 && count > 1; k++) {
            if (k == pivot)
                continue;
            const uint64_t* flags = flags_of(k);
            here.clear();
            for (size_t w = low; w <= high; w++)
                for (uint64_t hits = staying[w] & flags[w]; hits; hits &= hits - 1)
                    here.push_back((int)(w * 64 + __builtin_ctzll(hits)));
            if (here.empty())
                continue;

            /* the smallest scaled entries among the rows with one here */
            const double* entries = column_of(k);
            survivors.clear();
            double smallest = 0.0;
            bool negative = false;
            for (int row : here) {
                double scaled = -entries[row] / pivot_column[row];
                negative |= scaled < 0.0;
                if (survivors.empty() || scaled < smallest) {
                    smallest = scaled;
                    survivors.clear();
                }
                if (scaled == smallest)
                    survivors.push_back(row);
            }
            if (negative || here.size() == count) {
                for (size_t w = low; w <= high; w++)
                    staying[w] = 0;
                for (int row : survivors)
                    staying[row >> 6] |= (uint64_t)1 << (row & 63);
                low = (size_t)survivors.front() >> 6;
                high = (size_t)survivors.back() >> 6;
                count = survivors.size();
            } else {
                for (int row : here)
                    staying[row >> 6] &= ~((uint64_t)1 << (row & 63));
                count -= here.size();
            }
        }

        /* the first row left */
        int first = 0;
        for (size_t w = low; w <= high; w++) {
            if (staying[w] && !first)
                first = (int)(w * 64 + __builtin_ctzll(staying[w]));
            staying[w] = 0;
        }
        return first - 1;
    }

    // Exchanges the basic variable of constraint `row` with the variable of
    // `column`, over tableau rows 1 to last_row. Columns without an entry in
    // the pivot row would only lose 0 and are skipped; the others are updated
    // whole, which leaves the rows without an entry in the pivot column as
    // they were (x - 0 = x), and get their flags again.
    void pivot(int row, int column, int last_row) {
        int pivot_row = row + 1;
        double* pivot_column = column_of(column + 1);
        double inverse = 1.0 / pivot_column[pivot_row];
        double pivot_entry = pivot_column[pivot_row];
        for (int i = 1; i <= last_row; i++)
            pivot_column[i] *= inverse;
        pivot_column[pivot_row] = pivot_entry;
        for (int k = 1; k <= n + 1; k++) {
            double* entries = column_of(k);
            double factor = entries[pivot_row];
            if (k == column + 1 || factor == 0.0)
                continue;
            for (int i = 1; i <= last_row; i++)
                entries[i] -= factor * pivot_column[i];
            entries[pivot_row] = factor * -inverse;
            reflag(k, last_row);
        }
        pivot_column[pivot_row] = inverse;
        flag(pivot_row, column + 1);
    }

    // The flags of a column's rows 0 to last_row from their entries.
    void reflag(int k, int last_row) {
        const double* entries = column_of(k);
        uint64_t* flags = flags_of(k);
        int last_word = last_row >> 6;
        for (int w = 0; w <= last_word; w++) {
            int base = w * 64, end = std::min(base + 64, last_row + 1);
            /* the rows after last_row keep their flags */
            uint64_t word = end - base < 64 ? flags[w] & (~(uint64_t)0 << (end - base)) : 0;
            for (int j = base; j < end; j++)
                word |= (uint64_t)(entries[j] != 0.0) << (j - base);
            flags[w] = word;
        }
    }

    void exchange(int row, int column) {
        int variable = nonbasic[column];
        nonbasic[column] = basic[row];
        basic[row] = variable;
    }

    // Column kp in the work row gains 1 and changes its sign everywhere.
    void flip_column(int column) {
        double* entries = column_of(column + 1);
        entries[m + 2] += 1.0;
        flag(m + 2, column + 1);
        for (int i = 1; i <= m + 2; i++)
            entries[i] = -entries[i];
    }

    // The first phase: a basic feasible solution through the artificial
    // variables of the greater-or-equal and equality rows. -1 infeasible,
    // 0 done.
    int first_phase() {
        /* the work row: minus the sum of the rows with artificial variables */
        for (int k = 1; k <= n + 1; k++) {
            const double* entries = column_of(k);
            double sum = 0.0;
            for (int i = m1 + 1; i <= m; i++)
                sum += entries[i + 1];
            at(m + 2, k) = -sum;
            flag(m + 2, k);
        }
        for (;;) {
            int column, row = 0;
            double best;
            if (!scan(m + 2, false, &column, &best))
                return -1;
            if (best <= EPS && at(m + 2, 1) < -EPS)
                return -1;
            if (best <= EPS && at(m + 2, 1) <= EPS) {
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
                                at(i + 1, k) = -at(i + 1, k);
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
    simplex_t simplex(a, m, n, m1, m2, m3, nonbasic, basic);
    for (int k = 1; k <= n; k++) {
        nonbasic[k] = k;
        simplex.candidates.push_back(k);
    }
    for (int i = 1; i <= m; i++)
        basic[i] = n + i;

    if (m2 + m3 > 0 && simplex.first_phase() < 0)
        *status = -1;
    else
        *status = simplex.second_phase();
    simplex.write_back(a);
    return 0;
}
