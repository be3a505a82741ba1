// Tests of the dense simplex solver: rejected input, the three results on
// small programs, and random feasible programs against an enumeration of
// their vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dense_simplex_reference.h"
#include "error/error.h"
#include "retime/retime.h"

namespace {

// A program: maximise constant + objective . x under `rows`, the first m1
// of them <=, the next m2 >=, the last m3 =, each {b, c_1 .. c_n}.
struct program_t {
    // m1 + m2 + m3 must equal the number of rows, and a test case that breaks this on purpose
    // expects the solver to reject it.
    int n, m1, m2, m3;
    double constant;
    std::vector<double> objective;
    // Because b comes first, the coefficient of variable k (from 0) is at index k + 1. The solver
    // accepts only b >= 0, so a row with a negative right side has to be turned round before it is
    // put here.
    std::vector<std::vector<double>> rows;
};

// The tableau of a program with its own storage: rows 1 .. m + 2.
struct tableau_t {
    std::vector<std::vector<double>> storage;
    // These pointers lead into this object's own storage. A copied tableau_t would still point at
    // the rows of the one it was copied from, so tableaus are passed by reference.
    std::vector<double*> rows;
    int m, n;

    // work_row_value fills the last row, so that a test can tell afterwards whether the solver
    // wrote to it.
    explicit tableau_t(const program_t& program, double work_row_value = 0.0)
        : m((int)program.rows.size()), n(program.n) {
        // The solver counts rows and columns from 1, so row 0 and column 0 are padding. Row 1 is
        // the objective, rows 2 to m + 1 are the constraints and row m + 2 is the work row; column
        // 1 holds the constants and columns 2 to n + 1 the coefficients.
        storage.assign(m + 3, std::vector<double>(n + 2, 0.0));
        storage[1][1] = program.constant;
        for (int k = 0; k < n; k++)
            storage[1][k + 2] = program.objective[k];
        for (int i = 0; i < m; i++) {
            storage[i + 2][1] = program.rows[i][0];
            // Constraint coefficients are stored negated, so that a row reads as b minus the sum
            // of its terms, while the objective keeps its signs. For example x1 + x2 <= 4 becomes
            // 4, -1, -1 in columns 1 to 3.
            for (int k = 0; k < n; k++)
                storage[i + 2][k + 2] = -program.rows[i][k + 1];
        }
        for (int k = 1; k <= n + 1; k++)
            storage[m + 2][k] = work_row_value;
        // The row pointers are taken only once storage has its final size, as resizing it later
        // would leave them dangling.
        for (auto& row : storage)
            rows.push_back(row.data());
    }
    double** a() { return rows.data(); }
};

struct solution_t {
    // -2 is none of the values the tests expect from a finished run, so a status the solver did
    // not set stands out.
    int result = -2, status = -2;
    double optimum = 0.0;
    std::vector<double> x;
    std::string errors;
};

solution_t solve(tableau_t& tableau, const program_t& program) {
    solution_t solution;
    // Both index arrays are used from 1, hence the extra element.
    std::vector<int> nonbasic(program.n + 1), basic(tableau.m + 1);
    // Clearing the error text first means that solution.errors holds the messages of this call
    // alone.
    error_init();
    solution.result = re_simplx(tableau.a(), tableau.m, program.n, program.m1, program.m2,
                                program.m3, &solution.status, nonbasic.data(), basic.data());
    solution.errors = error_string();
    solution.optimum = tableau.a()[1][1];
    solution.x.assign(program.n, 0.0);
    // The solution is read from the basis. If basic[i] is in 1 .. n, that variable has the value
    // in column 1 of row i + 1; larger numbers are not variables of the program and are skipped.
    // Variables outside the basis stay at the 0 assigned above. The values mean something only
    // when status is 0.
    for (int i = 1; solution.result == 0 && i <= tableau.m; i++)
        if (basic[i] >= 1 && basic[i] <= program.n)
            solution.x[basic[i] - 1] = tableau.a()[i + 1][1];
    return solution;
}

solution_t solve(const program_t& program) {
    // The solver pivots in this temporary tableau, so the program itself is unchanged and the
    // caller can go on using it.
    tableau_t tableau(program);
    return solve(tableau, program);
}

// The largest objective over the vertices of the feasible region (every
// choice of n tight constraints among the rows and x >= 0, the equalities
// always among them), or NaN when there is none.
double best_vertex(const program_t& p) {
    int m = (int)p.rows.size();
    // Bit j of a mask stands for row j when j < m, and for x[j - m] >= 0 otherwise. The masks are
    // ints and all 2^total of them are tried, so this suits only small programs: 6 rows and 6
    // variables give 4096 masks.
    int total = m + p.n;
    double best = NAN;
    for (int mask = 0; mask < (1 << total); mask++) {
        // It takes n independent equations to fix a point in n variables, so only masks with
        // exactly n bits set can describe a vertex.
        if (__builtin_popcount(mask) != p.n)
            continue;
        bool all_equalities = true;
        // Equalities are the last rows, at bits m1 + m2 to m - 1. With m1 = 1, m2 = 0 and m3 = 1,
        // bit 1 must be set.
        for (int i = p.m1 + p.m2; i < m; i++)
            all_equalities &= (mask >> i) & 1;
        if (!all_equalities)
            continue;

        /* the tight constraints as equations, solved with partial pivoting */
        std::vector<std::vector<double>> system;
        for (int j = 0; j < total; j++) {
            if (!((mask >> j) & 1))
                continue;
            std::vector<double> equation(p.n + 1, 0.0);
            if (j < m) {
                for (int k = 0; k < p.n; k++)
                    equation[k] = p.rows[j][k + 1];
                equation[p.n] = p.rows[j][0];
            } else {
                // This is the bound x[j - m] >= 0 taken as tight; its right side stays 0.
                equation[j - m] = 1.0;
            }
            system.push_back(equation);
        }
        bool singular = false;
        // Each column is cleared above and below its pivot, so no back substitution is needed and
        // x[k] is the right side divided by the diagonal entry.
        for (int col = 0; col < p.n && !singular; col++) {
            int pivot = col;
            for (int r = col + 1; r < p.n; r++)
                if (std::fabs(system[r][col]) > std::fabs(system[pivot][col]))
                    pivot = r;
            // Without a usable pivot the chosen constraints are dependent and do not fix a single
            // point, so the mask is dropped.
            if (std::fabs(system[pivot][col]) < 1e-9) {
                singular = true;
                break;
            }
            std::swap(system[col], system[pivot]);
            for (int r = 0; r < p.n; r++) {
                if (r == col)
                    continue;
                double factor = system[r][col] / system[col][col];
                // Starting at col is enough, because earlier steps have already cleared the pivot
                // row to the left of it.
                for (int k = col; k <= p.n; k++)
                    system[r][k] -= factor * system[col][k];
            }
        }
        if (singular)
            continue;
        std::vector<double> x(p.n);
        for (int k = 0; k < p.n; k++)
            x[k] = system[k][p.n] / system[k][k];

        /* feasible vertices only */
        bool feasible = std::all_of(x.begin(), x.end(), [](double v) { return v >= -1e-7; });
        // The tolerance of 1e-7 keeps vertices whose tight constraints are missed by a rounding
        // error. The row index decides which of the three relations is tested.
        for (int i = 0; i < m && feasible; i++) {
            double lhs = 0.0;
            for (int k = 0; k < p.n; k++)
                lhs += p.rows[i][k + 1] * x[k];
            double b = p.rows[i][0];
            feasible = i < p.m1 ? lhs <= b + 1e-7 : i < p.m1 + p.m2 ? lhs >= b - 1e-7
                                                                    : std::fabs(lhs - b) < 1e-7;
        }
        if (!feasible)
            continue;
        double value = p.constant;
        for (int k = 0; k < p.n; k++)
            value += p.objective[k] * x[k];
        // The NaN test is needed for the first vertex, since value > NaN is false and best would
        // otherwise never be set.
        if (std::isnan(best) || value > best)
            best = value;
    }
    return best;
}

} // namespace

