// Elements of a matrix: insertion with the headers it needs, lookup and
// removal with the headers it empties.
#include <climits>

#include "sparse/sparse_internal.h"

using namespace sparse_internal;

namespace {

// Row and column numbers that can be used as indices of a matrix.
bool valid_number(int n) { return n >= 0 && n < INT_MAX; }

// The header numbered n of dimension D, created and linked when absent.
template <class D> typename D::item_t* get_header(sm_matrix_t* A, int n) {
    using header_t = typename D::item_t;
    header_t*& entry = D::index(A)[n];
    if (!entry) {
        header_t* header = new_record<header_t>();
        D::number(header) = n;
        ordered_insert<D>(A, header);
        D::count(A)++;
        entry = header;
    }
    return entry;
}

// Unlinks the element from its header of dimension D, deleting the header
// when it becomes empty.
template <class D> void unlink_from_header(sm_matrix_t* A, sm_element_t* e) {
    typename D::item_t* header = D::index(A)[D::header_number(e)];
    unlink<typename D::elements>(header, e);
    if (--header->length == 0)
        delete_header<D>(A, header);
}

} // namespace

sm_element_t* sm_insert(sm_matrix_t* A, int row, int col) {
    if (!valid_number(row) || !valid_number(col))
        return nullptr;

    /* indexes and headers */
    grow_index<matrix_rows>(A, row);
    grow_index<matrix_cols>(A, col);
    sm_row_t* prow = get_header<matrix_rows>(A, row);
    sm_col_t* pcol = get_header<matrix_cols>(A, col);

    /* the element, in its row and then in its column */
    sm_element_t* e = new_element();
    e->row_num = row;
    e->col_num = col;
    sm_element_t* in_row = ordered_insert<row_elements>(prow, e);
    if (in_row != e) {
        free_record(e);
        return in_row;
    }
    ordered_insert<col_elements>(pcol, e);
    prow->length++;
    pcol->length++;
    return e;
}

sm_element_t* sm_find(sm_matrix_t* A, int row, int col) {
    if (row < 0 || row >= A->rows_size || col < 0 || col >= A->cols_size)
        return nullptr;
    sm_row_t* prow = A->rows[row];
    sm_col_t* pcol = A->cols[col];
    if (!prow || !pcol)
        return nullptr;
    if (prow->length < pcol->length)
        return find<row_elements>(prow, col);
    return find<col_elements>(pcol, row);
}

void sm_remove(sm_matrix_t* A, int row, int col) { sm_remove_element(A, sm_find(A, row, col)); }

void sm_remove_element(sm_matrix_t* A, sm_element_t* element) {
    if (!element)
        return;
    unlink_from_header<matrix_rows>(A, element);
    unlink_from_header<matrix_cols>(A, element);
    free_record(element);
}
