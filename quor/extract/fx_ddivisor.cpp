// Double-cube divisors: their kind, their generation from pairs of cubes,
// the links of occurrence cells, the weight, and the entry of one node's
// occurrences into the divisor set.
#include <algorithm>
#include <utility>

#include "extract/fx_internal.h"
#include "speed/speed.h"

namespace {

// Each pair of a node's cube rows becomes a candidate divisor, the two cubes less their common
// literals, together with an occurrence cell that remembers the rows. The candidate goes to
// check_append or check_exist, which may replace it by an equal one already in the set, so the
// cell's divisor is settled only after that call. A cell then hangs in its divisor's list and in
// the lists of both its cubes, with iterators kept for removal without a search. Weights are
// computed from those lists and from the matrix columns.
int variable_of(sm_element_t* element) { return element->col_num / 2; }

// Number of variables two cubes of two literals have in common.
int shared_variables(sm_row_t* c1, sm_row_t* c2) {
    // The first and last columns are the whole of a two-literal cube. Columns {0, 3} and {1, 4}
    // are variables 0, 1 and 0, 2, which gives 1.
    int a1 = variable_of(c1->first_col), a2 = variable_of(c1->last_col);
    int b1 = variable_of(c2->first_col), b2 = variable_of(c2->last_col);
    return (a1 == b1 || a1 == b2) + (a2 == b1 || a2 == b2);
}

} // namespace

// Must run before the divisor is looked up, since both the bucket key and the comparisons rely on
// the kind and the cube order set here. A degenerate divisor returns before its first columns are
// read and keeps its order.
void decide_dtype(ddivisor_t* divisor) {
    int l1 = divisor->cube1->length, l2 = divisor->cube2->length;
    if (ddivisor_degenerate(divisor)) {
        divisor->dtype = DTYPE_OTHER;
        return;
    }

    /* the kind */
    if (l1 == 1 && l2 == 1) {
        divisor->dtype = DTYPE_SINGLE_LITERALS;
    } else if (l1 == 2 && l2 == 2) {
        int shared = shared_variables(divisor->cube1, divisor->cube2);
        divisor->dtype = shared == 2   ? DTYPE_SAME_VARIABLES
                         : shared == 1 ? DTYPE_ONE_VARIABLE
                                       : DTYPE_FOUR_VARIABLES;
    } else {
        divisor->dtype = DTYPE_OTHER;
    }

    /* the order: cubes of equal length by their first column; otherwise the
       shorter stays first */
    if (l1 == l2 && divisor->cube2->first_col->col_num < divisor->cube1->first_col->col_num)
        std::swap(divisor->cube1, divisor->cube2);
}

// The copies are ordered by row length, and as both lose the same number of literals the shorter
// stays first. Rows {0, 2, 5} and {0, 2, 4, 6} give cubes {5} and {4, 6} with base 2. The caller
// owns the result.
ddivisor_t* gen_ddivisor(sm_row_t* row1, sm_row_t* row2, int* base) {
    ddivisor_t* divisor = ddivisor_alloc();
    bool swap = row2->length < row1->length;
    divisor->cube1 = sm_row_dup(swap ? row2 : row1);
    divisor->cube2 = sm_row_dup(swap ? row1 : row2);

    /* without their common literals */
    sm_row_t* common = sm_row_and(row1, row2);
    for (sm_element_t* e = common->first_col; e; e = e->next_col) {
        sm_row_remove(divisor->cube1, e->col_num);
        sm_row_remove(divisor->cube2, e->col_num);
    }
    *base = common->length;
    sm_row_free(common);
    return divisor;
}

// The cell keeps the rows in the order given, even when the divisor's cubes are swapped. Nothing
// is linked yet.
ddivisor_cell_t* gen_ddivisor_cell(sm_row_t* row1, sm_row_t* row2, int node_index) {
    ddivisor_cell_t* cell = ddivisor_cell_alloc();
    cell->row1 = row1;
    cell->row2 = row2;
    cell->node_index = node_index;
    cell->divisor = gen_ddivisor(row1, row2, &cell->base);
    return cell;
}

