// The hazard-removal linear program: constraint syntax, duplicates, the
// built-in simplex and the branch and bound over groups of alternatives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../environment_once.h"
#include "array/array.h"
#include "astg/astg.h"
#include "astg/astg_internal.h"
#include "astg_test_support.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The tests here call the solver in this process instead of a child, so the environment is set up
// during static initialization, before a test body can use it.
const bool started = quor_test::start_environment_once();

// Parallel lists: coefs[i] multiplies the variable with index vars[i]. Both must have the same
// length, because only the size of vars is passed on as the term count.
struct term_list {
    std::vector<int> vars, coefs;
};

// A program over named variables, constraints added in order.
struct program {
    array_t* constraints = array_make(lp_constraint_t*, 0);
    array_t* objective = array_make(int, 0);
    array_t* names = array_make(char*, 0);
    // Owns the characters that the pointers in names refer to, so it must stay unchanged for as
    // long as names is in use.
    std::vector<std::string> name_texts;

    program(std::vector<std::string> variables, std::vector<int> minimised)
        : name_texts(std::move(variables)) {
        // The pointers are taken from the member, after the move. A short string keeps its
        // characters inside the object, so pointers into the constructor's parameter would not
        // survive.
        for (std::string& name : name_texts)
            array_store_last(char*, names, &name[0]);
        // The objective holds variable indices and the program minimises their sum; a variable
        // left out can still appear in constraints.
        for (int k : minimised)
            array_store_last(int, objective, k);
    }
    ~program() {
        // The constraints go first, while the array that lists them still exists. The names are
        // not freed one by one, since name_texts owns their characters.
        for (int i = 0; i < array_length(constraints); i++)
            lp_free_constr(array_item(lp_constraint_t*, constraints, i));
        array_free(constraints);
        array_free(objective);
        array_free(names);
    }
    // The type is 0 for "=", 1 for ">=" and 2 for "<=". Level -1 marks an ordinary constraint;
    // rows sharing a level from 0 up form one group of alternatives.
    void add(const term_list& terms, int type, double rhs, int level = -1) {
        add_constr(constraints, lp_new_constr((int)terms.vars.size(), terms.vars.data(),
                                              terms.coefs.data(), rhs, type, level));
    }
    double solve(std::vector<double>& values, int* evaluations) {
        // One slot for each objective entry, not for each variable. The filler -7.0 makes a slot
        // the solver left unwritten stand out from a real result.
        values.assign(array_length(objective), -7.0);
        return solve_lp(constraints, objective, names, values.data(), evaluations, 0);
    }
};

TEST(LinearProgram, ConstraintSyntax) {
    struct syntax_case {
        term_list terms;
        int type;
        double rhs;
        const char* text;
    };
    // Terms keep the order they were given in and a zero coefficient is still printed. A plus sign
    // appears only before a later non-negative term, as in "2 x1 + 0 x2".
    const syntax_case cases[] = {
        {{{7, 3, 0}, {1, -1, -1}}, 1, 2.5, "1 x7 -1 x3 -1 x0 >=2.500000\n"},
        {{{1, 2}, {2, 0}}, 2, 0, "2 x1 + 0 x2 <=0.000000\n"},
        {{{4}, {-3}}, 0, -1, "-3 x4 =-1.000000\n"},
    };
    for (const syntax_case& c : cases) {
        lp_constraint_t* constraint = lp_new_constr((int)c.terms.vars.size(), c.terms.vars.data(),
                                                    c.terms.coefs.data(), c.rhs, c.type, -1);
        EXPECT_EQ(lp_constraint_text(constraint), c.text);
        lp_free_constr(constraint);
    }
}

TEST(LinearProgram, OnlyExactDuplicatesAreDropped) {
    program p({"a", "b"}, {0});
    p.add({{0, 1}, {1, -1}}, 1, 2.0);
    p.add({{0, 1}, {1, -1}}, 1, 2.0); // the same: dropped
    p.add({{1, 0}, {-1, 1}}, 1, 2.0); // terms in another order: kept
    p.add({{0, 1}, {1, -1}}, 1, 3.0); // another right side: kept
    p.add({{0, 1}, {1, -1}}, 0, 2.0); // another type: kept
    EXPECT_EQ(array_length(p.constraints), 4);
}

