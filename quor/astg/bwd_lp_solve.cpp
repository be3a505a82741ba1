// The hazard-removal linear program: its constraints, the built-in simplex
// solution of one choice of equalities, and the branch and bound over the
// groups of alternative constraints.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "array/array.h"
#include "astg/astg.h"
#include "astg/astg_internal.h"
#include "error/error.h"
#include "quor.h"
#include "retime/retime.h"
#include "util/util.h"

namespace {

const char* const lp_unit = "astg/bwd_lp";

lp_constraint_t* constraint_at(array_t* constraints, int i) {
    return array_item(lp_constraint_t*, constraints, i);
}

// The level is left out of the comparison, and terms are compared position by position, so the
// same terms in another order count as different.
bool same_constraint(const lp_constraint_t* a, const lp_constraint_t* b) {
    if (a->n_terms != b->n_terms || a->type != b->type || a->rhs != b->rhs)
        return false;
    for (int i = 0; i < a->n_terms; i++)
        if (a->vars[i] != b->vars[i] || a->coefs[i] != b->coefs[i])
            return false;
    return true;
}

// The variable names, the objective and the constraints, as the program is read.
void print_program(array_t* constraints, array_t* objective, array_t* names) {
    fprintf(quorout, "variable names\n");
    for (int i = 0; i < array_length(names); i++)
        fprintf(quorout, "%s x%d\n", array_item(char*, names, i), i);
    fprintf(quorout, "linear program:\nMIN\n");
    for (int i = 0; i < array_length(objective); i++)
        fprintf(quorout, " x%d\n", array_item(int, objective, i));
    fprintf(quorout, "ST\n");
    for (int i = 0; i < array_length(constraints); i++)
        print_constr(quorout, constraint_at(constraints, i));
    fprintf(quorout, "solving...\n");
}

// The minimum by the built-in simplex, values in `values`; -2.0 without one.
double solve_by_simplex(array_t* constraints, array_t* objective, array_t* names, double* values) {
    /* constraints counted by type */
    int counts[3] = {0, 0, 0}; // "=", ">=", "<="
    for (int i = 0; i < array_length(constraints); i++) {
        int type = constraint_at(constraints, i)->type;
        if (type < 0 || type > 2)
            fail(lp_unit, 920, "illegal linear constraint type");
        counts[type]++;
    }
    int m1 = counts[2], m2 = counts[1], m3 = counts[0];
    int m = m1 + m2 + m3, n = array_length(names);

    /* the tableau: the objective, then "<=", ">=" and "=" rows */
    std::vector<std::vector<double>> table(m + 3, std::vector<double>(n + 2, 0.0));
    // Maps a variable to its place in the objective; -1 marks variables outside it, whose values
    // are not reported.
    std::vector<int> position(n, -1);
    for (int i = 0; i < array_length(objective); i++) {
        int k = array_item(int, objective, i);
        // The minimum of the sum is posed as the maximum of its negative. Column 1 holds the
        // constant, so variable k sits in column k + 2.
        table[1][k + 2] = -1.0;
        values[i] = 0.0;
        position[k] = i;
    }
    // First row of each type, indexed by type. With no "<=", three ">=" and two "=" constraints,
    // the ">=" rows are 2 to 4 and the "=" rows 5 and 6.
    int next_row[3] = {m1 + m2 + 2, m1 + 2, 2};
    for (int i = 0; i < array_length(constraints); i++) {
        lp_constraint_t* c = constraint_at(constraints, i);
        std::vector<double>& row = table[next_row[c->type]++];
        // Coefficients are stored negated beside the right side: x5 - x4 - x1 >= 2.5 puts 2.5 in
        // column 1, -1 in column 7 and 1 in columns 6 and 3. Terms are assigned, not summed, so a
        // constraint must name a variable once.
        row[1] = c->rhs;
        for (int t = 0; t < c->n_terms; t++)
            row[c->vars[t] + 2] = -c->coefs[t];
    }
    if (astg_debug_flag > 1)
        print_program(constraints, objective, names);

    /* the solution */
    std::vector<double*> rows;
    for (auto& row : table)
        rows.push_back(row.data());
    std::vector<int> nonbasic(n + 1), basic(m + 1);
    int status = 0;
    if (re_simplx(rows.data(), m, n, m1, m2, m3, &status, nonbasic.data(), basic.data())) {
        fprintf(quorerr, "%s\n", error_string());
        error_init();
        return -2.0;
    }
    if (status == -1) {
        if (astg_debug_flag > 1)
            fprintf(quorout, "infeasible\n");
        return -2.0;
    }
    if (status == 1) {
        fprintf(quorerr, "unbounded solution ???\n");
        return -2.0;
    }

    /* the objective variables' values and their sum */
    double total = 0.0;
    // basic[i] names the variable solved by row i + 1, counted from 1; numbers above n are not
    // variables of the program. With n = 6, basic[2] = 3 means x2 has the value in rows[3][1].
    // Objective variables that do not appear here keep the 0 set earlier.
    for (int i = 1; i <= m; i++) {
        int k = basic[i];
        if (k > n || position[k - 1] < 0)
            continue;
        double value = rows[i + 1][1];
        values[position[k - 1]] = value;
        total += value;
        if (astg_debug_flag > 1)
            fprintf(quorout, "x%d by %f\n", k - 1, value);
    }
    return total;
}

} // namespace

// Takes ownership of the constraint. A duplicate is freed, so the caller must not use the pointer
// afterwards. Dropping duplicates also keeps a group from offering the same equality twice.
void add_constr(array_t* constraints, lp_constraint_t* constraint) {
    for (int i = 0; i < array_length(constraints); i++)
        if (same_constraint(constraint_at(constraints, i), constraint)) {
            lp_free_constr(constraint);
            return;
        }
    array_store_last(lp_constraint_t*, constraints, constraint);
    if (astg_debug_flag > 2)
        print_constr(quorout, constraint);
}

