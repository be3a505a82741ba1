// Bulk deletion of rows and columns of a sparse matrix, by list or by the
// elements of a column or row.
#include "pld/pld_internal.h"

// Deletes rows or columns in bulk, either from a list of headers or from the elements of one
// column or row. The second way gathers the headers into a temporary array and passes it to the
// first. A listed header must still belong to the matrix when its turn comes, since its number is
// read from it just before the deletion.
int sm_delete_rows_in_array(sm_matrix_t* m, array_t* rows) {
    for (int i = 0; i < array_length(rows); i++)
        sm_delrow(m, array_item(sm_row_t*, rows, i)->row_num);
    return 0;
}

int sm_delete_cols_in_array(sm_matrix_t* m, array_t* cols) {
    for (int i = 0; i < array_length(cols); i++)
        sm_delcol(m, array_item(sm_col_t*, cols, i)->col_num);
    return 0;
}

array_t* sm_get_rows_covered_by_col(sm_matrix_t* m, sm_col_t* col) {
    array_t* rows = array_make(sm_row_t*, 0);
    if (!col)
        return rows;
    for (sm_element_t* element = col->first_row; element; element = element->next_row)
        array_store_last(sm_row_t*, rows, m->rows[element->row_num]);
    return rows;
}

array_t* sm_get_cols_covered_by_row(sm_matrix_t* m, sm_row_t* row) {
    array_t* cols = array_make(sm_col_t*, 0);
    if (!row)
        return cols;
    for (sm_element_t* element = row->first_col; element; element = element->next_col)
        array_store_last(sm_col_t*, cols, m->cols[element->col_num]);
    return cols;
}

int sm_delete_rows_covered_by_col(sm_matrix_t* m, sm_col_t* col) {
    // Gathered before anything is deleted: removing a row also removes its element from this
    // column, the very chain being walked. A null column gives an empty list and deletes nothing.
    array_t* rows = sm_get_rows_covered_by_col(m, col);
    sm_delete_rows_in_array(m, rows);
    array_free(rows);
    return 0;
}

int sm_delete_cols_covered_by_row(sm_matrix_t* m, sm_row_t* row) {
    array_t* cols = sm_get_cols_covered_by_row(m, row);
    sm_delete_cols_in_array(m, cols);
    array_free(cols);
    return 0;
}