TEST(RetimeSimplex, SmallPrograms) {
    struct simplex_case {
        const char* title;
        program_t program;
        int result, status;
        double optimum;
        const char* errors;
    };
    const simplex_case cases[] = {
        {"counts that do not add up", {1, 1, 0, 0, 0.0, {1.0}, {{1.0, 1.0}, {2.0, 1.0}}}, 1, -2,
         0.0, "Bad input constraint counts in SIMPLX\n"},
        {"negative right side", {1, 1, 0, 0, 0.0, {1.0}, {{-1.0, 1.0}}}, 1, -2, 0.0,
         "Bad input tableau in SIMPLX\n"},
        {"x1 + x2 <= 4", {2, 1, 0, 0, 0.0, {1.0, 1.0}, {{4.0, 1.0, 1.0}}}, 0, 0, 4.0, ""},
        {"x1 >= 1 is unbounded", {1, 0, 1, 0, 0.0, {1.0}, {{1.0, 1.0}}}, 0, 1, 0.0, ""},
        {"x1 <= 1 and x1 >= 2", {1, 1, 1, 0, 0.0, {1.0}, {{1.0, 1.0}, {2.0, 1.0}}}, 0, -1, 0.0, ""},
        {"x1 + x2 = 3", {2, 0, 0, 1, 0.0, {1.0, 1.0}, {{3.0, 1.0, 1.0}}}, 0, 0, 3.0, ""},
        {"minimum through >= rows", {2, 0, 2, 0, 1.0, {-1.0, -2.0}, {{2.0, 1.0, 1.0}, {1.0, 0.0, 1.0}}},
         0, 0, -2.0, ""},
        {"every column leaves in the first phase", {1, 0, 0, 1, 0.0, {1.0}, {{1.0, 1.0}}}, 0, -1,
         0.0, ""},
    };
    for (const simplex_case& test : cases) {
        const program_t& program = test.program;
        tableau_t tableau(program);
        // The copy is made before solving, so that rejected input can be shown to leave the
        // tableau as it was.
        std::vector<std::vector<double>> before = tableau.storage;
        solution_t solution = solve(tableau, program);
        EXPECT_EQ(solution.result, test.result) << test.title;
        EXPECT_EQ(solution.errors, test.errors) << test.title;
        // For rejected input the return value, the message and the untouched tableau are checked;
        // the status and optimum in the table are not compared.
        if (test.result == 1) {
            EXPECT_EQ(tableau.storage, before) << test.title;
            continue;
        }
        EXPECT_EQ(solution.status, test.status) << test.title;
        // Infeasible (-1) and unbounded (1) programs have no optimum to compare. In the case with
        // >= rows, 1 - x1 - 2 x2 is largest at x = (1, 1), which gives 1 - 1 - 2 = -2.
        if (test.status == 0) {
            EXPECT_NEAR(solution.optimum, test.optimum, 1e-9) << test.title;
        }
    }
}

