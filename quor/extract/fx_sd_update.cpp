// Single-cube extraction: the rows holding both literals take the new node's
// literal instead, and the occurrences of those rows are updated in place
// (sd_modify), splitting or rebuilding the divisors whose cubes changed.
#include <algorithm>

#include "extract/fx_internal.h"
#include "util/util.h"

namespace {

const char fast_extract_source[] = "extract/fast_extract";

int common_count(sm_row_t* row1, sm_row_t* row2) {
    int count = 0;
    sm_element_t* e1 = row1->first_col;
    sm_element_t* e2 = row2->first_col;
    while (e1 && e2) {
        if (e1->col_num < e2->col_num) {
            e1 = e1->next_col;
        } else if (e2->col_num < e1->col_num) {
            e2 = e2->next_col;
        } else {
            count++;
            e1 = e1->next_col;
            e2 = e2->next_col;
        }
    }
    return count;
}

bool holds(sm_row_t* row, int column) { return sm_row_find(row, column) != nullptr; }

// Gives the divisor the cubes of its first cell's rows without their common
// literals, the shorter first.
void cubes_from_first_cell(ddivisor_t* divisor) {
    if (divisor->cube1)
        sm_row_free(divisor->cube1);
    if (divisor->cube2)
        sm_row_free(divisor->cube2);
    ddivisor_cell_t* first = divisor->cells.front();
    int base;
    ddivisor_t* cubes = gen_ddivisor(first->row1, first->row2, &base);
    divisor->cube1 = cubes->cube1;
    divisor->cube2 = cubes->cube2;
    divisor->complement_count = -1;
    cubes->cube1 = cubes->cube2 = nullptr;
    ddivisor_free(cubes);
}

// Finishes a divisor made by the update: freed without cells, else given its
// cubes and kind and appended to the list and its bucket (no merging).
void sd_mod_new_divisor(ddivisor_t* divisor, ddset_t* set) {
    if (!divisor)
        return;
    if (divisor->cells.empty()) {
        ddivisor_free(divisor);
        return;
    }
    cubes_from_first_cell(divisor);
    ddset_put_in_list(divisor, set);
    decide_dtype(divisor);
    ddset_put_in_bucket(divisor, set);
}

bool shares_complement(ddivisor_t* divisor) {
    return divisor->dtype == DTYPE_SAME_VARIABLES || divisor->dtype == DTYPE_ONE_VARIABLE;
}

ddivisor_t* new_marked_divisor(int mark) {
    ddivisor_t* divisor = ddivisor_alloc();
    divisor->mark = (int8_t)mark;
    return divisor;
}

// The common part of the occurrence lost a literal: the cells of d that hold
// x move to new divisors (the complement occurrences of kinds 1 and 2 to a
// second one).
void split_divisor(ddivisor_t* d, ddset_t* set, int x) {
    d->mark = 2;
    d->status = 2;
    ddset_mark_changed(d, set);
    ddivisor_t* A = new_marked_divisor(2);
    ddivisor_t* B = shares_complement(d) ? new_marked_divisor(2) : nullptr;
    std::vector<ddivisor_cell_t*> cells(d->cells.begin(), d->cells.end());
    for (ddivisor_cell_t* cell : cells) {
        if (!holds(cell->row1, x) && !holds(cell->row2, x))
            continue;
        unlink_cell_from_divisor(cell);
        cell->base--;
        if (B && cell->phase == 1) {
            cell->phase = 0;
            link_cell_to_divisor(cell, B);
        } else {
            link_cell_to_divisor(cell, A);
        }
    }
    if (d->cells.empty())
        ddset_remove_divisor(d, set);
    sd_mod_new_divisor(A, set);
    sd_mod_new_divisor(B, set);
}

// One cube of d itself gained x: d is rebuilt (its complement occurrences of
// kinds 1 and 2 moving to a divisor of their own).
void rebuild_divisor(ddivisor_t* d, ddset_t* set) {
    d->mark = 3;
    d->status = 2;
    ddset_mark_changed(d, set);
    ddset_leave_bucket(d, set);
    if (shares_complement(d)) {
        ddivisor_t* C = new_marked_divisor(3);
        std::vector<ddivisor_cell_t*> cells(d->cells.begin(), d->cells.end());
        for (ddivisor_cell_t* cell : cells) {
            if (cell->phase != 1)
                continue;
            unlink_cell_from_divisor(cell);
            cell->phase = 0;
            link_cell_to_divisor(cell, C);
        }
        sd_mod_new_divisor(C, set);
    }
    if (d->cells.empty()) {
        ddset_remove_divisor(d, set);
        return;
    }
    cubes_from_first_cell(d);
    decide_dtype(d);
    ddset_put_in_bucket(d, set);
}

// Examines one occurrence of a changed row after the rewrite with column x.
void sd_check_affected(ddivisor_cell_t* cell, ddset_t* set, int x) {
    ddivisor_t* d = cell->divisor;
    if (d->mark == 1) {
        cell->base--;
        d->weight--;
        ddset_mark_changed(d, set);
        return;
    }
    if (d->mark != 0)
        return;
    bool in1 = holds(cell->row1, x), in2 = holds(cell->row2, x);
    if (in1 && in2) {
        /* the literals were common to both: only the common part shrank */
        cell->base--;
        d->weight--;
        d->mark = 1;
        ddset_mark_changed(d, set);
        return;
    }
    if (!in1 && !in2)
        fail(fast_extract_source, __LINE__, "This is not impossible \n");
    int common = common_count(cell->row1, cell->row2);
    if (common > cell->base)
        fail(fast_extract_source, __LINE__, "This is impossible\n");
    if (common < cell->base)
        split_divisor(d, set, x);
    else
        rebuild_divisor(d, set);
}

// Updates the occurrences of the changed rows: each is collected once, linked
// again to its cubes and examined.
void sd_modify(const std::vector<sm_row_t*>& rows, ddset_t* set, int x) {
    std::vector<ddivisor_cell_t*> collected;
    for (sm_row_t* row : rows) {
        std::vector<ddivisor_cell_t*> cells(row_cube(row)->cells.begin(), row_cube(row)->cells.end());
        for (ddivisor_cell_t* cell : cells) {
            unlink_cell_from_cubes(cell);
            collected.push_back(cell);
        }
    }
    for (ddivisor_cell_t* cell : collected) {
        link_cell_to_cubes(cell);
        sd_check_affected(cell, set, x);
    }
}

} // namespace

