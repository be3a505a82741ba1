// The filter matrix: a node and its don't-care set as a sparse matrix of
// literals, one row per cube and one column per variable.
#include <vector>

#include "node/node.h"
#include "quor.h"
#include "simplify/simplify.h"
#include "sparse/sparse.h"
#include "util/util.h"

namespace {

const char* const simp_sm_source = "simplify/simp_sm";

// One row per cube of `node`, its variables mapped to columns.
void add_rows(sm_matrix_t* matrix, node_t* node, const std::vector<int>& column, int& row,
              long kind) {
    for (int c = 0; c < node_num_cube(node); c++, row++) {
        const unsigned int* cube = node_get_cube(node, c);
        for (int j = 0; j < node_num_fanin(node); j++) {
            unsigned int bits = node_variable_bits(cube, j);
            if (bits == 3)
                continue;
            if (bits == 0)
                fail(simp_sm_source, __LINE__, "bad literal");
            sm_element_t* element = sm_insert(matrix, row, column[j]);
            element->user_word = (void*)(long)(bits == 2 ? 1 : 0);
        }
        // A cube without literals has no row of its own.
        sm_row_t* prow = row < matrix->rows_size ? matrix->rows[row] : nullptr;
        if (prow)
            prow->user_word = (void*)kind;
    }
}

} // namespace

sm_matrix_t* simp_node_to_sm(node_t* f, node_t* dc) {
    sm_matrix_t* matrix = sm_allocate();
    int nin = node_num_fanin(f);

    // Step 1: f's fanins take their positions as columns.
    std::vector<int> f_column(nin);
    for (int j = 0; j < nin; j++)
        f_column[j] = j;
    std::vector<node_t*> column_node(f->fanin, f->fanin + nin);

    // Step 2: dc's other fanins take the next numbers, by first mention.
    int dnin = node_num_fanin(dc);
    std::vector<int> d_column(dnin, -1);
    for (int j = 0; j < dnin; j++) {
        int at = node_get_fanin_index(f, node_get_fanin(dc, j));
        if (at >= 0)
            d_column[j] = at;
    }
    for (int c = 0; c < node_num_cube(dc); c++) {
        const unsigned int* cube = node_get_cube(dc, c);
        for (int j = 0; j < dnin; j++) {
            if (d_column[j] >= 0 || node_variable_bits(cube, j) == 3)
                continue;
            d_column[j] = (int)column_node.size();
            column_node.push_back(node_get_fanin(dc, j));
        }
    }

    // Step 3: "f" rows, then "d" rows.
    int row = 0;
    add_rows(matrix, f, f_column, row, SIMP_F_ROW);
    add_rows(matrix, dc, d_column, row, SIMP_D_ROW);
    for (sm_col_t* pcol = matrix->first_col; pcol; pcol = pcol->next_col)
        pcol->user_word = column_node[pcol->col_num];
    return matrix;
}

node_t* simp_sm_to_node(sm_matrix_t* matrix) {
    // Step 1: drop the "f" rows.
    sm_row_t* next;
    for (sm_row_t* prow = matrix->first_row; prow; prow = next) {
        next = prow->next_row;
        if ((long)prow->user_word == SIMP_F_ROW)
            sm_delrow(matrix, prow->row_num);
    }

    // Step 2: the columns left are the fanins, in column order.
    std::vector<int> position(matrix->cols_size, -1);
    int nin = 0;
    for (sm_col_t* pcol = matrix->first_col; pcol; pcol = pcol->next_col)
        if (pcol->length > 0)
            position[pcol->col_num] = nin++;
    node_t** fanin = nin ? ALLOC(node_t*, nin) : nullptr;
    for (sm_col_t* pcol = matrix->first_col; pcol; pcol = pcol->next_col)
        if (pcol->length > 0)
            fanin[position[pcol->col_num]] = (node_t*)pcol->user_word;

    // Step 3: one cube per row.
    set_family_t* F = sf_new(matrix->nrows, 2 * nin);
    for (sm_row_t* prow = matrix->first_row; prow; prow = prow->next_row) {
        set_t cube = set_fill(sf_set(F, F->count++), 2 * nin);
        for (sm_element_t* e = prow->first_col; e; e = e->next_col) {
            long value = (long)e->user_word;
            int j = position[e->col_num];
            if (value == 1)
                set_remove(cube, 2 * j);
            else if (value == 0)
                set_remove(cube, 2 * j + 1);
            else
                fail(simp_sm_source, __LINE__, "bad sm_element_data");
        }
    }
    return node_create(F, fanin, nin);
}

void simp_sm_print(sm_matrix_t* matrix) {
    fprintf(quorout, "\n   ");
    for (sm_col_t* pcol = matrix->first_col; pcol; pcol = pcol->next_col)
        fprintf(quorout, "%3s", node_name((node_t*)pcol->user_word));
    fprintf(quorout, "\n");
    for (sm_row_t* prow = matrix->first_row; prow; prow = prow->next_row) {
        fprintf(quorout, " %c ", (long)prow->user_word == SIMP_F_ROW ? 'f' : 'd');
        for (sm_col_t* pcol = matrix->first_col; pcol; pcol = pcol->next_col) {
            sm_element_t* e = sm_row_find(prow, pcol->col_num);
            if (!e) {
                fprintf(quorout, "  .");
                continue;
            }
            long value = (long)e->user_word;
            if (value == 1)
                fprintf(quorout, "  1");
            else if (value == 0)
                fprintf(quorout, "  0");
            else
                fail(simp_sm_source, __LINE__, "bad sm_element_data");
        }
        fprintf(quorout, "\n");
    }
}
