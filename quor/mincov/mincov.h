// Public interface of the covering solvers: the unate minimum-cover search
// (branch and bound with reductions) and the row-by-row binate/unate search.
#pragma once

#include "espresso/espresso.h"
#include "sparse/sparse.h"

/* ------------------------------------------------------------------------ */
/* Unate covering: sm_minimum_cover                                          */
/* ------------------------------------------------------------------------ */

// A set of chosen columns (caller's numbers, increasing) and their cost.
struct solution_t {
    sm_row_t* row;
    int cost;
};

// Statistics and trace settings shared by every level of one search.
struct mincov_stats_t {
    int debug;        // 1 when the caller's debug level is above 0
    int print_depth;  // levels up to this depth print a trace line
    int max_depth;    // deepest level reached, -1 before the first
    int nodes;        // levels entered
    int in_component; // block sub-solves in progress on the current path
    int components;   // block splits
    int gimpel;       // Gimpel reductions applied
    int gimpel_depth; // Gimpel reductions in progress on the current path
    int start_time;   // processor time at the start, in milliseconds
    int heuristic;    // 1 in the heuristic mode
    int lower_bound;  // bound computed at depth 0, -1 until then
};

// A minimum-weight set of columns meeting every row of A (A unchanged);
// weights indexed by column number, or null for weight 1. Heuristic nonzero
// takes only the first branch at every level; debug above 0 prints the
// statistics and traces the search down to that depth (standard output).
sm_row_t* sm_minimum_cover(sm_matrix_t* A, const int* weights, int heuristic, int debug);

// One level of the search: A and select are changed in place. Returns a new
// solution of cost below bound, or null.
solution_t* sm_mincov(sm_matrix_t* A, solution_t* select, const int* weights, int lb, int bound,
                      int depth, mincov_stats_t* stats);

// Reductions: delete dominated rows / columns, return how many went.
int sm_row_dominance(sm_matrix_t* A);
int sm_col_dominance(sm_matrix_t* A, const int* weights);

// Row numbers of pairwise independent rows of A in `row`, with the lower
// bound they prove in `cost`.
solution_t* sm_maximal_independent_set(sm_matrix_t* A, const int* weights);

// Gimpel's reduction of an unweighted problem: 1 after reducing and solving
// (the result, possibly null, in *best), 0 when no row qualifies.
int gimpel_reduce(sm_matrix_t* A, solution_t* select, const int* weights, int lb, int bound,
                  int depth, mincov_stats_t* stats, solution_t** best);

// 1 with two new matrices when A falls into independent blocks (*L holds the
// block of the first row), 0 otherwise.
int sm_block_partition(sm_matrix_t* A, sm_matrix_t** L, sm_matrix_t** R);

solution_t* solution_alloc();
void solution_free(solution_t* sol);
solution_t* solution_dup(solution_t* sol);
void solution_add(solution_t* sol, const int* weights, int col);
void solution_accept(solution_t* sol, sm_matrix_t* A, const int* weights, int col);
void solution_reject(solution_t* sol, sm_matrix_t* A, const int* weights, int col);
solution_t* solution_choose_best(solution_t* best1, solution_t* best2);

/* ------------------------------------------------------------------------ */
/* Row-by-row covering: binate and unate variants                            */
/* ------------------------------------------------------------------------ */

// Chosen columns as a bit set over the column numbers, and their cost.
struct bin_solution_t {
    set_t set;
    int cost;
};

// Receives every complete solution (freed after the call); nonzero stops.
typedef int (*sm_record_fun_t)(sm_row_t* solution);

// Columns 2k and 2k+1 are the two literals of variable k; a solution holds
// no such pair. Returns a new row of the chosen columns (null with a record
// function); an unsatisfiable matrix ends the process with status 255.
sm_row_t* sm_mat_bin_minimum_cover(sm_matrix_t* M, const int* weights, int heuristic, int debug,
                                   int ubound, int option, sm_record_fun_t record_fun);
// The same search without the complement rule.
sm_row_t* sm_mat_minimum_cover(sm_matrix_t* M, const int* weights, int heuristic, int debug,
                               int ubound, int option, sm_record_fun_t record_fun);
// The recursive step on the solver's own state, from row i.
void sm_bin_mincov(int i);

// Search steps since the process started; callers may reset it.
extern int call_count;

bin_solution_t* bin_solution_alloc(int n);
void bin_solution_free(bin_solution_t* sol);
bin_solution_t* bin_solution_dup(bin_solution_t* sol, int n);
void bin_solution_add(bin_solution_t* sol, const int* weights, int col);
void bin_solution_del(bin_solution_t* sol, const int* weights, int col);

// Debugging aids of the row-by-row search (on quorout).
void rp(sm_row_t* row);
void sp(set_t set);
void print_lev(int level, const char* format, int a, int b, int c);
void ps(set_t set);
void pm(sm_matrix_t* M);
void wm(sm_matrix_t* M);