void fx_rewrite_rows(sm_matrix_t* M, ddset_t* set, const std::vector<sm_row_t*>& rows, int x, int c1,
                     int c2) {
    for (sm_row_t* row : rows) {
        sm_insert(M, row->row_num, x);
        sm_remove(M, row->row_num, c1);
        sm_remove(M, row->row_num, c2);
    }
    for (int column : {x, c1, c2})
        ddset_touch_column(set, column);
    sd_modify(rows, set, x);
}

void fx_extract_sdivisor(sm_matrix_t* M, ddset_t* set, sdivisor_t* s) {
    std::vector<sm_row_t*> rows = fx_rows_with_both(M, s->col1, s->col2);

    /* the node of the cube, and the owners re-expressed with it */
    sm_row_t* cube = sm_row_alloc();
    sm_row_insert(cube, s->col1);
    sm_row_insert(cube, s->col2);
    node_t* node = cubes_to_node(&cube, 1);
    sm_row_free(cube);
    std::vector<int> owners;
    for (sm_row_t* row : rows)
        if (std::find(owners.begin(), owners.end(), row_cube(row)->node_index) == owners.end())
            owners.push_back(row_cube(row)->node_index);
    if (fx_reexpress(owners, node, 0, "In sd_reexpress\n") == 0) {
        /* nothing divided: the network is unchanged; the rows leave the
           matrix so that the pair is not offered again */
        node_free(node);
        for (sm_row_t* row : rows)
            fx_delete_row(M, set, row, nullptr);
        return;
    }
    int n = fx_add_node(node);
    fx_rewrite_rows(M, set, rows, 2 * n, s->col1, s->col2);
}
