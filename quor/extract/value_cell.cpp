// Value cells: the reference-counted user words of extraction matrices.
#include "extract/extract.h"
#include "util/util.h"

// A cell starts with one reference; every further element sharing it needs ref_count raised, since
// free_value_cells releases once per element.
value_cell_t* value_cell_alloc() {
    value_cell_t* cell = ALLOC(value_cell_t, 1);
    cell->value = 1;
    cell->node_index = -1;
    cell->cube_number = 0;
    cell->ref_count = 1;
    return cell;
}

void value_cell_free(value_cell_t* cell) {
    // From ref_count 2, the first call leaves 1 and keeps the cell; the second frees it.
    if (--cell->ref_count == 0)
        FREE(cell);
}

void free_value_cells(sm_matrix_t* M) {
    for (sm_row_t* row = M->first_row; row; row = row->next_row)
        for (sm_element_t* element = row->first_col; element; element = element->next_col)
            if (element->user_word) {
                value_cell_free((value_cell_t*)element->user_word);
                // Cleared so a repeated pass skips this element instead of releasing its reference
                // again.
                element->user_word = nullptr;
            }
}
