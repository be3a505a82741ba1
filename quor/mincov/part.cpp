// Splitting of a covering matrix into independent blocks: the rows reached
// from the first row through shared columns, and all other rows.
#include "mincov/mincov.h"
#include "util/util.h"

namespace {

// Marks (flag 1) every row and column reachable from the first row of A,
// depth first. True as soon as every row or every column is reached (the
// matrix is connected).
bool mark_block_of_first_row(sm_matrix_t* A) {
    int rows_reached = 1, cols_reached = 0;
    A->first_row->flag = 1;
    if (A->nrows == 1)
        return true;

    /* an explicit stack of (row, next element to look at) */
    struct frame {
        sm_row_t* row;
        sm_element_t* next;
    };
    frame* stack = ALLOC(frame, A->nrows);
    int top = 0;
    stack[top++] = {A->first_row, A->first_row->first_col};
    bool connected = false;

    while (top > 0 && !connected) {
        frame& current = stack[top - 1];
        if (!current.next) {
            top--;
            continue;
        }
        sm_col_t* pcol = A->cols[current.next->col_num];
        current.next = current.next->next_col;
        if (pcol->flag)
            continue;
        pcol->flag = 1;
        if (++cols_reached == A->ncols) {
            connected = true;
            break;
        }
        for (sm_element_t* e = pcol->first_row; e; e = e->next_row) {
            sm_row_t* prow = A->rows[e->row_num];
            if (prow->flag)
                continue;
            prow->flag = 1;
            if (++rows_reached == A->nrows) {
                connected = true;
                break;
            }
            /* rows found here are walked before the column's later rows;
               the set of rows reached in the end is the same */
            stack[top++] = {prow, prow->first_col};
        }
    }
    FREE(stack);
    return connected;
}

} // namespace

int sm_block_partition(sm_matrix_t* A, sm_matrix_t** L, sm_matrix_t** R) {
    if (A->nrows == 0)
        return 0;
    for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row)
        prow->flag = 0;
    for (sm_col_t* pcol = A->first_col; pcol; pcol = pcol->next_col)
        pcol->flag = 0;

    if (mark_block_of_first_row(A))
        return 0;

    /* the marked rows form L, every other row R */
    *L = sm_allocate();
    *R = sm_allocate();
    for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row) {
        sm_matrix_t* block = prow->flag ? *L : *R;
        for (sm_element_t* e = prow->first_col; e; e = e->next_col)
            sm_insert(block, e->row_num, e->col_num);
    }
    return 1;
}
