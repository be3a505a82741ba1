// The unate covering solver: the driver with its statistics and final
// check, and the branch-and-bound search over reduced copies of the matrix.
#include "mincov/mincov.h"
#include "util/util.h"

#include <cstdio>

namespace {

// Where the search's internal inconsistencies are reported.
constexpr const char* MINCOV_FILE = "mincov/mincov";
constexpr int VERIFY_LINE = 95;

int elapsed(const mincov_stats_t* stats) { return util_cpu_time() - stats->start_time; }

// 1 + the weight of every column of A: the set of all columns stays below.
int initial_bound(sm_matrix_t* A, const int* weights) {
    if (!weights)
        return 1 + A->ncols;
    int total = 1;
    for (sm_col_t* pcol = A->first_col; pcol; pcol = pcol->next_col)
        total += weights[pcol->col_num];
    return total;
}

// True when every row of A has an element in a column of cover.
bool covers_every_row(sm_matrix_t* A, sm_row_t* cover) {
    for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row)
        if (!sm_row_intersects(prow, cover))
            return false;
    return true;
}

void print_statistics(sm_matrix_t* A, int elements, const solution_t* best,
                      const mincov_stats_t* stats) {
    if (stats->heuristic) {
        printf("**** heuristic covering ...\n");
        printf("lower bound = %d\n", stats->lower_bound);
    }
    printf("matrix     = %d by %d with %d elements (%4.3f%%)\n", A->nrows, A->ncols, elements,
           (double)elements / ((double)A->nrows * (double)A->ncols) * 100.0);
    printf("cover size = %d elements\n", best->row->length);
    printf("cover cost = %d\n", best->cost);
    printf("time       = %s\n", util_print_time(elapsed(stats)));
    printf("components = %d\n", stats->components);
    printf("gimpel     = %d\n", stats->gimpel);
    printf("nodes      = %d\n", stats->nodes);
    printf("max_depth  = %d\n", stats->max_depth);
}

/* ---- one level of the search ---- */

// Column dominance, essential columns and row dominance until none applies.
// False when accepting an essential column made select reach bound.
bool reduce_to_fixed_point(sm_matrix_t* A, solution_t* select, const int* weights, int bound) {
    bool changed;
    do {
        int cols_deleted = sm_col_dominance(A, weights);

        /* a row of length 1 forces its column */
        sm_row_t* essential = sm_row_alloc();
        for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row)
            if (prow->length == 1)
                sm_row_insert(essential, prow->first_col->col_num);
        bool found_essential = essential->length > 0;
        for (sm_element_t* e = essential->first_col; e; e = e->next_col) {
            solution_accept(select, A, weights, e->col_num);
            if (select->cost >= bound) {
                sm_row_free(essential);
                return false;
            }
        }
        sm_row_free(essential);

        int rows_deleted = sm_row_dominance(A);
        changed = cols_deleted > 0 || found_essential || rows_deleted > 0;
    } while (changed);
    return true;
}

// Among the columns of the independent rows, the one whose rows are hardest
// to cover otherwise (greatest sum of 1 / (row length - 1), per unit of
// weight); the lowest-numbered on ties, -1 without candidates.
int choose_branching_column(sm_matrix_t* A, solution_t* independent, const int* weights) {
    sm_row_t* candidates = sm_row_alloc();
    for (sm_element_t* r = independent->row->first_col; r; r = r->next_col)
        for (sm_element_t* e = A->rows[r->col_num]->first_col; e; e = e->next_col)
            sm_row_insert(candidates, e->col_num);

    int best_col = -1;
    double best_score = -1;
    for (sm_element_t* c = candidates->first_col; c; c = c->next_col) {
        double score = 0;
        for (sm_element_t* e = A->cols[c->col_num]->first_row; e; e = e->next_row)
            score += 1.0 / (A->rows[e->row_num]->length - 1);
        if (weights)
            score /= weights[c->col_num];
        if (score > best_score) {
            best_score = score;
            best_col = c->col_num;
        }
    }
    sm_row_free(candidates);
    return best_col;
}

// Solves the two blocks one after the other: the smaller one (by columns)
// alone, then the other with its solution added to select.
solution_t* solve_blocks(sm_matrix_t* L, sm_matrix_t* R, solution_t* select, const int* weights,
                         int lower, int bound, int depth, mincov_stats_t* stats, bool trace) {
    if (L->ncols > R->ncols) {
        sm_matrix_t* swap = L;
        L = R;
        R = swap;
    }
    if (trace)
        printf("comp %d %d\n", L->nrows, R->nrows);
    stats->components++;

    /* the smaller block alone */
    stats->in_component++;
    solution_t* empty = solution_alloc();
    solution_t* left = sm_mincov(L, empty, weights, 0, bound - select->cost, depth + 1, stats);
    stats->in_component--;
    solution_free(empty);
    sm_free_space(L);
    if (!left) {
        sm_free_space(R);
        return nullptr;
    }

    /* the other block on top of it */
    for (sm_element_t* e = left->row->first_col; e; e = e->next_col)
        solution_add(select, weights, e->col_num);
    solution_free(left);
    solution_t* best = sm_mincov(R, select, weights, lower, bound, depth + 1, stats);
    sm_free_space(R);
    return best;
}

