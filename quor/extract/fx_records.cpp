// Allocation of the records of fast extraction: cube records, double-cube
// divisors, occurrence cells and the divisor set with its hash buckets.
#include "extract/fx_internal.h"

sm_cube_t* sm_cube_alloc() { return new sm_cube_t(); }

void sm_cube_free(sm_cube_t* cube) { delete cube; }

ddivisor_t* ddivisor_alloc() { return new ddivisor_t(); }

void ddivisor_free(ddivisor_t* divisor) {
    if (!divisor)
        return;
    if (divisor->cube1)
        sm_row_free(divisor->cube1);
    if (divisor->cube2)
        sm_row_free(divisor->cube2);
    delete divisor;
}

ddivisor_cell_t* ddivisor_cell_alloc() { return new ddivisor_cell_t(); }

void ddivisor_cell_free(ddivisor_cell_t* cell) { delete cell; }

ddset_t* ddset_alloc_init() {
    ddset_t* set = new ddset_t();
    return set;
}

fx_row_list_t* ddset_node_cubes(ddset_t* set, int node_index) {
    if ((int)set->node_cube_set.size() <= node_index)
        set->node_cube_set.resize(node_index + 1, nullptr);
    if (!set->node_cube_set[node_index])
        set->node_cube_set[node_index] = new fx_row_list_t();
    return set->node_cube_set[node_index];
}

void ddset_touch_column(ddset_t* set, int column) {
    if ((int)set->col_stamp.size() <= column)
        set->col_stamp.resize(column + 1, 0);
    set->col_stamp[column]++;
    if (set->touched_columns)
        set->touched_columns->push_back(column);

    /* the divisors a + b with a' or b' in this column */
    auto found = set->kind0_by_complement.find(column);
    if (found != set->kind0_by_complement.end())
        for (ddivisor_t* divisor : found->second)
            ddset_mark_changed(divisor, set);
}

long ddset_column_stamp(ddset_t* set, int column) {
    return column < (int)set->col_stamp.size() ? set->col_stamp[column] : 0;
}

void ddset_free(ddset_t* set) {
    /* every divisor with its cells (the cube records, freed after the set,
       keep only stale pointers to them) */
    for (ddivisor_t* divisor : set->divisors) {
        for (ddivisor_cell_t* cell : divisor->cells)
            ddivisor_cell_free(cell);
        divisor->cells.clear();
        ddivisor_free(divisor);
    }
    set->divisors.clear();

    /* the node cube lists */
    for (fx_row_list_t* cubes : set->node_cube_set)
        delete cubes;
    delete set;
}

void fx_free_cubes(sm_matrix_t* M) {
    for (sm_row_t* row = M->first_row; row; row = row->next_row) {
        sm_cube_free(row_cube(row));
        row->user_word = nullptr;
    }
}
