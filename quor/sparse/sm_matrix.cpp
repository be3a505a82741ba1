// Matrices as a whole: allocation, index growth, release, copy and summary
// queries.
#include "sparse/sparse_internal.h"

using namespace sparse_internal;

// Creates, sizes, copies, measures and releases matrices whose elements are each linked into one
// row and one column. Copying and counting walk the rows alone, because that reaches every element
// exactly once. Insertions go through sm_insert, which grows the indexes and makes the headers
// itself, so a resize beforehand only spares later growth.
sm_matrix_t* sm_allocate() {
    sm_matrix_t* A = ALLOC(sm_matrix_t, 1);
    *A = sm_matrix_t{};
    return A;
}

sm_matrix_t* sm_alloc_size(int row, int col) {
    sm_matrix_t* A = sm_allocate();
    sm_resize(A, row, col);
    return A;
}

// Takes the highest row and column numbers wanted, not counts.
void sm_resize(sm_matrix_t* A, int row, int col) {
    grow_index<matrix_rows>(A, row);
    grow_index<matrix_cols>(A, col);
}

void sm_free_space(sm_matrix_t* A) {
    for (sm_row_t* prow = A->first_row; prow;) {
        sm_row_t* next = prow->next_row;
        sm_row_free(prow);
        prow = next;
    }
    // Freeing the rows has already freed the elements the columns share, so only the column
    // headers are left; sm_col_free here would free elements twice.
    for (sm_col_t* pcol = A->first_col; pcol;) {
        sm_col_t* next = pcol->next_col;
        free_record(pcol);
        pcol = next;
    }
    FREE(A->rows);
    FREE(A->cols);
    FREE(A);
}

// Copies positions only; user words are not carried over.
sm_matrix_t* sm_dup(sm_matrix_t* A) {
    sm_matrix_t* B = sm_allocate();
    if (A->last_row)
        sm_resize(B, A->last_row->row_num, A->last_col->col_num);
    for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row)
        for (sm_element_t* e = prow->first_col; e; e = e->next_col)
            sm_insert(B, e->row_num, e->col_num);
    return B;
}

void sm_copy_row(sm_matrix_t* A, int row, sm_row_t* prow) {
    for (sm_element_t* e = prow->first_col; e; e = e->next_col)
        sm_insert(A, row, e->col_num);
}

void sm_copy_col(sm_matrix_t* A, int col, sm_col_t* pcol) {
    for (sm_element_t* e = pcol->first_row; e; e = e->next_row)
        sm_insert(A, e->row_num, col);
}

// The strict comparison keeps the first of equally long rows; without rows the result is null.
sm_row_t* sm_longest_row(sm_matrix_t* A) {
    sm_row_t* longest = nullptr;
    for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row)
        if (!longest || prow->length > longest->length)
            longest = prow;
    return longest;
}

sm_col_t* sm_longest_col(sm_matrix_t* A) {
    sm_col_t* longest = nullptr;
    for (sm_col_t* pcol = A->first_col; pcol; pcol = pcol->next_col)
        if (!longest || pcol->length > longest->length)
            longest = pcol;
    return longest;
}

int sm_num_elements(sm_matrix_t* A) {
    int count = 0;
    for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row)
        count += prow->length;
    return count;
}