lp_constraint_t* lp_new_constr(int n_terms, const int* vars, const int* coefs, double rhs, int type,
                               int level) {
    lp_constraint_t* c = ALLOC(lp_constraint_t, 1);
    // The terms are copied, so the caller's arrays may go away. At least one element is allocated
    // even for a constraint without terms.
    c->vars = ALLOC(int, n_terms > 0 ? n_terms : 1);
    c->coefs = ALLOC(int, n_terms > 0 ? n_terms : 1);
    for (int i = 0; i < n_terms; i++) {
        c->vars[i] = vars[i];
        c->coefs[i] = coefs[i];
    }
    c->rhs = rhs;
    c->n_terms = n_terms;
    c->type = type;
    c->level = level;
    return c;
}

void lp_free_constr(lp_constraint_t* constraint) {
    FREE(constraint->vars);
    FREE(constraint->coefs);
    FREE(constraint);
}

void print_constr(FILE* file, const lp_constraint_t* constraint) {
    // Negative coefficients bring their own sign, so a plus is printed just before the others
    // after the first term, as in "1 x5 -1 x4 -1 x1 >=2.500000".
    for (int i = 0; i < constraint->n_terms; i++) {
        if (i > 0 && constraint->coefs[i] >= 0)
            fprintf(file, "+ ");
        fprintf(file, "%d x%d ", constraint->coefs[i], constraint->vars[i]);
    }
    switch (constraint->type) {
    case 1:
        fprintf(file, ">=");
        break;
    case 2:
        fprintf(file, "<=");
        break;
    case 0:
        fprintf(file, "=");
        break;
    default:
        fail(lp_unit, 610, "illegal LP constraint type");
    }
    fprintf(file, "%f\n", constraint->rhs);
}

std::string lp_constraint_text(const lp_constraint_t* constraint) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    print_constr(file, constraint);
    // The stream must be closed before buffer and size are read; the buffer is then ours to free
    // once copied.
    fclose(file);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

double solve_lp(array_t* constraints, array_t* objective, array_t* names, double* values,
                int* evaluations, int lindo) {
    ++*evaluations;
    if (lindo)
        return solve_by_lindo(constraints, objective, names);
    return solve_by_simplex(constraints, objective, names, values);
}

// Depth-first search over the groups from start on; those before it already have their equality.
// Groups of two and three members lead to up to six leaves, each solved as a complete program.
void write_lp_recur(array_t* constraints, array_t* objective, array_t* names, double* values,
                    double* best_values, int start, int bounding, int lindo, int* boundings,
                    int* evaluations, double* best_cost) {
    /* the next group of alternatives */
    int n = array_length(constraints);
    int a = start;
    while (a < n && constraint_at(constraints, a)->level < 0)
        a++;

    /* a leaf: every group resolved */
    if (a == n) {
        double cost = solve_lp(constraints, objective, names, values, evaluations, lindo);
        // While the best cost is negative, any result is taken, even the -2.0 of a failed
        // solution, and a later feasible one replaces it. Once a feasible cost is known, the test
        // against -1 keeps failures out.
        if (*best_cost < 0 || (cost > -1 && cost < *best_cost)) {
            for (int i = 0; i < array_length(objective); i++)
                best_values[i] = values[i];
            *best_cost = cost;
            if (astg_debug_flag > 0)
                fprintf(quorout, "new BEST cost %f\n", cost);
        }
        return;
    }
    int level = constraint_at(constraints, a)->level;
    int k = 1;
    while (a + k < n && constraint_at(constraints, a + k)->level == level)
        k++;

    /* a group of several: bounded by the program with all of them at ">=" */
    if (k > 1) {
        if (astg_debug_flag > 1)
            fprintf(quorout, "we must resolve %d constraints at level %d\n", k, level);
        if (bounding) {
            if (astg_debug_flag > 1)
                fprintf(quorout, "trying to bound...\n");
            // Turning ">=" into "=" can only remove solutions, so this cost is a lower bound for
            // every choice below. If the program is infeasible here, no choice below can be
            // feasible; with a best cost of 4, a bound of 5 also ends the branch.
            double cost = solve_lp(constraints, objective, names, values, evaluations, lindo);
            if (cost < 0) {
                ++*boundings;
                if (astg_debug_flag > 1)
                    fprintf(quorout, "bounding %f due to infeasibility\n", cost);
                return;
            }
            if (*best_cost > 0 && cost > *best_cost) {
                ++*boundings;
                if (astg_debug_flag > 1)
                    fprintf(quorout, "bounding %f due to old best cost %f\n", cost, *best_cost);
                return;
            }
        }
    }

    /* each member in turn made the equality */
    for (int j = 0; j < k; j++) {
        lp_constraint_t* c = constraint_at(constraints, a + j);
        // The constraint is changed in place, and the deeper calls see the equality through the
        // shared array. A single-member group comes straight here without a bounding run.
        c->type = 0;
        if (astg_debug_flag > 1) {
            fprintf(quorout, "  setting equality for %d\n    ", j);
            print_constr(quorout, c);
        }
        write_lp_recur(constraints, objective, names, values, best_values, a + k, bounding, lindo,
                       boundings, evaluations, best_cost);
        // Back to ">=" before the next member is tried, so that one equality per group is in force
        // at a time and the caller finds the array as it was. This assumes that group members
        // start out as ">=".
        c->type = 1;
    }
}