// Overwrites the divisor the cell was generated with, which is how an occurrence moves to an equal
// divisor.
void link_cell_to_divisor(ddivisor_cell_t* cell, ddivisor_t* divisor) {
    cell->divisor = divisor;
    divisor->cells.push_back(cell);
    cell->divisor_handle = std::prev(divisor->cells.end());
}

void unlink_cell_from_divisor(ddivisor_cell_t* cell) { cell->divisor->cells.erase(cell->divisor_handle); }

// Both rows must already carry their sm_cube_t. One handle per row is kept because the cell sits
// in two separate lists.
void link_cell_to_cubes(ddivisor_cell_t* cell) {
    sm_cube_t* cube1 = row_cube(cell->row1);
    cube1->cells.push_back(cell);
    cell->handle1 = std::prev(cube1->cells.end());
    sm_cube_t* cube2 = row_cube(cell->row2);
    cube2->cells.push_back(cell);
    cell->handle2 = std::prev(cube2->cells.end());
}

void unlink_cell_from_cubes(ddivisor_cell_t* cell) {
    row_cube(cell->row1)->cells.erase(cell->handle1);
    row_cube(cell->row2)->cells.erase(cell->handle2);
}

// Literals saved by substitution: with L literals in the divisor, p occurrences cost pL plus twice
// the bases before, and L plus one literal and one base per occurrence after. For p = 3, L = 3 and
// bases 1, 0, 2 this is 2 * 3 - 3 + 3 = 6.
int fx_divisor_base_weight(ddivisor_t* divisor) {
    int p = (int)divisor->cells.size();
    int weight = (p - 1) * (divisor->cube1->length + divisor->cube2->length) - p;
    for (ddivisor_cell_t* cell : divisor->cells)
        weight += cell->base;
    return weight;
}

int fx_kind0_complement_count(sm_matrix_t* M, ddivisor_t* divisor, ddset_t* set) {
    if (divisor->dtype != DTYPE_SINGLE_LITERALS)
        return 0;
    // Flipping the lowest bit turns a literal column into its complement: 4 and 7 become 5 and 6.
    // A row with both holds the cube a'b', the complement of a + b, and can use the divisor too.
    int a = divisor->cube1->first_col->col_num ^ 1, b = divisor->cube2->first_col->col_num ^ 1;

    /* counted again only when one of the two columns changed since */
    long stamps[2] = {set ? ddset_column_stamp(set, a) : -1, set ? ddset_column_stamp(set, b) : -1};
    // A stored count is reused only with a set at hand; a negative count is never reused.
    if (set && divisor->complement_count >= 0 && stamps[0] == divisor->complement_stamps[0] &&
        stamps[1] == divisor->complement_stamps[1])
        return divisor->complement_count;
    divisor->complement_count = (int)fx_rows_with_both(M, a, b).size();
    divisor->complement_stamps[0] = stamps[0];
    divisor->complement_stamps[1] = stamps[1];
    return divisor->complement_count;
}

int fx_compute_divisor_weight(sm_matrix_t* M, ddivisor_t* divisor) {
    return fx_divisor_base_weight(divisor) + fx_kind0_complement_count(M, divisor);
}

std::vector<sm_row_t*> fx_rows_with_both(sm_matrix_t* M, int c1, int c2) {
    std::vector<sm_row_t*> rows;
    // A complement column can lie beyond the matrix or be missing when that literal occurs
    // nowhere; the result is then empty.
    if (c1 < 0 || c2 < 0 || c1 >= M->cols_size || c2 >= M->cols_size)
        return rows;
    sm_col_t* col1 = M->cols[c1];
    sm_col_t* col2 = M->cols[c2];
    if (!col1 || !col2)
        return rows;
    sm_element_t* e1 = col1->first_row;
    sm_element_t* e2 = col2->first_row;
    // Merges two columns sorted by row number, so the result is in row order too: rows 1, 4, 7 and
    // 4, 5, 7 give 4 and 7.
    while (e1 && e2) {
        if (e1->row_num < e2->row_num) {
            e1 = e1->next_row;
        } else if (e2->row_num < e1->row_num) {
            e2 = e2->next_row;
        } else {
            rows.push_back(M->rows[e1->row_num]);
            e1 = e1->next_row;
            e2 = e2->next_row;
        }
    }
    return rows;
}

