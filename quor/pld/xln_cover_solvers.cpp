// Solvers of the block-covering matrix: the choice between the exact binate
// solver and the greedy method, and the split method (a unate cover of the
// node rows, then the remaining rows column by column).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "mincov/mincov.h"
#include "pld/xln_internal.h"

namespace {

/* columns chosen by the greedy method, in the order chosen */
array_t* solution_array;

// The column numbered one higher when it directly follows `column`.
sm_col_t* odd_partner(sm_col_t* column) {
    sm_col_t* next = column->next_col;
    return next && next->col_num == column->col_num + 1 ? next : nullptr;
}

// The number of the column that directly follows `column` as its partner,
// or -1.
int partner_number(sm_matrix_t* matrix, int column) {
    sm_col_t* header = column < matrix->cols_size ? matrix->cols[column] : nullptr;
    sm_col_t* partner = header ? odd_partner(header) : nullptr;
    return partner ? partner->col_num : -1;
}

// The row numbers of a column.
std::vector<int> rows_of_column(sm_col_t* column) {
    std::vector<int> rows;
    for (sm_element_t* element = column ? column->first_row : nullptr; element; element = element->next_row)
        rows.push_back(element->row_num);
    return rows;
}

// Deletes a column and the partner given (or none for -1).
void delete_column_and_partner(sm_matrix_t* matrix, int column, int partner) {
    sm_delcol(matrix, column);
    if (partner >= 0)
        sm_delcol(matrix, partner);
}

} // namespace

sm_row_t* sm_mat_bin_minimum_cover_greedy(sm_matrix_t* matrix, int* weights, int heuristic) {
    if (heuristic >= 2 && !(heuristic == 3 && matrix->ncols <= 40)) {
        /* the greedy method on a copy */
        sm_matrix_t* copy = sm_dup(matrix);
        solution_array = array_make(int, 0);
        int status = 0;
        while (copy->nrows > 0 && copy->ncols > 0 && status == 0)
            status = select_column_and_update_matrix(copy);
        sm_free_space(copy);
        sm_row_t* solution = nullptr;
        if (status == 0) {
            solution = sm_row_alloc();
            for (int i = 0; i < array_length(solution_array); i++)
                sm_row_insert(solution, array_item(int, solution_array, i));
        }
        array_free(solution_array);
        solution_array = nullptr;
        return solution;
    }
    if (heuristic >= 2)
        heuristic = 0;
    return sm_mat_bin_minimum_cover(matrix, weights, heuristic, 0, 0, 6176, nullptr);
}

int get_column_with_max_elements(sm_matrix_t* matrix) {
    sm_col_t* best = nullptr;
    for (sm_col_t* column = matrix->first_col; column; column = column->next_col) {
        if (column->col_num % 2 == 0 && (!best || column->length >= best->length))
            best = column;
    }
    if (!best)
        return -1;
    if (XLN_DEBUG)
        printf("max_elements in %d (%d)\n", best->col_num, best->length);
    return best->col_num;
}

int select_column_and_update_matrix(sm_matrix_t* matrix) {
    if (XLN_DEBUG)
        printf("select_col_and_up.. num_rows = %d, num_columns = %d\n", matrix->nrows, matrix->ncols);

    /* the even column with the most elements, the later on ties */
    int best = get_column_with_max_elements(matrix);
    if (best < 0) {
        printf("get_column_with_max_elements(): no valid columns remain ->error\n");
        return 1;
    }
    if (XLN_DEBUG)
        printf("best column = %d\n", best);
    array_store_last(int, solution_array, best);

    /* its rows are covered; it and its partner go */
    std::vector<int> rows = rows_of_column(matrix->cols[best]);
    if (XLN_DEBUG) {
        for (int row : rows)
            printf("inserting row %d in row_array\n", row);
    }
    delete_column_and_partner(matrix, best, partner_number(matrix, best));
    for (int row : rows)
        sm_delrow(matrix, row);
    if (XLN_DEBUG)
        sm_print(stdout, matrix);
    return 0;
}

