// The row-by-row covering search: exact optima of binate and unate problems
// against trying every set of columns under every ordering option, the
// heuristic mode, record functions, the unsatisfiable exit, the row and
// column orders, the statistics output and the debugging aids.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "../exact_text.h"
#include "mincov_helpers.h"

using namespace mincov_test;

namespace {

// No option, then each single bit from 0x1 to 0x1000, then six combinations, such as 0x10a for
// 0x100, 0x8 and 0x2 together.
const int all_options[] = {0x0,    0x1,    0x2,   0x4,    0x8,    0x10,  0x20,
                           0x40,   0x80,   0x100, 0x200,  0x400,  0x800, 0x1000,
                           0x1820, 0x1014, 0x10a, 0x1101, 0x1248, 0x4c0};

// The solver's result for a problem, with whatever it printed on quorerr
// (the unate pre-pass warns about rows it cannot place).
std::vector<int> solve(bool binate, const Problem& p, int heuristic, int option) {
    // Filled from inside the lambda, since the matrix and the result row are freed when it ends.
    // The captured text is dropped.
    std::vector<int> cols;
    quor_streams_of([&] {
        Matrix A(make_matrix(p.rows));
        // The two zeros after `heuristic` are the debug level and the upper bound, where 0 sets no
        // bound. The matrix is built anew for every call, so no run sees what an earlier one did
        // to it.
        Row result(binate ? sm_mat_bin_minimum_cover(A.get(), weights_arg(p), heuristic, 0, 0,
                                                     option, nullptr)
                          : sm_mat_minimum_cover(A.get(), weights_arg(p), heuristic, 0, 0, option,
                                                 nullptr));
        cols = columns_of(result.get());
    });
    return cols;
}

struct Series {
    const char* name;
    bool binate;
    int count;
    // Rows and variables are drawn from 1 up to these limits for each problem, so small ones occur
    // as well.
    int max_rows;
    int max_vars; // columns 2 x variables
    int max_length;
    // 0 makes the problem unweighted, with each column costing 1.
    int max_weight;
};

// Every option must still find the optimum; the heuristic mode a valid
// solution no better than it.
TEST(BinMincov, RandomProblemsUnderEveryOption) {
    const Series series[] = {
        {"binate unweighted", true, 60, 8, 5, 3, 0},    {"binate weighted", true, 60, 8, 5, 3, 6},
        {"binate long clauses", true, 40, 10, 4, 5, 3}, {"unate unweighted", false, 50, 9, 5, 3, 0},
        {"unate weighted", false, 50, 9, 5, 3, 7},
    };
    // The fixed seed repeats the same problems in every run. All series draw from this one
    // generator, so changing one series also changes the problems of those after it.
    std::mt19937 random(424242);
    for (const Series& s : series) {
        int solved = 0;
        for (int n = 0; n < s.count; n++) {
            int nrows = std::uniform_int_distribution<int>(1, s.max_rows)(random);
            int nvars = std::uniform_int_distribution<int>(1, s.max_vars)(random);
            // Columns come in pairs, 2k and 2k+1 being the two literals of variable k. Five
            // variables give 10 columns, so the brute force tries at most 1024 sets.
            Problem p = random_problem(random, nrows, 2 * nvars, s.max_length, s.max_weight);
            // Negative only for binate problems: every row has at least one column, so in a unate
            // problem taking all columns is a solution.
            int minimum = brute_force_minimum(p.rows, p.weights, p.ncols, s.binate);
            if (minimum < 0)
                continue; // unsatisfiable: see the death tests
            solved++;
            for (int option : all_options) {
                SCOPED_TRACE(std::string(s.name) + " #" + std::to_string(n) + " option " +
                             std::to_string(option));
                std::vector<int> exact = solve(s.binate, p, 0, option);
                std::vector<int> heuristic = solve(s.binate, p, 1, option);
                EXPECT_TRUE(covers(p.rows, exact));
                EXPECT_TRUE(covers(p.rows, heuristic));
                // Only the binate solver must keep a column and its partner apart. The unate one
                // may choose both.
                if (s.binate) {
                    EXPECT_FALSE(has_complementary_pair(exact));
                    EXPECT_FALSE(has_complementary_pair(heuristic));
                }
                // Costs are compared and not the columns, as several sets can share the least cost
                // and the option may decide which one is found.
                EXPECT_EQ(cost_of(exact, p.weights), minimum);
                EXPECT_GE(cost_of(heuristic, p.weights), minimum);
            }
        }
        // Guards against a series whose problems are nearly all skipped: of 60 problems at least
        // 21 must have a solution.
        EXPECT_GT(solved, s.count / 3) << s.name; // the series tests something
    }
}

struct ResultCase {
    const char* name;
    bool binate;
    Rows rows;
    std::vector<int> weights;
    // `heuristic` is a flag, and `ubound` is the highest cost accepted, with 0 for no bound.
    int heuristic, ubound, option;
    std::vector<int> expected;
};

TEST(BinMincov, ChosenSolutions) {
    // With weights 5, 1, 5, 1 the rows {0,3} and {1,2} allow {0,2} at cost 10 or {1,3} at cost 2,
    // as the pairs 0,1 and 2,3 exclude each other. Without weights both cost 2 and the first one
    // found, {0,2}, stays. In the last two cases option 0xa keeps rows and columns in their given
    // order, so the heuristic stops at {0,1,2} with cost 3, while the exact search goes on to {3}
    // with cost 1.
    const ResultCase cases[] = {
        {"empty matrix", true, {}, {}, 0, 0, 0, {}},
        {"unate: a column and its partner together", false, {{0}, {1}}, {}, 0, 0, 0, {0, 1}},
        {"binate: complementary literals exclude each other",
         true,
         {{0, 3}, {1, 2}},
         {},
         0,
         0,
         0,
         {0, 2}},
        {"weights move the optimum", true, {{0, 3}, {1, 2}}, {5, 1, 5, 1}, 0, 0, 0, {1, 3}},
        {"upper bound just enough", true, {{0}, {2}, {4}}, {}, 0, 3, 0, {0, 2, 4}},
        {"heuristic: the first solution in natural order",
         false,
         {{0, 3}, {1, 3}, {2, 3}},
         {},
         1,
         0,
         0xa,
         {0, 1, 2}},
        {"exact in natural order", false, {{0, 3}, {1, 3}, {2, 3}}, {}, 0, 0, 0xa, {3}},
    };
    for (const ResultCase& c : cases) {
        Matrix A(make_matrix(c.rows));
        const int* weights = c.weights.empty() ? nullptr : c.weights.data();
        Row result(c.binate ? sm_mat_bin_minimum_cover(A.get(), weights, c.heuristic, 0, c.ubound,
                                                       c.option, nullptr)
                            : sm_mat_minimum_cover(A.get(), weights, c.heuristic, 0, c.ubound,
                                                   c.option, nullptr));
        // A matrix without rows must also return a row, an empty one, and not null.
        ASSERT_NE(result.get(), nullptr) << c.name;
        // Here the columns themselves are compared, so a change in search order that picks another
        // set of equal cost shows up.
        EXPECT_EQ(columns_of(result.get()), c.expected) << c.name;
    }
}

/* ---- record functions ---- */

std::vector<std::vector<int>> recorded;
int stop_at_call = 0; // 0: never stop

// The columns are copied out during the call, so nothing here depends on the row afterwards. The
// count is at least 1 when compared, which is why a stop_at_call of 0 never matches and the search
// runs on.
int record_solution(sm_row_t* solution) {
    recorded.push_back(columns_of(solution));
    return (int)recorded.size() == stop_at_call;
}

struct RecordCase {
    const char* name;
    Rows rows;
    int heuristic;
    // The number of the call at which record_solution returns nonzero, or 0 to let the search
    // finish.
    int stop_at;
    std::vector<std::vector<int>> expected;
};

TEST(BinMincov, RecordFunctionReceivesEverySolution) {
    // Both solutions of {0,3}, {1,2} cost 2. The second is no improvement on the first but is
    // still recorded, even with the heuristic flag set. For {0}, {1} the binate call returns
    // normally, where without a record function it would end the process.
    const RecordCase cases[] = {
        {"every path that passes the pruning", {{0, 3}, {1, 2}}, 0, 0, {{0, 2}, {1, 3}}},
        {"the heuristic flag has no effect", {{0, 3}, {1, 2}}, 1, 0, {{0, 2}, {1, 3}}},
        {"nonzero stops the search", {{0, 3}, {1, 2}}, 0, 1, {{0, 2}}},
        {"unsatisfiable: nothing recorded, no exit", {{0}, {1}}, 0, 0, {}},
    };
    for (const RecordCase& c : cases) {
        // `recorded` and stop_at_call are shared by all tests here, so both must be set before
        // each search.
        recorded.clear();
        stop_at_call = c.stop_at;
        Matrix A(make_matrix(c.rows));
        sm_row_t* result =
            sm_mat_bin_minimum_cover(A.get(), nullptr, c.heuristic, 0, 0, 0, record_solution);
        // With a record function the solutions go to that function, and the call itself returns
        // null.
        EXPECT_EQ(result, nullptr) << c.name;
        EXPECT_EQ(recorded, c.expected) << c.name;
    }

    /* a matrix without rows: an empty row, the function not called */
    recorded.clear();
    // The exception to the null result: without rows there is nothing to search, and an empty row
    // comes back that the caller must free.
    Matrix empty(sm_allocate());
    Row result(sm_mat_minimum_cover(empty.get(), nullptr, 0, 0, 0, 0, record_solution));
    ASSERT_NE(result.get(), nullptr);
    EXPECT_EQ(result->length, 0);
    EXPECT_TRUE(recorded.empty());
}

// With a record function every recorded set is a solution, and the optimum
// is among them.
TEST(BinMincov, RecordedSolutionsIncludeTheOptimum) {
    std::mt19937 random(99);
    for (int n = 0; n < 80; n++) {
        // Odd n gives weights from 1 to 4 and even n gives none. Eight columns are four variables.
        Problem p = random_problem(random, 6, 8, 3, n % 2 ? 4 : 0);
        int minimum = brute_force_minimum(p.rows, p.weights, p.ncols, true);
        if (minimum < 0)
            continue;
        recorded.clear();
        stop_at_call = 0;
        Matrix A(make_matrix(p.rows));
        // The null result is the expected one, so there is no row to free.
        EXPECT_EQ(sm_mat_bin_minimum_cover(A.get(), weights_arg(p), 0, 0, 0, 0, record_solution),
                  nullptr);
        // -1 stands for nothing recorded. As `minimum` is not negative here, an empty record fails
        // the comparison below.
        int least = -1;
        for (const auto& s : recorded) {
            EXPECT_TRUE(covers(p.rows, s));
            EXPECT_FALSE(has_complementary_pair(s));
            int cost = cost_of(s, p.weights);
            least = least < 0 || cost < least ? cost : least;
        }
        EXPECT_EQ(least, minimum) << "#" << n;
    }
}

/* ---- the unsatisfiable exit ---- */

struct ExitCase {
    const char* name;
    bool binate;
    Rows rows;
    // The highest cost accepted, or 0 for no bound.
    int ubound;
};

TEST(BinMincovDeathTest, NoSolutionWithinTheBoundEndsTheProcess) {
    // In the second case rows {0} and {2} force columns 0 and 2, which rules out their partners 1
    // and 3 and leaves {1,3} without a column. In the bounded cases three single-column rows need
    // cost 3, one more than the bound of 2.
    const ExitCase cases[] = {
        {"both literals of a variable required", true, {{0}, {1}}, 0},
        {"every literal of a row complemented", true, {{0}, {2}, {1, 3}}, 0},
        {"upper bound too small", true, {{0}, {2}, {4}}, 2},
        {"unate upper bound too small", false, {{0}, {1}, {2}}, 2},
    };
    for (const ExitCase& c : cases) {
        // The statement runs in a child process, so the redirected streams and the matrix left
        // allocated do not reach the other tests. The messages are matched on stderr, which is why
        // quorerr is pointed there. exit(0) is reached only if the solver returns, and then the
        // expected status 255 is missed.
        EXPECT_EXIT(
            {
                quorout = stdout;
                quorerr = stderr;
                sm_matrix_t* A = make_matrix(c.rows);
                if (c.binate)
                    sm_mat_bin_minimum_cover(A, nullptr, 0, 0, c.ubound, 0, nullptr);
                else
                    sm_mat_minimum_cover(A, nullptr, 0, 0, c.ubound, 0, nullptr);
                exit(0);
            },
            testing::ExitedWithCode(255),
            quor_test::exact("internal error; couldn't improve on bound\n"
                             "unsatisfiable binate covering matrix ?\n"))
            << c.name;
    }
}

/* ---- orders and output ---- */

// The debug output of a search (times as "T sec"), and quorerr.
std::pair<std::string, std::string> debug_output(bool binate, const Rows& rows,
                                                 const std::vector<int>& weights, int debug,
                                                 int option) {
    // The pair holds the text of quorout first and that of quorerr second.
    auto texts = quor_streams_of([&] {
        Matrix A(make_matrix(rows));
        const int* w = weights.empty() ? nullptr : weights.data();
        // The counter carries on from one search to the next, so it is reset to make the "calls"
        // figures of the output repeatable.
        call_count = 0;
        Row result(binate ? sm_mat_bin_minimum_cover(A.get(), w, 0, debug, 0, option, nullptr)
                          : sm_mat_minimum_cover(A.get(), w, 0, debug, 0, option, nullptr));
    });
    texts.first = without_times(texts.first);
    return texts;
}

// The text after `title` up to (not including) `end`.
std::string section(const std::string& text, const std::string& title, const std::string& end) {
    // A missing title yields a marker text instead of an empty string, so the failing comparison
    // says which heading was not printed.
    size_t start = text.find(title);
    if (start == std::string::npos)
        return "<no " + title + ">";
    start += title.size();
    // If `end` does not occur, the length becomes larger than what is left and substr returns
    // everything after the title.
    return text.substr(start, text.find(end, start) - start);
}

struct OrderCase {
    const char* name;
    bool binate;
    std::vector<int> weights;
    int option;
    std::string expected;
};

TEST(BinMincov, RowOrder) {
    // rows of lengths 1, 3, 2, 2; rows 0, 1 and 2 use one parity only
    const Rows rows = {{0}, {0, 2, 4}, {1, 3}, {2, 5}};
    // By default length decides: row 1 with 3 columns, rows 2 and 3 with 2, then row 0. For 0x100
    // the sums of the weights count: row 1 has 5 + 1 + 1 = 7, row 0 has 5, and rows 2 and 3 have 2
    // each. Under 0x200 row 3, the only one with mixed parity, falls behind even the shorter row
    // 0, and 0x400 moves it to the front.
    const OrderCase cases[] = {
        {"longest first, ties in row order", true, {}, 0x0, "1 2 3 0 \n"},
        {"ascending", true, {}, 0x1000, "0 2 3 1 \n"},
        {"unsorted", true, {}, 0x2, "0 1 2 3 \n"},
        {"length and position", true, {}, 0x1, "1 3 2 0 \n"},
        {"weight of the columns", true, {5, 1, 1, 1, 1, 1}, 0x100, "1 0 2 3 \n"},
        {"single parity raised", true, {}, 0x200, "1 2 0 3 \n"},
        {"single parity lowered", true, {}, 0x400, "3 1 2 0 \n"},
    };
    for (const OrderCase& c : cases) {
        // Debug level 3 is high enough to print both orderings. At level 2 they do not appear.
        std::string out = debug_output(c.binate, rows, c.weights, 3, c.option).first;
        EXPECT_EQ(section(out, "Partial row ordering:\n", "Col ordering:"), c.expected) << c.name;
    }
}

TEST(BinMincov, ColumnOrder) {
    // rows stay in this order (lengths 3, 2, 2); keys count from the last row
    const Rows rows = {{0, 1, 2}, {0, 3}, {2, 5}};
    // For row 1 in the default case, counting from the last row, variable 1 (columns 2 and 3) has
    // been met in rows 2 and 1 but variable 0 only in row 1, so 3 comes before 0. In the unate
    // case columns 0 and 2 have reached 2 by row 0 and column 1 only 1, which gives 0 2 1 with the
    // tie in column order.
    const OrderCase cases[] = {
        {"binate: variable counts, descending", true, {}, 0x0, "0: 1 2 0 \n1: 3 0 \n2: 2 5 \n"},
        {"odd columns share their variable's count",
         true,
         {},
         0x4,
         "0: 0 1 2 \n1: 0 3 \n2: 2 5 \n"},
        {"not sorted", true, {}, 0x8, "0: 0 1 2 \n1: 0 3 \n2: 2 5 \n"},
        {"ascending", true, {}, 0x10, "0: 0 1 2 \n1: 0 3 \n2: 2 5 \n"},
        {"odd columns first", true, {}, 0x20, "0: 1 2 0 \n1: 3 0 \n2: 5 2 \n"},
        {"odd columns first wins over last", true, {}, 0xa0, "0: 1 2 0 \n1: 3 0 \n2: 5 2 \n"},
        {"odd columns last", true, {}, 0x80, "0: 2 0 1 \n1: 0 3 \n2: 2 5 \n"},
        // keys 0.25 and 1 differ by less than 1: equal
        {"per weight", true, {1, 1, 4, 1, 1, 1}, 0x40, "0: 1 0 2 \n1: 3 0 \n2: 2 5 \n"},
        {"weight 0 doubles the key",
         true,
         {1, 1, 0, 1, 1, 1},
         0x40,
         "0: 2 1 0 \n1: 3 0 \n2: 2 5 \n"},
        {"unate: column counts", false, {}, 0x0, "0: 0 2 1 \n1: 0 3 \n2: 2 5 \n"},
        {"unate ignores the binate options",
         false,
         {1, 1, 4, 1, 1, 1},
         0xe4,
         "0: 0 2 1 \n1: 0 3 \n2: 2 5 \n"},
    };
    for (const OrderCase& c : cases) {
        std::string out = debug_output(c.binate, rows, c.weights, 3, c.option).first;
        // Each line shows a row's position in the search and then its columns in the order they
        // will be tried.
        EXPECT_EQ(section(out, "Col ordering:\n", "reordering done"), c.expected) << c.name;
    }
}

struct PrepassCase {
    const char* name;
    Rows rows;
    std::string order;   // the rows of the search as "Col ordering" shows them
    std::string warning; // on quorerr
};

TEST(BinMincov, UnatePrepassPlacesSinglePolarityRowsFirst) {
    // In the second case only {1,3} can move. The other three rows still hold 0, 1, 2 and 3, so
    // both literals of each variable remain and no later sweep finds a single polarity.
    const PrepassCase cases[] = {
        // sweep 1: only the odd row {1,3}; sweep 2: 3 gone, so 2 is single-polarity
        // and {1,2} moves; sweep 3: {0,2} (all single) then {0,5}; sweep 4: {4}
        {"every row placed",
         {{0, 2}, {4}, {1, 2}, {1, 3}, {0, 5}},
         "0: 1 3 \n1: 1 2 \n2: 0 2 \n3: 0 5 \n4: 4 \n",
         ""},
        {"rows left over",
         {{0, 2}, {1, 3}, {0, 3}, {1, 2}},
         "0: 1 3 \n1: 0 2 \n2: 0 3 \n3: 1 2 \n",
         "warning: unate heuristics left 3 rows out of 4\n"},
    };
    for (const PrepassCase& c : cases) {
        // 0x808 joins 0x800 with 0x8. The latter leaves the columns unsorted, so the rows can be
        // recognised in the output by their ascending columns.
        auto texts = debug_output(false, c.rows, {}, 3, 0x808);
        EXPECT_EQ(section(texts.first, "Col ordering:\n", "reordering done"), c.order) << c.name;
        EXPECT_EQ(texts.second, c.warning) << c.name;
    }
    auto texts = debug_output(false, {{0, 2}, {1, 3}, {0, 3}, {1, 2}}, {}, 3, 0x808);
    // The three rows that could not be placed keep their original numbers 0, 2 and 3. Row 1 is
    // gone because it was moved in the first sweep.
    EXPECT_EQ(section(texts.first, "Left-over ratrix:\n", "Partial row ordering"), "    0123\n"
                                                                                   "    ----\n"
                                                                                   "  0:1.1.\n"
                                                                                   "  2:1..1\n"
                                                                                   "  3:.11.\n"
                                                                                   "\n");
}

// Statistics and search output: the counters of the summary line count
// from the start of the process, so their values are blanked.
TEST(BinMincov, DebugOutput) {
    // The two solutions are {0,2} at 2 + 1 = 3 and {1,3} at 1 + 3 = 4. The cheaper one is found
    // first, so "new 'best' solution" appears once. Four elements in 2 x 4 places make the 50.000%
    // of the first line.
    const Rows rows = {{0, 3}, {1, 2}};
    const std::vector<int> weights = {2, 1, 1, 3};
    struct Case {
        int debug;
        std::string expected;
    };
    // The same line with '#' for each number. It is both the replacement text and part of the
    // expected output.
    const std::string summary = "calls # leaves # r1 # r2 # r3 # r4 # r5 #\n";
    const Case cases[] = {
        {0, ""},
        {1, "matrix     = 2 by 4 with 4 elements (50.000%)\n"
            "  new 'best' solution 3; time T sec; calls 3\n" +
                summary + "best solution 3; time T sec\n"},
        {2, "matrix     = 2 by 4 with 4 elements (50.000%)\n"
            "reordering done (time is T sec)\n"
            "  new 'best' solution 3; time T sec; calls 3\n" +
                summary + "Solution is  0 2\nbest solution 3; time T sec\n"},
        {4, "matrix     = 2 by 4 with 4 elements (50.000%)\n"
            "Weights:\n2 1 1 3 \n"
            "Matrix:\n    0123\n    ----\n  0:1..1\n  1:.11.\n\n"
            "Partial row ordering:\n0 1 \n"
            "Col ordering:\n0: 0 3 \n1: 1 2 \n"
            "Reordered matrix:\n    0123\n    ----\n  0:1..1\n  1:.11.\n\n"
            "reordering done (time is T sec)\n"
            "  new 'best' solution 3; time T sec; calls 3\n" +
                summary + "Solution is  0 2\nbest solution 3; time T sec\n"},
    };
    // The pattern needs "leaves" right after the number of calls, so the "calls 3" of the
    // best-solution line is left alone and still checked.
    const std::regex counters("calls [0-9]+ leaves [0-9]+ r1 [0-9]+ r2 [0-9]+ r3 [0-9]+ "
                              "r4 [0-9]+ r5 [0-9]+\n");
    for (const Case& c : cases) {
        auto texts = debug_output(true, rows, weights, c.debug, 0);
        EXPECT_EQ(std::regex_replace(texts.first, counters, summary), c.expected)
            << "debug " << c.debug;
        EXPECT_EQ(texts.second, "");
    }
}

TEST(BinMincov, CallCountCountsStepsAndSkippedRows) {
    // row 1 is covered by the column chosen for row 0: one step each for the
    // two rows and one for the skipped row
    Matrix A(make_matrix({{0}, {0}}));
    // Reset so that the count covers this search alone. Option 0x2 below keeps the rows unsorted.
    call_count = 0;
    Row result(sm_mat_bin_minimum_cover(A.get(), nullptr, 0, 0, 0, 0x2, nullptr));
    EXPECT_EQ(columns_of(result.get()), std::vector<int>{0});
    EXPECT_EQ(call_count, 3);
}

/* ---- solutions and debugging aids ---- */

TEST(BinSolution, Operations) {
    // Column 2 costs 4 with these weights. Column 0 is added below without weights and so counts 1
    // instead of 3, which makes 5.
    const int weights[] = {3, 1, 4};
    bin_solution_t* s = bin_solution_alloc(3);
    EXPECT_EQ(s->cost, 0);
    bin_solution_add(s, weights, 2);
    bin_solution_add(s, nullptr, 0);
    EXPECT_EQ(s->cost, 5);
    bin_solution_t* copy = bin_solution_dup(s, 3);
    // Removal takes off the weight it is given, 5 - 4 = 1, so it must be called with the same
    // weights as the addition.
    bin_solution_del(s, weights, 2);
    EXPECT_EQ(s->cost, 1);
    EXPECT_FALSE(is_in_set(s->set, 2));
    // The copy was made before the removal and has its own set and cost, so it still holds column
    // 2 and a cost of 5.
    EXPECT_TRUE(is_in_set(copy->set, 2));
    EXPECT_TRUE(is_in_set(copy->set, 0));
    EXPECT_EQ(copy->cost, 5);
    bin_solution_free(copy);
    bin_solution_free(s);

    /* more columns than a set header can count */
    bin_solution_t* wide = bin_solution_alloc(40000);
    // The highest valid column, in the part of the set that a copy sized by too small a count
    // would lose.
    bin_solution_add(wide, nullptr, 39999);
    bin_solution_t* wide_copy = bin_solution_dup(wide, 40000);
    EXPECT_TRUE(is_in_set(wide_copy->set, 39999));
    EXPECT_FALSE(is_in_set(wide_copy->set, 0));
    bin_solution_free(wide_copy);
    bin_solution_free(wide);
}

std::string aids_output;

int print_with_aids(sm_row_t* solution) {
    // Room for columns 0 to 7. The matrix of the test goes up to 5.
    set_t set = set_new(8);
    for (sm_element_t* e = solution->first_col; e; e = e->next_col)
        set_insert(set, e->col_num);
    rp(solution);
    sp(set); // members up to the highest column of the search's matrix (5)
    ps(set);
    set_free(set);
    // Nonzero stops the search after the first solution, so each line is printed once.
    return 1;
}

TEST(BinMincov, DebuggingAids) {
    // Column 5 alone would cover both rows, but option 0xa keeps rows and columns as given, so the
    // first solution handed over is {0,2}.
    Matrix A(make_matrix({{0, 5}, {2, 5}}));
    auto texts = quor_streams_of([&] {
        sm_mat_minimum_cover(A.get(), nullptr, 0, 0, 0, 0xa, print_with_aids);
        rp(nullptr);
        pm(A.get());
        wm(A.get());
    });
    EXPECT_EQ(texts.first, "0 2 \n"    // rp
                           "0 2 \n"    // sp
                           "[0,2]\n"   // ps
                           "\n"        // rp of no row
                           "    025\n" // pm
                           "    ---\n"
                           "  0:1.1\n"
                           "  1:.11\n"
                           "0 0\n0 5\n" // wm
                           "1 2\n1 5\n");

    /* print_lev: the indentation goes to standard output */
    FILE* saved = quorout;
    // stdout_of captures only standard output, so quorout is pointed there too and both parts of
    // the line land in one string.
    quorout = stdout;
    // An arbitrary value that must reappear at the start of the printed line.
    call_count = 7;
    std::string out = stdout_of([] { print_lev(2, "x=%d y=%d z=%d\n", 1, 2, 3); });
    // Put back before the check, so that later tests find the stream they expect.
    quorout = saved;
    EXPECT_EQ(out, "7\t     x=1 y=2 z=3\n");
}

} // namespace
