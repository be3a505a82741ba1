// Conversions between node covers and cube-literal matrices: column 2i is
// the literal of the node with index i, column 2i + 1 its complement.
#include <algorithm>
#include <vector>

#include "extract/extract_internal.h"
#include "util/util.h"

namespace {

// The next free row number of a matrix.
int next_row_number(sm_matrix_t* M) { return M->last_row ? M->last_row->row_num + 1 : 0; }

// Appends the node's cubes as rows; with_cells gives each element a new
// value cell.
void node_cubes_to_sm(node_t* node, sm_matrix_t* M, bool with_cells) {
    int node_index = with_cells ? nodeindex_indexof(global_node_index, node) : -1;

    /* the literal column of each fanin */
    int* column = ALLOC(int, node->nin > 0 ? node->nin : 1);
    for (int i = 0; i < node->nin; i++)
        column[i] = 2 * nodeindex_indexof(global_node_index, node->fanin[i]);

    /* one row per cube that has a literal */
    int row = next_row_number(M);
    for (int c = 0; c < node->F->count; c++) {
        set_t cube = sf_set(node->F, c);
        bool added = false;
        for (int i = 0; i < node->nin; i++) {
            int literal = node_get_literal(cube, i);
            if (literal == 2)
                continue;
            sm_element_t* element = sm_insert(M, row, column[i] + (literal == 0 ? 1 : 0));
            if (with_cells && !element->user_word) { // a fanin given twice: one cell
                value_cell_t* cell = value_cell_alloc();
                cell->node_index = node_index;
                cell->cube_number = row;
                element->user_word = cell;
            }
            added = true;
        }
        if (added)
            row++;
    }
    FREE(column);
}

} // namespace

void ex_node_to_sm(node_t* node, sm_matrix_t* M) { node_cubes_to_sm(node, M, true); }

void fx_node_to_sm(node_t* node, sm_matrix_t* M) { node_cubes_to_sm(node, M, false); }

sm_matrix_t* ex_network_to_sm(network_t* network) {
    sm_matrix_t* M = sm_allocate();
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_INTERNAL)
            ex_node_to_sm(node, M);
    }
    return M;
}

node_t* cubes_to_node(sm_row_t* const* cubes, int count) {
    std::vector<int> columns, ends;
    for (int c = 0; c < count; c++) {
        for (sm_element_t* element = cubes[c]->first_col; element; element = element->next_col)
            columns.push_back(element->col_num);
        ends.push_back((int)columns.size());
    }
    return columns_to_node(columns, ends,
                           [](int i) { return nodeindex_nodeof(global_node_index, i); });
}

node_t* ex_sm_to_node(sm_matrix_t* M) {
    std::vector<sm_row_t*> rows;
    for (sm_row_t* row = M->first_row; row; row = row->next_row)
        rows.push_back(row);
    return cubes_to_node(rows.data(), (int)rows.size());
}

node_t* fx_sm_to_node(sm_matrix_t* M) { return ex_sm_to_node(M); }
