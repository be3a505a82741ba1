// Gimpel's reduction of an unweighted covering problem: a row {f, g} whose
// column f covers only one other row e lets f, g, that row and e leave the
// problem; the solution of the smaller problem tells which of f and g to add.
#include "mincov/mincov.h"

namespace {

// The first row d of length 2 with a column f of length 2 (the row's first
// column when both are); g is d's other column. False when there is none.
bool find_gimpel_row(sm_matrix_t* A, sm_row_t** d, sm_col_t** f, sm_col_t** g) {
    for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row) {
        if (prow->length != 2)
            continue;
        sm_col_t* first = A->cols[prow->first_col->col_num];
        sm_col_t* second = A->cols[prow->last_col->col_num];
        if (first->length == 2) {
            *d = prow, *f = first, *g = second;
            return true;
        }
        if (second->length == 2) {
            *d = prow, *f = second, *g = first;
            return true;
        }
    }
    return false;
}

} // namespace

int gimpel_reduce(sm_matrix_t* A, solution_t* select, const int* weights, int lb, int bound,
                  int depth, mincov_stats_t* stats, solution_t** best) {
    sm_row_t* d;
    sm_col_t* f;
    sm_col_t* g;
    if (!find_gimpel_row(A, &d, &f, &g))
        return 0;
    int d_num = d->row_num, f_num = f->col_num, g_num = g->col_num;
    int e_num = f->first_row->row_num == d_num ? f->last_row->row_num : f->first_row->row_num;

    /* l = e without f joins every other row of g */
    sm_row_t* l = sm_row_dup(A->rows[e_num]);
    sm_row_remove(l, f_num);
    for (sm_element_t* o = g->first_row; o; o = o->next_row) {
        if (o->row_num == d_num)
            continue;
        for (sm_element_t* c = l->first_col; c; c = c->next_col)
            sm_insert(A, o->row_num, c->col_num);
    }

    /* f, g, d and e leave the problem */
    sm_delcol(A, f_num);
    sm_delcol(A, g_num);
    sm_delrow(A, d_num);
    sm_delrow(A, e_num);
    stats->gimpel++;
    stats->gimpel_depth++;

    /* solve the smaller problem, then cover d (and e or g's rows) */
    *best = sm_mincov(A, select, weights, lb - 1, bound - 1, depth, stats);
    stats->gimpel_depth--;
    if (*best)
        solution_add(*best, weights, sm_row_intersects(l, (*best)->row) ? g_num : f_num);

    sm_row_free(l);
    return 1;
}
