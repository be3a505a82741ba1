// The clause-and-implication SAT solver of test generation.
#pragma once

#include <cstdint>

#include "array/array.h"
#include "atpg/fast_avl_internal.h"
#include "sparse/sparse.h"

// Variable v owns literal 2v (v = 1) and literal 2v + 1 (v = 0).
inline int sat_neg(int literal) { return literal ^ 1; }
inline char* sat_literal_key(int literal) { return (char*)(intptr_t)literal; }
inline int sat_key_literal(const char* key) { return (int)(intptr_t)key; }

struct sat_strategy_t {
    int ordering; // 1 first, 2 last free literal from the first row on; 4, 5 from the last row
    int backtrack_limit;
    int learn_passes;
    int learn_implications;
    int learn_failed_literals;
};

// The twelve strategies of increasing effort, tried in order.
constexpr int SAT_N_STRATEGIES = 12;
extern const sat_strategy_t sat_strategy[SAT_N_STRATEGIES];

// Results of sat_solve.
enum { SAT_SATISFIABLE = 0, SAT_UNSATISFIABLE = 1, SAT_ABORTED = 2 };

struct sat_t {
    // Row = clause, column = literal. Column flag: 1 while the literal is
    // true; column user word: the literal's implication tree. Row flag during
    // a solve: the count of literals not yet false, negated while the clause
    // is satisfied, -1 for a one-literal row turned into a unit literal.
    sm_matrix_t* clauses;
    array_t* unit_literals; // int literals that must hold
    array_t* assigned;      // literals set true, in order
    array_t* shortened;     // rows whose count was lowered, in order
    array_t* satisfied;     // rows whose count was negated, in order
    const sat_strategy_t* strategy;
    int n_clauses;  // next free row number
    int n_literals; // next free literal
    int n_backtracks;
    int n_learned; // -1 after sat_reset: learning not tried yet
    int limit_exceeded;
};

sat_t* sat_new();
void sat_reset(sat_t* sat);
void sat_delete(sat_t* sat);
// The true literal of a new variable (two new columns).
int sat_new_variable(sat_t* sat);
// Adds `to` to the implication tree of `from`: 1 when added, 0 when from
// equals to or the implication exists.
int sat_add_implication(sat_t* sat, int from, int to);
// Decides the problem: 0 satisfiable (the assignment stays in the column
// flags), 1 unsatisfiable, 2 aborted (every strategy tried ran out of
// backtracks, or the running time limit expired). `fast` tries only the
// first four strategies.
//
// The solver decides through its rows and through propagation from
// assigned literals only: a contradiction that lies among two-literal
// clauses of unassigned literals alone is not seen, and such a problem is
// reported satisfiable (pigeonhole 3 -> 2 given only as implications gives
// 0). The problems of a circuit never have that form: every gate of two or
// more inputs also writes a row, and every assigned node is justified by
// assigned fanins.
int sat_solve(sat_t* sat, int fast, int verbosity);
// 1 true, 0 false (its complement true), 2 free.
int sat_get_value(sat_t* sat, int literal);

/* internal operations, open to the tests */

// The stack heights an undo returns to.
struct sat_heights_t {
    int assigned, shortened, satisfied;
};
sat_heights_t sat_save_heights(sat_t* sat);
// Assigns the literal true and propagates; 0 on a conflict. With `probe`,
// the literal probed by learning, whose failure implications are learned.
int sat_bound(sat_t* sat, int literal, int probe);
void sat_undo_assignment(sat_t* sat, sat_heights_t heights);
// Makes the assignments made so far permanent.
void sat_clear_stacks(sat_t* sat);
// One run of the strategy in sat->strategy: 0, 1 or 2 as sat_solve.
int sat_branch_n_bound(sat_t* sat, int verbosity);
// The tree of a literal, stopping on a literal outside the created range.
fast_avl_tree_t* sat_implications(sat_t* sat, int literal);
