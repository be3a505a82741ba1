// Matrix rows of fast extraction: new rows with their cube records, deleted
// rows with their occurrences, and the new nodes that rows are rewritten with.
#include <cstdio>

#include "extract/fx_internal.h"
#include "quor.h"

// Keeps the matrix, the cube records and the divisor set in step as rows come and go. An appended
// row has a record but belongs to no cube list until it is listed, so deletion checks for that.
// Appending and deleting both touch the row's columns, which marks the kind-0 divisors counting on
// them for the next scan. Callers re-express the owners first and add the node only after a
// success, since its index fixes its literal columns.
sm_row_t* fx_append_row(sm_matrix_t* M, ddset_t* set, const std::vector<int>& columns, int node_index) {
    if (columns.empty())
        return nullptr;
    int row_num = M->last_row ? M->last_row->row_num + 1 : 0;
    for (int column : columns) {
        sm_insert(M, row_num, column);
        ddset_touch_column(set, column);
    }
    sm_row_t* row = M->rows[row_num];
    sm_cube_t* cube = sm_cube_alloc();
    cube->node_index = node_index;
    row->user_word = cube;
    return row;
}

void fx_list_rows(ddset_t* set, int node_index, const std::vector<sm_row_t*>& rows) {
    fx_row_list_t* cubes = ddset_node_cubes(set, node_index);
    for (sm_row_t* row : rows) {
        cubes->push_back(row);
        row_cube(row)->handle = std::prev(cubes->end());
        row_cube(row)->listed = true;
    }
}

void fx_delete_row(sm_matrix_t* M, ddset_t* set, sm_row_t* row, ddivisor_t* keep) {
    sm_cube_t* cube = row_cube(row);

    /* its occurrences leave their divisors */
    std::vector<ddivisor_cell_t*> cells(cube->cells.begin(), cube->cells.end());
    // Walks a copy, because unlinking takes each cell out of cube->cells.
    for (ddivisor_cell_t* cell : cells) {
        unlink_cell_from_cubes(cell);
        ddivisor_t* divisor = cell->divisor;
        unlink_cell_from_divisor(cell);
        ddivisor_cell_free(cell);
        divisor->status = 2;
        ddset_mark_changed(divisor, set);
        // An emptied divisor has no cells left to reach it, so freeing it here is harmless to
        // later iterations; keep stays for the caller to drop.
        if (!ONE_PASS && divisor != keep && divisor->cells.empty())
            ddset_remove_divisor(divisor, set);
    }

    /* the row leaves its node and the matrix */
    if (cube->listed) {
        set->node_cube_set[cube->node_index]->erase(cube->handle);
    }
    sm_cube_free(cube);
    row->user_word = nullptr;
    // Must precede sm_delrow, as it reads the row's elements.
    for (sm_element_t* e = row->first_col; e; e = e->next_col)
        ddset_touch_column(set, e->col_num);
    sm_delrow(M, row->row_num);
}

// Zero tells the caller to free the node instead of adding it.
int fx_reexpress(const std::vector<int>& owners, node_t* node, int complement, const char* place) {
    int successes = 0;
    for (int owner : owners)
        if (node_substitute(nodeindex_nodeof(global_node_index, owner), node, complement) == 1)
            successes++;
    if (successes < (int)owners.size()) {
        fprintf(quorout, "warning: divided only %d of %d\n", successes, (int)owners.size());
        fputs(place, quorout);
    }
    return successes;
}

// Index n gives literal columns 2n and 2n + 1: node 7 owns 14 and, for its complement, 15.
int fx_add_node(node_t* node) {
    network_add_node(global_network, node);
    return nodeindex_insert(global_node_index, node);
}