sm_row_t* sm_mat_bin_minimum_cover_my(sm_matrix_t* matrix, int* weights, int heuristic,
                                      int first_binate_row) {
    (void)weights;

    /* 1: node and output rows apart from the binate rows */
    sm_matrix_t* unate = sm_allocate();
    sm_matrix_t* binate = sm_allocate();
    for (sm_row_t* row = matrix->first_row; row; row = row->next_row) {
        sm_matrix_t* part = row->row_num < first_binate_row ? unate : binate;
        for (sm_element_t* element = row->first_col; element; element = element->next_col)
            sm_insert(part, row->row_num, element->col_num);
    }

    /* 2: a unate cover of the first rows by even columns */
    for (sm_col_t* column = unate->first_col; column;) {
        sm_col_t* next = column->next_col;
        if (column->col_num % 2)
            sm_delcol(unate, column->col_num);
        column = next;
    }
    sm_row_t* cover = sm_minimum_cover(unate, nullptr, heuristic, XLN_DEBUG);
    sm_free_space(unate);

    /* 3: the binate rows it meets go, then its columns and their partners */
    for (sm_row_t* row = binate->first_row; row;) {
        sm_row_t* next = row->next_row;
        if (sm_row_intersects(row, cover))
            sm_delrow(binate, row->row_num);
        row = next;
    }
    for (sm_element_t* element = cover->first_col; element; element = element->next_col) {
        int column = element->col_num;
        delete_column_and_partner(binate, column, partner_number(matrix, column) >= 0 ? column + 1 : -1);
    }

    /* 4, 5, 6: the rest of the binate rows */
    st_table_t* odd_rows = st_init_table(st_numcmp, st_numhash);
    xln_seq_table_of_rows_covered_by_odd_columns(binate, odd_rows);
    sm_mat_bin_minimum_cover_nonbasic(binate, cover, odd_rows);
    st_free_table(odd_rows);
    sm_free_space(binate);
    return cover;
}

void xln_seq_table_of_rows_covered_by_odd_columns(sm_matrix_t* matrix, st_table_t* table) {
    for (sm_col_t* column = matrix->first_col; column; column = column->next_col) {
        if (column->col_num % 2 == 0)
            continue;
        for (sm_element_t* element = column->first_row; element; element = element->next_row)
            st_insert(table, (char*)(intptr_t)element->row_num, nullptr);
    }
}

int sm_get_even_column_with_max_score(sm_matrix_t* matrix) {
    sm_col_t* best = nullptr;
    int best_score = 0;
    for (sm_col_t* column = matrix->first_col; column; column = column->next_col) {
        if (column->col_num % 2)
            continue;
        sm_col_t* partner = odd_partner(column);
        int score = column->length - (partner ? partner->length : 0);
        if (!best || score >= best_score) {
            best = column;
            best_score = score;
        }
    }
    if (!best)
        return -1;
    if (XLN_DEBUG)
        printf("max score of %d (%d)\n", best->col_num, best_score);
    return best->col_num;
}

void sm_mat_bin_minimum_cover_nonbasic(sm_matrix_t* matrix, sm_row_t* extra_row, st_table_t* odd_rows) {
    for (;;) {
        /* every row left has an odd column: take them all */
        if (odd_rows->num_entries == matrix->nrows) {
            for (sm_col_t* column = matrix->first_col; column; column = column->next_col) {
                if (column->col_num % 2)
                    sm_row_insert(extra_row, column->col_num);
            }
            return;
        }

        /* else the even column of the best score */
        int best = sm_get_even_column_with_max_score(matrix);
        if (best < 0)
            return;
        sm_row_insert(extra_row, best);
        int partner = partner_number(matrix, best);
        if (partner >= 0) {
            for (int row : rows_of_column(matrix->cols[partner])) {
                char* key = (char*)(intptr_t)row;
                st_delete(odd_rows, &key, nullptr);
            }
        }
        for (int row : rows_of_column(matrix->cols[best])) {
            char* key = (char*)(intptr_t)row;
            st_delete(odd_rows, &key, nullptr);
            sm_delrow(matrix, row);
        }
        delete_column_and_partner(matrix, best, partner);
    }
}

sm_row_t* sm_generate_row(array_t* numbers) {
    sm_row_t* row = sm_row_alloc();
    for (int i = 0; i < array_length(numbers); i++)
        sm_row_insert(row, array_item(int, numbers, i));
    return row;
}

int xln_seq_check_row_elements_even(sm_row_t* row) {
    if (!row)
        return 1;
    for (sm_element_t* element = row->first_col; element; element = element->next_col) {
        if (element->col_num % 2)
            return 0;
    }
    return 1;
}
