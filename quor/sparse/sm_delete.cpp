// Deletion of whole rows and columns of a matrix.
#include "sparse/sparse_internal.h"

using namespace sparse_internal;

namespace {

// Deletes the line numbered n of dimension D with its elements; every line
// of the crossing dimension C left empty is deleted too.
template <class D, class C> void delete_line(sm_matrix_t* A, int n) {
    if (n < 0 || n >= D::index_size(A))
        return;
    typename D::item_t* line = D::index(A)[n];
    if (!line)
        return;
    using along = typename D::elements;
    sm_element_t* e = along::first(line);
    while (e) {
        sm_element_t* next = along::next(e);
        typename C::item_t* cross = C::index(A)[C::header_number(e)];
        unlink<typename C::elements>(cross, e);
        if (--cross->length == 0)
            delete_header<C>(A, cross);
        free_record(e);
        e = next;
    }
    delete_header<D>(A, line);
}

} // namespace

void sm_delrow(sm_matrix_t* A, int row) { delete_line<matrix_rows, matrix_cols>(A, row); }

void sm_delcol(sm_matrix_t* A, int col) { delete_line<matrix_cols, matrix_rows>(A, col); }
