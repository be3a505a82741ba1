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
    set->node_cube_set = sm_row_alloc();
    return set;
}

fx_row_list_t* ddset_node_cubes(ddset_t* set, int node_index) {
    sm_element_t* element = sm_row_insert(set->node_cube_set, node_index);
    if (!element->user_word)
        element->user_word = new fx_row_list_t();
    return (fx_row_list_t*)element->user_word;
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
    for (sm_element_t* e = set->node_cube_set->first_col; e; e = e->next_col)
        delete (fx_row_list_t*)e->user_word;
    sm_row_free(set->node_cube_set);
    delete set;
}

void fx_free_cubes(sm_matrix_t* M) {
    for (sm_row_t* row = M->first_row; row; row = row->next_row) {
        sm_cube_free(row_cube(row));
        row->user_word = nullptr;
    }
}
