// The clause-and-implication SAT solver: a table of small problems,
// pigeonhole problems under the strategy table, random problems against
// brute force, learning, deep searches and the fatal ordering.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <csignal>

#include "../exact_text.h"
#include "../quor_streams.h"
#include "atpg/sat_internal.h"

namespace {

// Writes a clause as a row of the matrix, as the clause writers do.
void add_row(sat_t* sat, const std::vector<int>& literals) {
    // Taking the row number from n_clauses and advancing it gives the clause the next free row.
    // The literals serve as column numbers.
    int row = sat->n_clauses++;
    for (int literal : literals)
        sm_insert(sat->clauses, row, literal);
}

// A clause of two literals as its two implications.
void add_binary(sat_t* sat, int a, int b) {
    // A clause (a or b) says that if one literal is false the other must be true, so both
    // directions are stored. With a = 0 and b = 2 this records 1 -> 2 and 3 -> 0.
    sat_add_implication(sat, sat_neg(a), b);
    sat_add_implication(sat, sat_neg(b), a);
}

void add_unit(sat_t* sat, int literal) { array_store_last(int, sat->unit_literals, literal); }

// Variables are handed out as their positive literals, which in a freshly reset solver are 0, 2, 4
// and so on. Setting the low bit gives the negation.
std::vector<int> variables(sat_t* sat, int n) {
    std::vector<int> x;
    for (int i = 0; i < n; i++)
        x.push_back(sat_new_variable(sat));
    return x;
}

// Pigeonhole n+1 -> n: a row (or implications) per pigeon, each hole's
// exclusions as implications.
void pigeonhole(sat_t* sat, int holes, bool pigeon_rows = true) {
    // With pigeon_rows false a pigeon gets a clause over its first two holes alone, so that form
    // states the full problem just for holes == 2. The table below expects 0 for it although three
    // pigeons cannot share two holes: with no rows there is no clause to branch on, and no unit
    // forces a value.
    int pigeons = holes + 1;
    std::vector<std::vector<int>> p(pigeons, std::vector<int>(holes));
    for (auto& row : p)
        for (int& v : row)
            v = sat_new_variable(sat);
    for (int i = 0; i < pigeons; i++) {
        if (pigeon_rows)
            add_row(sat, p[i]);
        else
            add_binary(sat, p[i][0], p[i][1]);
    }
    // Every pair of pigeons is excluded from sharing a hole. For 3 -> 2 that is 3 pairs in 2
    // holes, so 6 binary clauses or 12 implications.
    for (int j = 0; j < holes; j++)
        for (int i = 0; i < pigeons; i++)
            for (int k = i + 1; k < pigeons; k++)
                add_binary(sat, sat_neg(p[i][j]), sat_neg(p[k][j]));
}

// Owns one solver for the length of a scope. The destructor releases it even when a failed ASSERT
// leaves the test early.
struct Solver {
    sat_t* sat;
    Solver() {
        sat = sat_new();
        sat_reset(sat);
    }
    ~Solver() { sat_delete(sat); }
};

TEST(Sat, SmallProblems) {
    struct Case {
        const char* name;
        // The build step fills a fresh solver, and the check step looks at it after sat_solve. A
        // nullptr check becomes an empty std::function, which the loop skips. Results are 0 for
        // satisfiable, 1 for unsatisfiable and 2 for given up.
        std::function<void(sat_t*)> build;
        int expected;
        std::function<void(sat_t*)> check;
    };
    const Case cases[] = {
        {"units x and not x",
         [](sat_t* s) {
             // The two units contradict each other before any search is needed, so the strategy
             // pointer must still be null afterwards.
             int x = sat_new_variable(s);
             add_unit(s, x);
             add_unit(s, sat_neg(x));
         },
         1, [](sat_t* s) { EXPECT_EQ(nullptr, s->strategy); }},
        {"chain x0 -> x4 with unit x0",
         [](sat_t* s) {
             // The unit on x0 must travel through all four implications, leaving nothing for a
             // search to decide.
             std::vector<int> x = variables(s, 5);
             for (int i = 0; i < 4; i++)
                 sat_add_implication(s, x[i], x[i + 1]);
             add_unit(s, x[0]);
         },
         0,
         [](sat_t* s) {
             // Variable i has the positive literal 2 * i, because numbering starts at 0 in each
             // new solver.
             for (int i = 0; i < 5; i++)
                 EXPECT_EQ(1, sat_get_value(s, 2 * i));
         }},
        {"all eight clauses over three variables",
         [](sat_t* s) {
             // The three bits of m choose the signs, so every sign pattern occurs once. For m = 5
             // the row is (not x0, x1, not x2), which the assignment 1, 0, 1 violates. Each of the
             // eight assignments violates exactly one row, hence no model exists.
             std::vector<int> x = variables(s, 3);
             for (int m = 0; m < 8; m++)
                 add_row(s, {x[0] | (m & 1), x[1] | ((m >> 1) & 1), x[2] | ((m >> 2) & 1)});
         },
         1, nullptr},
        {"one row x y z",
         [](sat_t* s) {
             std::vector<int> x = variables(s, 4); // the fourth is in no clause
             add_row(s, {x[0], x[1], x[2]});
         },
         0,
         [](sat_t* s) {
             // Making the first literal true satisfies the row, and the search stops there. Value
             // 2 means unassigned, and it is reported for both literals of the unused variable, 6
             // and 7.
             EXPECT_EQ(1, sat_get_value(s, 0));
             EXPECT_EQ(2, sat_get_value(s, 2));
             EXPECT_EQ(2, sat_get_value(s, 4));
             EXPECT_EQ(2, sat_get_value(s, 6));
             EXPECT_EQ(2, sat_get_value(s, 7));
         }},
        {"a row of one literal",
         [](sat_t* s) {
             // A row with one literal has to act as a unit: not x1 is forced, and the implication
             // then forces x0.
             std::vector<int> x = variables(s, 2);
             add_row(s, {sat_neg(x[1])});
             sat_add_implication(s, sat_neg(x[1]), x[0]);
         },
         0,
         [](sat_t* s) {
             // The row ends up flagged -1 and its literal is found in unit_literals instead.
             // Literal 2, the positive form of x1, therefore reads 0.
             EXPECT_EQ(-1, s->clauses->first_row->flag);
             EXPECT_EQ(1, array_length(s->unit_literals));
             EXPECT_EQ(0, sat_get_value(s, 2));
             EXPECT_EQ(1, sat_get_value(s, 0));
         }},
        {"pigeonhole 3 -> 2", [](sat_t* s) { pigeonhole(s, 2); }, 1, nullptr},
        {"pigeonhole 4 -> 3", [](sat_t* s) { pigeonhole(s, 3); }, 1, nullptr},
        {"pigeonhole 5 -> 4", [](sat_t* s) { pigeonhole(s, 4); }, 1, nullptr},
        {"pigeonhole 6 -> 5", [](sat_t* s) { pigeonhole(s, 5); }, 1, nullptr},
        {"pigeonhole 3 -> 2 without rows (the documented limit)",
         [](sat_t* s) { pigeonhole(s, 2, false); }, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Solver solver;
        c.build(solver.sat);
        EXPECT_EQ(c.expected, sat_solve(solver.sat, 0, 0));
        if (c.check)
            c.check(solver.sat);
    }
}

TEST(Sat, FastStrategiesOnPigeonholes) {
    struct Case {
        int holes;
        int expected;
    };
    // Passing 1 as the second argument selects the fast strategies. Five holes are too many for
    // them, so the answer is 2 and limit_exceeded is set, while the full run in SmallProblems
    // proves the same problem unsatisfiable.
    for (Case c : {Case{3, 1}, Case{4, 1}, Case{5, 2}}) {
        Solver solver;
        pigeonhole(solver.sat, c.holes);
        EXPECT_EQ(c.expected, sat_solve(solver.sat, 1, 0)) << c.holes;
        EXPECT_EQ(c.expected == 2 ? 1 : 0, solver.sat->limit_exceeded) << c.holes;
    }
}

TEST(Sat, Implications) {
    Solver solver;
    sat_t* sat = solver.sat;
    int x = sat_new_variable(sat), y = sat_new_variable(sat);
    // The return value is 1 just when an implication is newly stored. A literal implying itself
    // and a repeated pair both return 0 and leave the entry count as it was.
    EXPECT_EQ(0, sat_add_implication(sat, x, x));
    EXPECT_EQ(0, sat_implications(sat, x)->num_entries);
    EXPECT_EQ(1, sat_add_implication(sat, x, y));
    EXPECT_EQ(0, sat_add_implication(sat, x, y));
    EXPECT_EQ(1, sat_implications(sat, x)->num_entries);
}

// Every model of a problem of at most 20 variables, by brute force.
struct Problem {
    int n_vars = 0;
    std::vector<std::vector<int>> rows;
    // Bit v of the model is the value of variable v. A literal holds when that bit differs from
    // its sign bit: in model 1, literal 0 holds (1 against 0), literal 1 does not (1 against 1),
    // and literal 3 holds (0 against 1).
    bool holds(unsigned model, int literal) const {
        return ((model >> (literal / 2)) & 1) != (unsigned)(literal & 1);
    }
    bool model(unsigned m) const {
        // A model must satisfy at least one literal in every row. With no rows every model passes.
        for (const auto& row : rows) {
            bool any = false;
            for (int l : row)
                any = any || holds(m, l);
            if (!any)
                return false;
        }
        return true;
    }
    void build(sat_t* sat) const {
        // The returned literals can be dropped because the solver is fresh: its numbering from 0
        // matches the literal numbers already used in the rows.
        variables(sat, n_vars);
        for (const auto& row : rows)
            add_row(sat, row);
    }
};

Problem random_problem(std::mt19937& random, int n_vars, int n_rows) {
    Problem p;
    p.n_vars = n_vars;
    for (int r = 0; r < n_rows; r++) {
        // The three literals are drawn independently, so a row may repeat a literal or contain
        // both signs of one variable. The solver has to cope with such rows too.
        std::vector<int> row;
        for (int k = 0; k < 3; k++)
            row.push_back((int)(random() % (2 * n_vars)));
        p.rows.push_back(row);
    }
    return p;
}

TEST(Sat, RandomRowsAgainstBruteForce) {
    // The fixed seed, with plain remainders instead of a library distribution, gives the same
    // instances on every platform.
    std::mt19937 random(2024);
    int aborted = 0, satisfiable = 0;
    for (int instance = 0; instance < 3000; instance++) {
        // Between 3 and 12 variables keeps the brute force at no more than 4096 models per
        // instance.
        int n_vars = 3 + (int)(random() % 10);
        Problem p = random_problem(random, n_vars, 2 + (int)(random() % (5 * n_vars)));
        Solver solver;
        p.build(solver.sat);
        int result = sat_solve(solver.sat, 0, 0);
        if (result == 2) {
            aborted++;
            continue;
        }
        if (result == 0) {
            satisfiable++;
            // An unassigned literal reads 2 and does not count, so each row needs a literal whose
            // value is exactly 1.
            for (const auto& row : p.rows) {
                bool any = false;
                for (int l : row)
                    any = any || sat_get_value(solver.sat, l) == 1;
                EXPECT_TRUE(any) << "instance " << instance;
            }
        } else {
            for (unsigned m = 0; m < (1u << n_vars); m++)
                ASSERT_FALSE(p.model(m)) << "instance " << instance;
        }
    }
    // Instances given up are skipped above, so this count has to be zero for the comparison to
    // cover all of them.
    EXPECT_EQ(0, aborted);
    EXPECT_GT(satisfiable, 0);
}

TEST(Sat, LearnedImplicationsHoldInEveryModel) {
    std::mt19937 random(11);
    int learned_total = 0;
    for (int instance = 0; instance < 300; instance++) {
        int n_vars = 6 + (int)(random() % 7);
        Problem p = random_problem(random, n_vars, 3 * n_vars);
        /* also some two-literal clauses, as implications */
        std::vector<std::pair<int, int>> binaries;
        for (int k = 0; k < n_vars / 2; k++)
            binaries.push_back({(int)(random() % (2 * n_vars)), (int)(random() % (2 * n_vars))});
        Solver solver;
        p.build(solver.sat);
        for (auto b : binaries) {
            add_binary(solver.sat, b.first, b.second);
            // The pair joins the problem's rows after build has run. The brute force therefore
            // knows the clause, while the solver sees it just as implications.
            p.rows.push_back({b.first, b.second});
        }
        // Calling sat_branch_n_bound directly bypasses sat_solve, so the test sets the row flags
        // and the strategy itself.
        for (sm_row_t* row = solver.sat->clauses->first_row; row; row = row->next_row)
            row->flag = row->length;
        solver.sat->strategy = &sat_strategy[4];
        int result = sat_branch_n_bound(solver.sat, 0);
        // The counter is -1 after a reset, and adding that would lower the total.
        learned_total += solver.sat->n_learned > 0 ? solver.sat->n_learned : 0;
        // All stored implications are checked, given and learned alike. In every model where the
        // source literal holds, the target must hold as well.
        for (int from = 0; from < solver.sat->n_literals; from++) {
            fast_avl_generator_t* gen = fast_avl_init_gen(sat_implications(solver.sat, from), 0);
            char* key;
            while (fast_avl_gen(gen, &key, nullptr)) {
                int to = sat_key_literal(key);
                for (unsigned m = 0; m < (1u << n_vars); m++) {
                    if (p.model(m) && p.holds(m, from)) {
                        ASSERT_TRUE(p.holds(m, to)) << instance << ": " << from << " -> " << to;
                    }
                }
            }
            fast_avl_free_gen(gen);
        }
        if (result == 1) {
            for (unsigned m = 0; m < (1u << n_vars); m++)
                ASSERT_FALSE(p.model(m)) << "instance " << instance;
        }
    }
    // Without this the loop could pass by checking nothing but the implications put in by hand.
    EXPECT_GT(learned_total, 0);
}

// Whether the text is one or more lines "N Implications".
bool only_implication_lines(const std::string& text) {
    if (text.empty())
        return false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t digits = at;
        while (digits < text.size() && isdigit((unsigned char)text[digits]))
            digits++;
        // The fixed part is 14 characters long, newline included. For "12 Implications\n" the
        // digits end at 2 and the next line starts at 16.
        if (digits == at || text.compare(digits, 14, " Implications\n") != 0)
            return false;
        at = digits + 14;
    }
    return true;
}

// Pigeonhole 6 -> 5, which the first four strategies give up, beside a
// part whose probing learns: a -> not b and the row (not a, b, c) force c
// under a, so not c -> not a is learned.
void learning_instance(sat_t* sat) {
    pigeonhole(sat, 5);
    int a = sat_new_variable(sat), b = sat_new_variable(sat), c = sat_new_variable(sat);
    sat_add_implication(sat, a, sat_neg(b));
    add_row(sat, {sat_neg(a), b, c});
}

TEST(Sat, LearningPassesReportAtVerbosityTwo) {
    auto streams = quor_test::quor_streams_of([] {
        Solver solver;
        learning_instance(solver.sat);
        EXPECT_EQ(1, sat_solve(solver.sat, 0, 2));
        // The distance from the start of the table is the strategy's index, so at least 4 shows
        // that the first four were passed over.
        EXPECT_GE(solver.sat->strategy - sat_strategy, 4);
    });
    EXPECT_TRUE(only_implication_lines(streams.first)) << streams.first;
    auto quiet = quor_test::quor_streams_of([] {
        Solver solver;
        learning_instance(solver.sat);
        EXPECT_EQ(1, sat_solve(solver.sat, 0, 1));
    });
    EXPECT_EQ("", quiet.first);
}

// Runs the body on a thread with a 1 MB stack.
void on_small_stack(void (*body)()) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 1 << 20);
    pthread_t thread;
    // The body travels through the thread's void pointer, so it must be a plain function or a
    // lambda without captures.
    ASSERT_EQ(0, pthread_create(
                     &thread, &attr,
                     [](void* arg) -> void* {
                         ((void (*)())arg)();
                         return nullptr;
                     },
                     (void*)body));
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(Sat, DeepSearchKeepsItsOwnStack) {
    on_small_stack([] {
        Solver solver;
        const int n = 100000;
        std::vector<int> x = variables(solver.sat, n + 1);
        // A recursion of one level per row would have about 10 bytes of stack for each level, 1 MB
        // over 100000 rows. The search passes here by not using the thread's stack for its depth.
        for (int i = 0; i < n; i++)
            add_row(solver.sat, {x[i], x[i + 1]});
        EXPECT_EQ(0, sat_solve(solver.sat, 0, 0));
        EXPECT_EQ(1, sat_get_value(solver.sat, x[n - 1]));
    });
}