TEST(RetimeSimplex, FirstPhaseOnlyWhenNeeded) {
    /* without >= and = rows the work row keeps whatever it held */
    program_t program{2, 2, 0, 0, 0.0, {3.0, 2.0}, {{4.0, 1.0, 1.0}, {6.0, 2.0, 1.0}}};
    tableau_t tableau(program, 7.5);
    solution_t solution = solve(tableau, program);
    EXPECT_EQ(solution.status, 0);
    // Both rows are tight at (2, 2): 2 + 2 = 4 and 2 * 2 + 2 = 6, with objective 3 * 2 + 2 * 2 =
    // 10. The corners (3, 0) and (0, 4) reach only 9 and 8.
    EXPECT_NEAR(solution.optimum, 10.0, 1e-9);
    EXPECT_NEAR(solution.x[0], 2.0, 1e-9);
    EXPECT_NEAR(solution.x[1], 2.0, 1e-9);
    // With m = 2 and n = 2 the work row is row 4 and its used columns are 1 to 3. The comparison
    // is exact because the row must not be written at all.
    for (int k = 1; k <= 3; k++)
        EXPECT_EQ(tableau.a()[4][k], 7.5);
}

TEST(RetimeSimplex, RandomProgramsMatchTheirBestVertex) {
    // The fixed seed repeats the same programs on each run with the same standard library, so a
    // trial number in a failure message is enough to find the program again.
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int compared = 0;
    for (int trial = 0; trial < 400; trial++) {
        /* a feasible point, a bounding row, then random rows it satisfies */
        program_t p;
        p.n = 1 + (int)(random() % 6);
        int m = 1 + (int)(random() % 6);
        /* fewer equalities than variables: each equality's artificial
           variable takes a column with it when it leaves */
        p.m3 = (int)(random() % 3) == 0 ? (int)(random() % std::min(m, p.n)) : 0;
        p.m2 = (int)(random() % (m - p.m3 + 1));
        // One row is kept for <=, because row 0 is the bounding row. With m = 3 and m3 = 1, a draw
        // of m2 = 2 is lowered to 1, which leaves m1 = 1.
        if (p.m2 == m - p.m3)
            p.m2--;
        if (p.m2 < 0)
            p.m2 = 0;
        p.m1 = m - p.m2 - p.m3;
        if (p.m1 < 1)
            continue;
        p.constant = 0.0;
        std::vector<double> point(p.n);
        for (double& v : point)
            v = 3.0 * unit(random);
        for (int k = 0; k < p.n; k++)
            p.objective.push_back(3.0 * unit(random) - 1.0);
        for (int i = 0; i < m; i++) {
            std::vector<double> row(p.n + 1);
            double lhs = 0.0;
            for (int k = 0; k < p.n; k++) {
                // In row 0 each coefficient is at least 0.5, so with x >= 0 no variable can exceed
                // b / 0.5. The region is therefore bounded, and the best vertex is the true
                // optimum.
                row[k + 1] = i == 0 ? 0.5 + unit(random) : 2.0 * unit(random);
                lhs += row[k + 1] * point[k];
            }
            // The right side is chosen so that the point satisfies the row: raised for <=, scaled
            // down for >=, exact for =. As coefficients and point are not negative, neither is b,
            // which the solver requires.
            row[0] = i < p.m1 ? lhs + 2.0 * unit(random)
                              : i < p.m1 + p.m2 ? lhs * unit(random) : lhs;
            p.rows.push_back(row);
        }

        double expected = best_vertex(p);
        // The region holds the point and is bounded, so it has a vertex; NaN here would mean that
        // the generator or the enumeration is wrong, not the solver.
        ASSERT_FALSE(std::isnan(expected)) << "trial " << trial;
        solution_t solution = solve(p);
        ASSERT_EQ(solution.result, 0) << "trial " << trial;
        std::string shown = "n " + std::to_string(p.n) + " m1 " + std::to_string(p.m1) + " m2 " +
                            std::to_string(p.m2) + " m3 " + std::to_string(p.m3) + " rows";
        for (auto& row : p.rows)
            for (double v : row)
                shown += " " + std::to_string(v);
        ASSERT_EQ(solution.status, 0) << "trial " << trial << " " << shown;
        // The tolerance grows with the size of the optimum: for an expected value of 9 it is 1e-5.
        EXPECT_NEAR(solution.optimum, expected, 1e-6 * (1.0 + std::fabs(expected)))
            << "trial " << trial << " n " << p.n << " m " << m;

        /* the solution read back is feasible and reaches the optimum */
        double value = 0.0;
        for (int k = 0; k < p.n; k++) {
            EXPECT_GE(solution.x[k], -1e-7);
            // The sum can be compared with the optimum directly because the constant of these
            // programs is 0.
            value += p.objective[k] * solution.x[k];
        }
        EXPECT_NEAR(value, solution.optimum, 1e-6 * (1.0 + std::fabs(value)));
        compared++;
    }
    // This keeps the test from passing after comparing only a few programs.
    EXPECT_GT(compared, 200);
}

