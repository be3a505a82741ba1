// Public interface of the sparse 0/1 matrix package: only present elements
// are stored, each linked into its row and its column; rows and columns are
// kept in increasing number order and found by number through index arrays.
// Rows and columns also serve on their own ("lone") as sorted number sets.
#pragma once

#include <cstdio>

struct sm_element_t {
    int row_num;
    int col_num;
    sm_element_t* next_row; // next element down its column (greater row number)
    sm_element_t* prev_row; // previous element up its column
    sm_element_t* next_col; // next element along its row (greater column number)
    sm_element_t* prev_col; // previous element along its row
    void* user_word;        // null when created
};

struct sm_row_t {
    int row_num;
    int length; // number of elements
    int flag;   // for the caller, 0 when created
    sm_element_t* first_col;
    sm_element_t* last_col;
    sm_row_t* next_row;
    sm_row_t* prev_row;
    void* user_word; // null when created
};

struct sm_col_t {
    int col_num;
    int length; // number of elements
    int flag;   // for the caller, 0 when created
    sm_element_t* first_row;
    sm_element_t* last_row;
    sm_col_t* next_col;
    sm_col_t* prev_col;
    void* user_word; // null when created
};

struct sm_matrix_t {
    sm_row_t** rows; // entry i: the row numbered i, or null
    int rows_size;
    sm_col_t** cols; // entry j: the column numbered j, or null
    int cols_size;
    sm_row_t* first_row;
    sm_row_t* last_row;
    int nrows;
    sm_col_t* first_col;
    sm_col_t* last_col;
    int ncols;
    void* user_word; // null when created
};

/* Matrices. Row and column numbers of elements lie in 0 .. INT_MAX-1;
   sm_insert refuses any other number and returns null. */
sm_matrix_t* sm_allocate();
sm_matrix_t* sm_alloc_size(int row, int col);
void sm_resize(sm_matrix_t* A, int row, int col);
void sm_free_space(sm_matrix_t* A);
sm_matrix_t* sm_dup(sm_matrix_t* A);
sm_element_t* sm_insert(sm_matrix_t* A, int row, int col);
sm_element_t* sm_find(sm_matrix_t* A, int row, int col);
void sm_remove(sm_matrix_t* A, int row, int col);
void sm_remove_element(sm_matrix_t* A, sm_element_t* element);
void sm_delrow(sm_matrix_t* A, int row);
void sm_delcol(sm_matrix_t* A, int col);
void sm_copy_row(sm_matrix_t* A, int row, sm_row_t* prow);
void sm_copy_col(sm_matrix_t* A, int col, sm_col_t* pcol);
sm_row_t* sm_longest_row(sm_matrix_t* A);
sm_col_t* sm_longest_col(sm_matrix_t* A);
int sm_num_elements(sm_matrix_t* A);

/* Text formats. The readers hand out a new matrix and return 1, or 0 on
   input they cannot read (the matrix read so far is still handed out). */
int sm_read(FILE* fp, sm_matrix_t** A);
int sm_read_compressed(FILE* fp, sm_matrix_t** A);
void sm_write(FILE* fp, sm_matrix_t* A);
void sm_print(FILE* fp, sm_matrix_t* A);
void sm_dump(sm_matrix_t* A, const char* title, int max_rows);

// Clean-up hook of the package: releases the memory kept for elements and
// headers once none of them is in use.
void sm_cleanup();

/* Rows as sorted sets of column numbers. */
sm_row_t* sm_row_alloc();
void sm_row_free(sm_row_t* prow);
sm_row_t* sm_row_dup(sm_row_t* prow);
sm_element_t* sm_row_insert(sm_row_t* prow, int col);
void sm_row_remove(sm_row_t* prow, int col);
sm_element_t* sm_row_find(sm_row_t* prow, int col);
int sm_row_contains(sm_row_t* p1, sm_row_t* p2);
int sm_row_intersects(sm_row_t* p1, sm_row_t* p2);
int sm_row_compare(sm_row_t* p1, sm_row_t* p2);
sm_row_t* sm_row_and(sm_row_t* p1, sm_row_t* p2);
int sm_row_hash(sm_row_t* prow, int modulus);
void sm_row_remove_element(sm_row_t* prow, sm_element_t* element);
void sm_row_print(FILE* fp, sm_row_t* prow);

/* Columns as sorted sets of row numbers. */
sm_col_t* sm_col_alloc();
void sm_col_free(sm_col_t* pcol);
sm_col_t* sm_col_dup(sm_col_t* pcol);
sm_element_t* sm_col_insert(sm_col_t* pcol, int row);
void sm_col_remove(sm_col_t* pcol, int row);
sm_element_t* sm_col_find(sm_col_t* pcol, int row);
int sm_col_contains(sm_col_t* p1, sm_col_t* p2);
int sm_col_intersects(sm_col_t* p1, sm_col_t* p2);
int sm_col_compare(sm_col_t* p1, sm_col_t* p2);
sm_col_t* sm_col_and(sm_col_t* p1, sm_col_t* p2);
int sm_col_hash(sm_col_t* pcol, int modulus);
void sm_col_remove_element(sm_col_t* pcol, sm_element_t* element);
void sm_col_print(FILE* fp, sm_col_t* pcol);
