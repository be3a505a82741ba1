// Enumeration of the prime rectangles of a 0/1 matrix: sets of at least two
// rows with every column common to them, whose rows are all rows holding
// those columns.
#include "extract/extract.h"

namespace {

// The rows of S that hold column q, with all their elements (user words
// shared, not referenced).
sm_matrix_t* rows_of_column(sm_matrix_t* S, sm_col_t* q) {
    sm_matrix_t* R = sm_allocate();
    for (sm_element_t* e = q->first_row; e; e = e->next_row) {
        sm_row_t* row = S->rows[e->row_num];
        for (sm_element_t* x = row->first_col; x; x = x->next_col)
            sm_insert(R, x->row_num, x->col_num)->user_word = x->user_word;
    }
    return R;
}

// Moves every column of R present in all its rows into the rectangle;
// false when one of them comes before q, so that the rectangle was reached
// from that column already.
bool take_full_columns(sm_matrix_t* R, sm_col_t* q, rect_t* rect) {
    for (sm_col_t *col = R->first_col, *next; col; col = next) {
        next = col->next_col;
        if (col->length != q->length)
            continue;
        if (col->col_num < q->col_num)
            return false;
        sm_row_insert(rect->cols, col->col_num);
        sm_delcol(R, col->col_num);
    }
    return true;
}

void rectangles_below(sm_matrix_t* S, sm_row_t* inherited, int start, ex_rectangle_fn_t fn,
                      void* arg) {
    for (sm_col_t* q = S->first_col; q; q = q->next_col) {
        if (q->length < 2 || q->col_num < start)
            continue;

        /* the rows of q and the columns common to them */
        sm_matrix_t* R = rows_of_column(S, q);
        rect_t* rect = rect_alloc();
        for (sm_element_t* e = q->first_row; e; e = e->next_row)
            sm_col_insert(rect->rows, e->row_num);
        for (sm_element_t* e = inherited->first_col; e; e = e->next_col)
            sm_row_insert(rect->cols, e->col_num);

        /* report it, then the rectangles inside it */
        if (take_full_columns(R, q, rect) && fn(R, rect, arg))
            rectangles_below(R, rect->cols, q->col_num, fn, arg);
        rect_free(rect);
        sm_free_space(R);
    }
}

} // namespace

void gen_all_rectangles(sm_matrix_t* M, ex_rectangle_fn_t fn, void* arg) {
    rect_t* empty = rect_alloc();
    rectangles_below(M, empty->cols, 0, fn, arg);

    /* the whole matrix, when no column is in every row */
    bool full_column = false;
    for (sm_col_t* col = M->first_col; col && !full_column; col = col->next_col)
        full_column = col->length == M->nrows;
    if (!full_column)
        (void)fn(M, empty, arg);
    rect_free(empty);
}