// Takes all rows from first_row to the end of the matrix as the node's, so it must run before rows
// of another node are added behind them. Returns 1 when time ran out, else 0.
int extract_ddivisor(sm_matrix_t* M, int node_index, int first_row, ddset_t* set) {
    /* the node's rows */
    std::vector<sm_row_t*> rows;
    for (sm_row_t* row = M->last_row; row && row->row_num >= first_row; row = row->prev_row)
        rows.push_back(row);
    std::reverse(rows.begin(), rows.end());
    // Done before the early return below, so that a node with a single row gets its cube record as
    // well.
    for (sm_row_t* row : rows) {
        sm_cube_t* cube = sm_cube_alloc();
        cube->node_index = node_index;
        row->user_word = cube;
    }
    if (rows.size() < 2)
        return 0;

    /* the node's cube list */
    fx_row_list_t* cubes = ddset_node_cubes(set, node_index);
    for (sm_row_t* row : rows) {
        cubes->push_back(row);
        row_cube(row)->handle = std::prev(cubes->end());
        row_cube(row)->listed = true;
    }

    /* every pair of cubes, in row order */
    for (std::size_t i = 0; i < rows.size(); i++)
        for (std::size_t j = i + 1; j < rows.size(); j++) {
            ddivisor_cell_t* cell = gen_ddivisor_cell(rows[i], rows[j], node_index);
            ddivisor_t* divisor = cell->divisor;
            // Such a pair never reaches the set, so both its divisor and its cell are freed here.
            if (ddivisor_degenerate(divisor) ||
                (FX_DELETE && (divisor->cube1->length > LENGTH1 || divisor->cube2->length > LENGTH2))) {
                ddivisor_free(divisor);
                ddivisor_cell_free(cell);
            } else {
                // May free the divisor in favour of an equal one, so the local pointer must not be
                // used afterwards.
                check_append(divisor, cell, set);
                link_cell_to_cubes(cell);
            }
            // Tested after the pair is fully linked, so a timeout leaves later pairs out but none
            // half entered.
            if (twocube_timeout_occured)
                return 1;
        }
    return 0;
}

void fx_pair_new_rows(ddset_t* set, int node_index, const std::vector<sm_row_t*>& rows) {
    fx_row_list_t* cubes = ddset_node_cubes(set, node_index);
    if (ONE_PASS) {
        /* only with the later new rows, only into divisors that exist */
        for (std::size_t i = 0; i < rows.size(); i++)
            for (std::size_t j = i + 1; j < rows.size(); j++) {
                ddivisor_cell_t* cell = gen_ddivisor_cell(rows[i], rows[j], node_index);
                // Without a match check_exist has already freed both the cell and its divisor, so
                // the cell may be linked only on success.
                if (check_exist(cell->divisor, cell, set))
                    link_cell_to_cubes(cell);
            }
    }
    for (sm_row_t* row : rows) {
        /* with every cube of the node so far */
        if (!ONE_PASS)
            for (sm_row_t* other : *cubes) {
                ddivisor_cell_t* cell = gen_ddivisor_cell(other, row, node_index);
                check_append(cell->divisor, cell, set);
                link_cell_to_cubes(cell);
            }
        // Appended after its own pairing, so a row never meets itself but later new rows meet it:
        // with cubes A, B and new C, D the pairs are AC, BC, AD, BD, CD.
        cubes->push_back(row);
        row_cube(row)->handle = std::prev(cubes->end());
        row_cube(row)->listed = true;
    }
}