// Programs shaped like the minimum-register ones: differences of two
// variables bounded by small integers (many ties, many degenerate pivots),
// greater-or-equal rows, two equalities pinning variables, fractional
// objective coefficients; and general random programs. The solver makes the
// dense method's decisions and ends with its values, entry for entry.
TEST(RetimeSimplex, SameAsTheDenseMethod) {
    std::mt19937 random(77);
    int optimal = 0, other = 0;
    for (int trial = 0; trial < 630; trial++) {
        /* the last ones wide enough to need several words of flags per row */
        bool wide = trial >= 600;
        // Among the first 600 trials every third is a general program; the wide ones, with 60 to
        // 149 variables, are all of the difference kind.
        bool differences = wide || trial % 3 != 2;
        int n = wide ? 60 + (int)(random() % 90) : 2 + (int)(random() % (differences ? 14 : 6));
        int m1 = 1 + (int)(random() % (differences ? 3 * n : 6));
        int m2 = (int)(random() % (differences ? n + 1 : 4));
        int m3 = differences ? 2 : (int)(random() % 2);
        int m = m1 + m2 + m3;
        std::vector<std::vector<double>> storage(m + 3, std::vector<double>(n + 2, 0.0));
        // Thirds are not exact in binary, so a change in the order of the arithmetic can show up
        // in the exact comparison at the end.
        const double shares[] = {0.0, 1.0, -1.0, 0.5, -0.5, 1.0 / 3.0, -1.0 / 3.0, 2.0};
        for (int k = 2; k <= n + 1; k++)
            storage[1][k] = shares[random() % 8];
        for (int i = 2; i <= m + 1; i++) {
            std::vector<double>& row = storage[i];
            // Constraint rows start at row 2, so the equalities are the rows after m1 + m2 + 1.
            // The stored -1 with constant 6 reads 0 = 6 - x; both rows may pick the same variable,
            // which makes one of them redundant.
            if (differences && i > m1 + m2 + 1) {
                row[1] = 6.0; /* x = 6 */
                row[2 + (int)(random() % n)] = -1.0;
            } else if (differences) {
                int u = (int)(random() % n), v = (int)(random() % n);
                bool at_least = i > m1 + 1;
                row[1] = at_least ? (double)(random() % 2) : (double)(random() % 4);
                // With the stored signs negated, a <= row means x_u - x_v <= b and a >= row means
                // x_v - x_u >= b. The updates are += and -= so that u == v cancels to a row
                // without coefficients.
                row[u + 2] += at_least ? 1.0 : -1.0;
                row[v + 2] -= at_least ? 1.0 : -1.0;
            } else {
                row[1] = (double)(random() % 5);
                for (int k = 2; k <= n + 1; k++)
                    row[k] = (double)((int)(random() % 5) - 2) / (1 + (int)(random() % 3));
            }
        }
        // Both solvers work in place, so the second copy is taken before either of them runs.
        std::vector<std::vector<double>> expected_storage = storage;
        std::vector<double*> rows, expected_rows;
        for (int i = 0; i < m + 3; i++) {
            rows.push_back(storage[i].data());
            expected_rows.push_back(expected_storage[i].data());
        }

        std::vector<int> nonbasic(n + 1), basic(m + 1), expected_nonbasic(n + 1),
            expected_basic(m + 1);
        int status = -2;
        ASSERT_EQ(re_simplx(rows.data(), m, n, m1, m2, m3, &status, nonbasic.data(), basic.data()),
                  0);
        int expected = dense_reference::solve(expected_rows.data(), m, n, m1, m2, m3,
                                              expected_nonbasic.data(), expected_basic.data());
        ASSERT_EQ(status, expected) << "trial " << trial;
        // The bases are compared before the entries, so a different choice of pivots that ends in
        // another basis is reported as such and not as a list of differing numbers.
        ASSERT_EQ(basic, expected_basic) << "trial " << trial;
        ASSERT_EQ(nonbasic, expected_nonbasic) << "trial " << trial;
        // Entries are compared exactly, without a tolerance, and the work row m + 2 is included.
        for (int i = 1; i <= m + 2; i++)
            for (int k = 1; k <= n + 1; k++)
                ASSERT_EQ(storage[i][k], expected_storage[i][k])
                    << "trial " << trial << " entry " << i << "," << k;
        (status == 0 ? optimal : other)++;
    }
    /* both optima and the other outcomes are compared */
    EXPECT_GT(optimal, 100);
    // Infeasible and unbounded outcomes are counted together here, so this bound does not show
    // that both occur.
    EXPECT_GT(other, 50);
}
