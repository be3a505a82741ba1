// Dominance reductions of a covering matrix: a row that contains another row
// and a column whose rows another (no heavier) column also covers are
// deleted.
#include "mincov/mincov.h"

namespace {

// The shortest column among the columns of prow (the first on ties).
sm_col_t* shortest_col_of(sm_matrix_t* A, sm_row_t* prow) {
    sm_col_t* least = A->cols[prow->first_col->col_num];
    for (sm_element_t* e = prow->first_col->next_col; e; e = e->next_col) {
        sm_col_t* pcol = A->cols[e->col_num];
        if (pcol->length < least->length)
            least = pcol;
    }
    return least;
}

// The shortest row among the rows of pcol (the first on ties).
sm_row_t* shortest_row_of(sm_matrix_t* A, sm_col_t* pcol) {
    sm_row_t* least = A->rows[pcol->first_row->row_num];
    for (sm_element_t* e = pcol->first_row->next_row; e; e = e->next_row) {
        sm_row_t* prow = A->rows[e->row_num];
        if (prow->length < least->length)
            least = prow;
    }
    return least;
}

} // namespace

int sm_row_dominance(sm_matrix_t* A) {
    int rows_before = A->nrows;

    for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row) {
        /* every row containing prow meets prow's shortest column */
        sm_col_t* least = shortest_col_of(A, prow);
        for (sm_element_t* e = least->first_row; e;) {
            sm_element_t* next = e->next_row;
            sm_row_t* q = A->rows[e->row_num];
            bool after_p = q->length > prow->length ||
                           (q->length == prow->length && q->row_num > prow->row_num);
            if (after_p && sm_row_contains(prow, q))
                sm_delrow(A, q->row_num);
            e = next;
        }
    }
    return rows_before - A->nrows;
}

int sm_col_dominance(sm_matrix_t* A, const int* weights) {
    int cols_before = A->ncols;

    for (sm_col_t* pcol = A->first_col; pcol;) {
        sm_col_t* next_col = pcol->next_col;

        /* every column covering pcol's rows meets pcol's shortest row */
        sm_row_t* least = shortest_row_of(A, pcol);
        for (sm_element_t* e = least->first_col; e; e = e->next_col) {
            sm_col_t* q = A->cols[e->col_num];
            if (weights && weights[q->col_num] > weights[pcol->col_num])
                continue;
            bool after_p = q->length > pcol->length ||
                           (q->length == pcol->length && q->col_num > pcol->col_num);
            if (after_p && sm_col_contains(pcol, q)) {
                sm_delcol(A, pcol->col_num);
                break;
            }
        }
        pcol = next_col;
    }
    return cols_before - A->ncols;
}