TEST(LinearProgram, SimplexRoute) {
    struct simplex_case {
        const char* what;
        // Each row is its terms, then the pair of type and right side.
        std::vector<std::pair<term_list, std::pair<int, double>>> rows;
        double cost;
        const char* err;
    };
    // Both failures return -2, so only the message on quorerr tells them apart: the infeasible
    // rows x0 >= 2 and x0 <= 1 print nothing, while the negative right side -1 is reported as a
    // bad tableau.
    const simplex_case cases[] = {
        {"optimum",
         {{{{0, 2}, {1, -1}}, {1, 1.0}}, {{{2}, {1}}, {1, 5.0}}, {{{2, 1}, {1, -1}}, {2, 3.0}}},
         8.0,
         ""},
        {"infeasible", {{{{0}, {1}}, {1, 2.0}}, {{{0}, {1}}, {2, 1.0}}}, -2.0, ""},
        {"bad tableau", {{{{0}, {1}}, {1, -1.0}}}, -2.0, "Bad input tableau in SIMPLX\n\n"},
    };
    for (const simplex_case& c : cases) {
        program p({"X_a", "X_b", "D_t_1"}, {0, 1});
        for (const auto& row : c.rows)
            p.add(row.first, row.second.first, row.second.second);
        std::vector<double> values;
        int evaluations = 0;
        double cost = 0;
        std::string err = astg_test::quorerr_of([&] { cost = p.solve(values, &evaluations); });
        EXPECT_DOUBLE_EQ(cost, c.cost) << c.what;
        EXPECT_EQ(err, c.err) << c.what;
        // A failed solve counts as an evaluation too.
        EXPECT_EQ(evaluations, 1) << c.what;
        if (c.cost >= 0) { // x0 - x2 >= 1, x2 >= 5, x2 - x1 <= 3: x0 = 6, x1 = 2
            EXPECT_NEAR(values[0], 6.0, 1e-9);
            EXPECT_NEAR(values[1], 2.0, 1e-9);
        }
    }
}

// D = max(X_a + 1, 3) must reach 5, and X_a >= D - 2: the bound with both
// alternatives at ">=" costs 3, choosing D = X_a + 1 costs 4, D = 3 fails.
void add_max_program(program& p) {
    // Here x2 is D and x0 is X_a. With x2 = 5 the second row gives x0 >= 3, the bound's cost;
    // turning the third row into an equality gives x0 = 5 - 1 = 4. The order of the rows matters
    // to BranchAndBound, which expects the "<=" row at index 1.
    p.add({{2}, {1}}, 1, 5.0);
    p.add({{2, 0}, {1, -1}}, 2, 2.0);
    p.add({{2, 0}, {1, -1}}, 1, 1.0, 0);
    p.add({{2}, {1}}, 1, 3.0, 0);
}

TEST(LinearProgram, BranchAndBound) {
    struct search_case {
        int bounding;
        double best_before;
        double best_after;
        int evaluations, boundings;
    };
    // Without bounding, each of the two alternatives is solved once; bounding adds one solve in
    // front, hence 3. A best of -1 stands for no solution yet and gives way to 4, whereas a best
    // of 0 stays because 4 is no improvement. With 2.5 the bound of 3 ends the search after a
    // single solve.
    const search_case cases[] = {
        {0, -1.0, 4.0, 2, 0},
        {1, -1.0, 4.0, 3, 0},
        {1, 2.5, 2.5, 1, 1}, // bound 3 above the old best
        {1, 0.0, 0.0, 3, 0}, // a best of exactly 0 never bounds for cost
    };
    for (const search_case& c : cases) {
        program p({"X_a", "X_b", "D_t_1"}, {0, 1});
        add_max_program(p);
        std::vector<double> values(2), best_values(2, -5.0);
        int evaluations = 0, boundings = 0;
        double best = c.best_before;
        write_lp_recur(p.constraints, p.objective, p.names, values.data(), best_values.data(), 0,
                       c.bounding, 0, &boundings, &evaluations, &best);
        EXPECT_DOUBLE_EQ(best, c.best_after) << c.bounding << " " << c.best_before;
        EXPECT_EQ(evaluations, c.evaluations) << c.bounding << " " << c.best_before;
        EXPECT_EQ(boundings, c.boundings) << c.bounding << " " << c.best_before;
        // Only a search that improved on the old best has a solution to check here.
        if (c.best_after == 4.0) {
            EXPECT_NEAR(best_values[0], 4.0, 1e-9);
            EXPECT_NEAR(best_values[1], 0.0, 1e-9);
        }
        // An alternative is held at equality while it is being tried, so a type left changed would
        // alter later solves over the same constraints.
        for (int i = 0; i < array_length(p.constraints); i++) // types restored
            EXPECT_EQ(array_item(lp_constraint_t*, p.constraints, i)->type, i == 1 ? 2 : 1);
    }
}

