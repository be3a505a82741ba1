// Bulk deletion of the rows and columns of a sparse matrix.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pld/pld_internal.h"

namespace {

// The matrix's elements as "row,col" pairs in row order.
std::string elements_of(sm_matrix_t* m) {
    // Following the row list and then each row's elements gives the order. The separator depends
    // on the text so far, not on the position in a row, because it must also stand between rows.
    std::string text;
    for (sm_row_t* row = m->first_row; row; row = row->next_row)
        for (sm_element_t* e = row->first_col; e; e = e->next_col)
            text += (text.empty() ? "" : " ") + std::to_string(e->row_num) + "," +
                    std::to_string(e->col_num);
    return text;
}

// Rows 0..3 over columns 0..3: 0:{0,1} 1:{1,2} 2:{2,3} 3:{0,3}.
sm_matrix_t* sample() {
    // Each row and each column holds exactly two elements, so a deletion in one direction visibly
    // thins out the other. The caller frees the matrix.
    sm_matrix_t* m = sm_allocate();
    for (auto [row, col] : std::vector<std::pair<int, int>>{
             {0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 0}, {3, 3}})
        sm_insert(m, row, col);
    return m;
}

std::string row_numbers(array_t* rows) {
    std::string text;
    for (int i = 0; i < array_length(rows); i++)
        text += (i ? " " : "") + std::to_string(array_item(sm_row_t*, rows, i)->row_num);
    return text;
}

std::string col_numbers(array_t* cols) {
    std::string text;
    for (int i = 0; i < array_length(cols); i++)
        text += (i ? " " : "") + std::to_string(array_item(sm_col_t*, cols, i)->col_num);
    return text;
}

TEST(PldSparse, CoveredRowsAndColumns) {
    sm_matrix_t* m = sample();
    // Column 3 has elements in rows 2 and 3. The array lists rows that stay in the matrix, so only
    // the array is freed.
    array_t* rows = sm_get_rows_covered_by_col(m, m->cols[3]);
    EXPECT_EQ(row_numbers(rows), "2 3");
    array_free(rows);
    array_t* cols = sm_get_cols_covered_by_row(m, m->rows[1]);
    EXPECT_EQ(col_numbers(cols), "1 2");
    array_free(cols);
    // A null line is accepted and gives an empty array rather than a null pointer, which still has
    // to be freed.
    rows = sm_get_rows_covered_by_col(m, nullptr);
    EXPECT_EQ(array_length(rows), 0);
    array_free(rows);
    cols = sm_get_cols_covered_by_row(m, nullptr);
    EXPECT_EQ(array_length(cols), 0);
    array_free(cols);
    sm_free_space(m);
}

TEST(PldSparse, DeletionsTakeExactlyTheListedOrCoveredLines) {
    sm_matrix_t* m = sample();
    // Column 0 meets rows 0 and 3, and these go with all their elements, including 0,1 and 3,3.
    EXPECT_EQ(sm_delete_rows_covered_by_col(m, m->cols[0]), 0);
    EXPECT_EQ(elements_of(m), "1,1 1,2 2,2 2,3");
    // Row 2 meets columns 2 and 3. Deleting them also takes 1,2 from row 1 and leaves 1,1 alone.
    EXPECT_EQ(sm_delete_cols_covered_by_row(m, m->rows[2]), 0);
    EXPECT_EQ(elements_of(m), "1,1");
    sm_free_space(m);

    // The first matrix is nearly empty by now, so the array variants start from a fresh one.
    m = sample();
    array_t* rows = array_make(sm_row_t*, 0);
    array_store_last(sm_row_t*, rows, m->rows[1]);
    array_store_last(sm_row_t*, rows, m->rows[3]);
    EXPECT_EQ(sm_delete_rows_in_array(m, rows), 0);
    // The listed rows were deleted with the call, so their pointers must not be used again; only
    // the array remains to be freed.
    array_free(rows);
    EXPECT_EQ(elements_of(m), "0,0 0,1 2,2 2,3");
    array_t* cols = array_make(sm_col_t*, 0);
    array_store_last(sm_col_t*, cols, m->cols[1]);
    EXPECT_EQ(sm_delete_cols_in_array(m, cols), 0);
    array_free(cols);
    // Column 1 had just 0,1 left. Row 0 keeps 0,0, so two rows remain.
    EXPECT_EQ(elements_of(m), "0,0 2,2 2,3");
    EXPECT_EQ(m->nrows, 2);
    sm_free_space(m);
}

} // namespace