// The level's search on copies of A and select with `pick` accepted
// (include) or rejected (exclude).
solution_t* solve_branch(sm_matrix_t* A, solution_t* select, const int* weights, int pick,
                         bool include, int lower, int bound, int depth, mincov_stats_t* stats) {
    sm_matrix_t* A_branch = sm_dup(A);
    solution_t* select_branch = solution_dup(select);
    if (include)
        solution_accept(select_branch, A_branch, weights, pick);
    else
        solution_reject(select_branch, A_branch, weights, pick);
    solution_t* best = sm_mincov(A_branch, select_branch, weights, lower, bound, depth + 1, stats);
    sm_free_space(A_branch);
    solution_free(select_branch);
    return best;
}

} // namespace

sm_row_t* sm_minimum_cover(sm_matrix_t* A, const int* weights, int heuristic, int debug) {
    if (A->nrows == 0)
        return sm_row_alloc();

    /* statistics */
    mincov_stats_t stats;
    stats.debug = debug > 0;
    stats.print_depth = debug;
    stats.max_depth = -1;
    stats.nodes = 0;
    stats.in_component = 0;
    stats.components = 0;
    stats.gimpel = 0;
    stats.gimpel_depth = 0;
    stats.start_time = util_cpu_time();
    stats.heuristic = heuristic != 0;
    stats.lower_bound = -1;
    int elements = sm_num_elements(A);

    /* search on a copy, below the cost of taking every column */
    sm_matrix_t* work = sm_dup(A);
    solution_t* select = solution_alloc();
    solution_t* best = sm_mincov(work, select, weights, 0, initial_bound(A, weights), 0, &stats);
    sm_free_space(work);
    solution_free(select);
    if (!best) // only with weights outside the model (negative ones)
        best = solution_alloc();

    if (debug > 0)
        print_statistics(A, elements, best, &stats);

    /* the result must cover the caller's matrix */
    sm_row_t* cover = sm_row_dup(best->row);
    if (!covers_every_row(A, cover))
        fail(MINCOV_FILE, VERIFY_LINE, "mincov: internal error -- cover verification failed\n");
    solution_free(best);
    return cover;
}

solution_t* sm_mincov(sm_matrix_t* A, solution_t* select, const int* weights, int lb, int bound,
                      int depth, mincov_stats_t* stats) {
    stats->nodes++;
    if (depth > stats->max_depth)
        stats->max_depth = depth;
    bool trace = stats->debug && depth <= stats->print_depth;

    /* reduce; stop when the forced columns already cost too much */
    if (!reduce_to_fixed_point(A, select, weights, bound) || select->cost >= bound)
        return nullptr;

    /* Gimpel's reduction (unweighted problems only) */
    if (!weights) {
        solution_t* best;
        if (gimpel_reduce(A, select, weights, lb, bound, depth, stats, &best))
            return best;
    }

    /* lower bound and branching column from an independent set of rows */
    solution_t* independent = sm_maximal_independent_set(A, weights);
    int lower = lb > select->cost + independent->cost ? lb : select->cost + independent->cost;
    int pick = choose_branching_column(A, independent, weights);
    solution_free(independent);
    if (depth == 0)
        stats->lower_bound = lower + stats->gimpel_depth;

    if (trace) {
        printf("ABSMIN[%2d]%s", depth, stats->in_component ? "*" : " ");
        printf(" %3dx%3d sel=%3d bnd=%3d lb=%3d %12s ", A->nrows, A->ncols,
               select->cost + stats->gimpel_depth, bound + stats->gimpel_depth,
               lower + stats->gimpel_depth, util_print_time(elapsed(stats)));
    }

    /* bounded */
    if (lower >= bound) {
        if (trace)
            printf("bounded\n");
        return nullptr;
    }

    /* everything covered */
    if (A->nrows == 0) {
        solution_t* best = solution_dup(select);
        if (trace)
            printf("BEST\n");
        if (stats->debug && stats->in_component == 0)
            printf("new 'best' solution %d at level %d (time is %s)\n",
                   best->cost + stats->gimpel_depth, depth, util_print_time(elapsed(stats)));
        return best;
    }

    /* independent blocks are solved one after the other */
    sm_matrix_t* L;
    sm_matrix_t* R;
    if (sm_block_partition(A, &L, &R))
        return solve_blocks(L, R, select, weights, lower, bound, depth, stats, trace);

    /* branch on the chosen column: include it, then exclude it */
    if (trace)
        printf("pick=%d\n", pick);
    solution_t* best1 = solve_branch(A, select, weights, pick, true, lower, bound, depth, stats);
    if (best1) {
        if (stats->heuristic || best1->cost == lower)
            return best1;
        if (best1->cost < bound)
            bound = best1->cost;
    } else if (stats->heuristic) {
        return nullptr;
    }
    solution_t* best2 = solve_branch(A, select, weights, pick, false, lower, bound, depth, stats);
    return solution_choose_best(best1, best2);
}