TEST(LinearProgram, BoundingReportsAndSingleGroups) {
    // infeasible with the whole group at ">=": bounded at once
    program p({"X_a", "X_b", "D_t_1"}, {0, 1});
    add_max_program(p);
    // x2 <= 4 contradicts x2 >= 5, so even the relaxed program has no solution and neither
    // alternative is tried.
    p.add({{2}, {1}}, 2, 4.0, -1);
    int evaluations = 0, boundings = 0;
    double best = -1.0;
    std::vector<double> values(2), best_values(2);
    astg_debug_flag = 2;
    std::string out = astg_test::stdout_of([&] {
        write_lp_recur(p.constraints, p.objective, p.names, values.data(), best_values.data(), 0, 1,
                       0, &boundings, &evaluations, &best);
    });
    // The flag is global and the tests share one process, so it goes back to 0 before anything
    // else runs.
    astg_debug_flag = 0;
    EXPECT_NE(out.find("we must resolve 2 constraints at level 0\ntrying to bound...\n"),
              std::string::npos);
    EXPECT_NE(out.find("bounding -2.000000 due to infeasibility\n"), std::string::npos);
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(boundings, 1);

    // a group of one is made an equality without a bound
    program single({"X_a", "D_t_1"}, {0});
    // With x1 >= 5 and x1 - x0 = 1 the cheapest x0 is 4. Left at ">=", the second row would allow
    // x0 = 0, so the cost of 4 shows that the equality was applied, and the single evaluation that
    // no bound was solved first although bounding is on.
    single.add({{1}, {1}}, 1, 5.0);
    single.add({{1, 0}, {1, -1}}, 1, 1.0, 0);
    evaluations = boundings = 0;
    best = -1.0;
    write_lp_recur(single.constraints, single.objective, single.names, values.data(),
                   best_values.data(), 0, 1, 0, &boundings, &evaluations, &best);
    EXPECT_EQ(evaluations, 1);
    EXPECT_DOUBLE_EQ(best, 4.0);
}

TEST(LinearProgram, EnvironmentDelayByDirection) {
    astg_graph_t* graph = astg_test::graph_from_text(".model t\n.inputs a\n.outputs c\n.graph\n"
                                                     "a+ c+\nc+ a~\na~ c-\nc- a+\n"
                                                     ".marking {<c-,a+>}\n.end\n");
    ASSERT_NE(graph, nullptr);
    st_table_t* table = bwd_delay_table_new();
    bwd_min_delay_t* record = bwd_delay_table_add(table, "c", "a");
    // The first sign is the direction of the c transition, the second that of the a transition: c-
    // with a+ reads "-+", which is 2.
    const double values[4] = {4, 3, 2, 5}; // ++ +- -+ --
    for (int i = 0; i < 4; i++)
        record->delay[i] = values[i];
    astg_vertex_t* c_up = astg_test::trans(graph, "c+");
    astg_vertex_t* c_down = astg_test::trans(graph, "c-");
    astg_vertex_t* a_up = astg_test::trans(graph, "a+");
    astg_vertex_t* a_toggle = astg_test::trans(graph, "a~");
    struct pair_case {
        astg_vertex_t *x, *y;
        double delay;
    };
    // For the toggle the minimum runs over all four entries: c+ alone would offer 4 and 3, yet 2
    // is expected. The last pair shows that order counts, as the record for c and a does not serve
    // a and c.
    const pair_case cases[] = {
        {c_up, a_up, 4},
        {c_down, a_up, 2},
        {c_up, a_toggle, 2}, // a toggle: the smallest value, never a fatal error
        {a_up, c_up, 0.75},  // no record: the default
    };
    for (const pair_case& c : cases)
        EXPECT_DOUBLE_EQ(min_del(c.x, c.y, table, 0.75), c.delay)
            << astg_v_name(c.x) << " " << astg_v_name(c.y);
    bwd_delay_table_free(table);
    astg_delete(graph);
}

} // namespace
