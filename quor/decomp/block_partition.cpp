// Splitting a matrix into the rows linked to its first row (through shared
// columns, directly or by way of other rows) and the rest.
#include <vector>

#include "decomp/decomp_internal.h"

namespace {

// Marks the rows and columns reachable from the first row, depth first,
// until every row or every column is marked; 1 when the walk stopped there.
int mark_first_part(sm_matrix_t* M) {
    for (sm_row_t* row = M->first_row; row; row = row->next_row)
        row->flag = 0;
    for (sm_col_t* col = M->first_col; col; col = col->next_col)
        col->flag = 0;

    int marked_rows = 1, marked_cols = 0;
    M->first_row->flag = 1;
    std::vector<sm_row_t*> pending = {M->first_row};
    while (!pending.empty()) {
        sm_row_t* row = pending.back();
        pending.pop_back();
        for (sm_element_t* p = row->first_col; p; p = p->next_col) {
            sm_col_t* col = M->cols[p->col_num];
            if (col->flag)
                continue;
            col->flag = 1;
            if (++marked_cols == M->ncols)
                return 1;
            for (sm_element_t* q = col->first_row; q; q = q->next_row) {
                sm_row_t* linked = M->rows[q->row_num];
                if (linked->flag)
                    continue;
                linked->flag = 1;
                if (++marked_rows == M->nrows)
                    return 1;
                pending.push_back(linked);
            }
        }
    }
    return 0;
}

// Copies a row with its elements and user words, and the user words of its
// columns, into another matrix.
void copy_row(sm_matrix_t* from, sm_row_t* row, sm_matrix_t* to) {
    for (sm_element_t* p = row->first_col; p; p = p->next_col) {
        sm_element_t* copy = sm_insert(to, p->row_num, p->col_num);
        copy->user_word = p->user_word;
        to->cols[p->col_num]->user_word = from->cols[p->col_num]->user_word;
    }
    if (to->rows_size > row->row_num && to->rows[row->row_num])
        to->rows[row->row_num]->user_word = row->user_word;
}

} // namespace

int dec_block_partition(sm_matrix_t* M, sm_matrix_t** first, sm_matrix_t** rest) {
    /* no rows or one row: nothing to split */
    if (M->nrows <= 1)
        return 0;

    /* the part of the first row */
    if (mark_first_part(M))
        return 0;

    /* the marked rows and the others */
    *first = sm_allocate();
    *rest = sm_allocate();
    for (sm_row_t* row = M->first_row; row; row = row->next_row)
        copy_row(M, row, row->flag ? *first : *rest);
    return 1;
}