TEST(Sat, ResetStartsAgain) {
    Solver solver;
    for (int cycle = 0; cycle < 10000; cycle++) {
        // After a reset the solver must be as good as new: n_learned is back at -1 and the first
        // variable is literal 0 again, which the clauses below rely on. The row holds both signs
        // of y, so it is satisfied whatever y becomes.
        sat_reset(solver.sat);
        EXPECT_EQ(-1, solver.sat->n_learned);
        ASSERT_EQ(0, sat_new_variable(solver.sat));
        int y = sat_new_variable(solver.sat);
        add_row(solver.sat, {0, y, sat_neg(y)});
        sat_add_implication(solver.sat, 0, y);
        add_unit(solver.sat, 0);
        ASSERT_EQ(0, sat_solve(solver.sat, cycle % 2, 0));
    }
    fast_avl_cleanup();
}

TEST(Sat, UnknownOrderingIsFatal) {
    Solver solver;
    pigeonhole(solver.sat, 2);
    static const sat_strategy_t odd = {3, 15, 0, 0, 0};
    solver.sat->strategy = &odd;
    // The search runs in a child process, so the abort ends that process while the test goes on to
    // compare its signal and error text.
    EXPECT_EXIT(sat_branch_n_bound(solver.sat, 0), testing::KilledBySignal(SIGABRT),
                quor_test::exact(
                    "Fatal error: file atpg/sat.c, line 101\nUnknown clause / variable ordering\n"));
}

} // namespace
