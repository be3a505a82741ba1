// Link descriptions and generic list algorithms of the sparse matrix package.
// Rows and columns are mirror images; each algorithm is written once over a
// description of the links it follows.
#pragma once

#include "sparse/sparse.h"
#include "util/util.h"
#include "util/util_pool.h"

namespace sparse_internal {

/* Elements along a row, ordered by column number. */
struct row_elements {
    using owner_t = sm_row_t;
    using item_t = sm_element_t;
    static sm_element_t*& first(sm_row_t* row) { return row->first_col; }
    static sm_element_t*& last(sm_row_t* row) { return row->last_col; }
    static sm_element_t*& next(sm_element_t* e) { return e->next_col; }
    static sm_element_t*& prev(sm_element_t* e) { return e->prev_col; }
    static int& number(sm_element_t* e) { return e->col_num; }
};

/* Elements down a column, ordered by row number. */
struct col_elements {
    using owner_t = sm_col_t;
    using item_t = sm_element_t;
    static sm_element_t*& first(sm_col_t* col) { return col->first_row; }
    static sm_element_t*& last(sm_col_t* col) { return col->last_row; }
    static sm_element_t*& next(sm_element_t* e) { return e->next_row; }
    static sm_element_t*& prev(sm_element_t* e) { return e->prev_row; }
    static int& number(sm_element_t* e) { return e->row_num; }
};

/* The rows of a matrix: their list, index and count. */
struct matrix_rows {
    using owner_t = sm_matrix_t;
    using item_t = sm_row_t;
    using elements = row_elements;
    static sm_row_t*& first(sm_matrix_t* A) { return A->first_row; }
    static sm_row_t*& last(sm_matrix_t* A) { return A->last_row; }
    static sm_row_t*& next(sm_row_t* row) { return row->next_row; }
    static sm_row_t*& prev(sm_row_t* row) { return row->prev_row; }
    static int& number(sm_row_t* row) { return row->row_num; }
    static sm_row_t**& index(sm_matrix_t* A) { return A->rows; }
    static int& index_size(sm_matrix_t* A) { return A->rows_size; }
    static int& count(sm_matrix_t* A) { return A->nrows; }
    // the number of the row that holds element e
    static int header_number(const sm_element_t* e) { return e->row_num; }
};

/* The columns of a matrix: their list, index and count. */
struct matrix_cols {
    using owner_t = sm_matrix_t;
    using item_t = sm_col_t;
    using elements = col_elements;
    static sm_col_t*& first(sm_matrix_t* A) { return A->first_col; }
    static sm_col_t*& last(sm_matrix_t* A) { return A->last_col; }
    static sm_col_t*& next(sm_col_t* col) { return col->next_col; }
    static sm_col_t*& prev(sm_col_t* col) { return col->prev_col; }
    static int& number(sm_col_t* col) { return col->col_num; }
    static sm_col_t**& index(sm_matrix_t* A) { return A->cols; }
    static int& index_size(sm_matrix_t* A) { return A->cols_size; }
    static int& count(sm_matrix_t* A) { return A->ncols; }
    // the number of the column that holds element e
    static int header_number(const sm_element_t* e) { return e->col_num; }
};

// Ordered insertion of item into the owner's list: returns item once
// linked, or the item already there with the same number (item untouched).
template <class L>
typename L::item_t* ordered_insert(typename L::owner_t* owner, typename L::item_t* item) {
    using item_t = typename L::item_t;
    int n = L::number(item);
    item_t*& first = L::first(owner);
    item_t*& last = L::last(owner);

    /* empty list */
    if (!first) {
        L::prev(item) = L::next(item) = nullptr;
        first = last = item;
        return item;
    }
    /* after the last item */
    if (n > L::number(last)) {
        L::prev(item) = last;
        L::next(item) = nullptr;
        L::next(last) = item;
        last = item;
        return item;
    }
    /* before the first item */
    if (n < L::number(first)) {
        L::prev(item) = nullptr;
        L::next(item) = first;
        L::prev(first) = item;
        first = item;
        return item;
    }
    /* in between: before the first item whose number is not smaller */
    item_t* at = first;
    while (L::number(at) < n)
        at = L::next(at);
    if (L::number(at) == n)
        return at;
    L::prev(item) = L::prev(at);
    L::next(item) = at;
    L::next(L::prev(at)) = item;
    L::prev(at) = item;
    return item;
}

// Unlinks item from the owner's list.
template <class L> void unlink(typename L::owner_t* owner, typename L::item_t* item) {
    if (L::prev(item))
        L::next(L::prev(item)) = L::next(item);
    else
        L::first(owner) = L::next(item);
    if (L::next(item))
        L::prev(L::next(item)) = L::prev(item);
    else
        L::last(owner) = L::prev(item);
}

// The item numbered n in the owner's list, or null.
template <class L> typename L::item_t* find(typename L::owner_t* owner, int n) {
    typename L::item_t* at = L::first(owner);
    while (at && L::number(at) < n)
        at = L::next(at);
    return at && L::number(at) == n ? at : nullptr;
}

// The blocks of one record type (elements, row headers, column headers),
// with the count of those in use, so that the package's clean-up releases
// a pool only when none of its blocks is held.
struct record_pool {
    util_pool_t blocks;
    long in_use;
};

extern record_pool element_pool;
extern record_pool row_pool;
extern record_pool col_pool;

inline record_pool& pool_of(sm_element_t*) { return element_pool; }
inline record_pool& pool_of(sm_row_t*) { return row_pool; }
inline record_pool& pool_of(sm_col_t*) { return col_pool; }

// A new record of type T with every field zero or null.
template <class T> T* new_record() {
    record_pool& pool = pool_of((T*)nullptr);
    T* record = (T*)util_pool_alloc(&pool.blocks);
    pool.in_use++;
    *record = T{};
    return record;
}

// Gives a record back to its pool; null is ignored.
template <class T> void free_record(T* record) {
    if (!record)
        return;
    record_pool& pool = pool_of(record);
    pool.in_use--;
    util_pool_free(&pool.blocks, record);
}

// A new element with every field zero or null.
inline sm_element_t* new_element() { return new_record<sm_element_t>(); }

// Applies the index growth rule so that the index of D covers number n.
template <class D> void grow_index(sm_matrix_t* A, int n) {
    int& size = D::index_size(A);
    if (n < size)
        return;
    long long grown = 2LL * size;
    if (grown < (long long)n + 1)
        grown = (long long)n + 1;
    if (grown > 0x7fffffffLL)
        grown = 0x7fffffffLL;
    typename D::item_t**& index = D::index(A);
    index = REALLOC(typename D::item_t*, index, grown);
    for (long long i = size; i < grown; i++)
        index[i] = nullptr;
    size = (int)grown;
}

// Unlinks an empty header from the matrix's list and index and releases it.
template <class D> void delete_header(sm_matrix_t* A, typename D::item_t* header) {
    unlink<D>(A, header);
    D::index(A)[D::number(header)] = nullptr;
    D::count(A)--;
    free_record(header);
}

} // namespace sparse_internal
