// Internals of the extract package shared between its files.
#pragma once

#include <algorithm>
#include <vector>

#include "extract/extract.h"
#include "util/util.h"

// During kernel_extract of one node: by row number, the value cell of each
// of the node's cubes.
extern array_t* function_cubes;

// The value cell of an element of an extraction matrix, and its value.
inline value_cell_t* element_value_cell(sm_element_t* element) {
    return (value_cell_t*)element->user_word;
}

inline int element_value(sm_element_t* element) { return element_value_cell(element)->value; }

// Calls visit(element) for every element of M in the rectangle, row by row.
template <typename Visit> void for_each_rect_element(sm_matrix_t* M, rect_t* rect, Visit visit) {
    for (sm_element_t* r = rect->rows->first_row; r; r = r->next_row) {
        sm_element_t* c = rect->cols->first_col;
        for (sm_element_t* e = M->rows[r->row_num]->first_col; e && c; e = e->next_col) {
            while (c && c->col_num < e->col_num)
                c = c->next_col;
            if (c && c->col_num == e->col_num)
                visit(e);
        }
    }
}

// A new node in no network with one cube per given row of literal columns
// (an empty row is the cube without literals) over one fanin per node of
// their columns, in column order.
node_t* cubes_to_node(sm_row_t* const* cubes, int count);

// The same for cubes given as one list of literal columns, cube c ending
// before ends[c], where column 2i stands for node_of(i) and 2i + 1 for its
// complement.
template <typename NodeOf>
node_t* columns_to_node(const std::vector<int>& columns, const std::vector<int>& ends, NodeOf node_of) {
    /* one fanin per node of the literal columns, in column order */
    std::vector<int> node_indices;
    for (int column : columns)
        node_indices.push_back(column / 2);
    std::sort(node_indices.begin(), node_indices.end());
    node_indices.erase(std::unique(node_indices.begin(), node_indices.end()), node_indices.end());
    int nin = (int)node_indices.size();
    node_t** fanin = nin ? ALLOC(node_t*, nin) : nullptr;
    std::vector<int> position(nin ? node_indices.back() + 1 : 0);
    for (int p = 0; p < nin; p++) {
        fanin[p] = node_of(node_indices[p]);
        position[node_indices[p]] = p;
    }

    /* one cube per list: a positive literal leaves part 2p + 1, a
       complemented one part 2p */
    int count = (int)ends.size();
    set_family_t* F = sf_new(count > 0 ? count : 1, 2 * nin);
    for (int c = 0, first = 0; c < count; first = ends[c++]) {
        set_t cube = set_fill(sf_set(F, F->count++), 2 * nin);
        for (int k = first; k < ends[c]; k++) {
            int p = position[columns[k] / 2];
            set_remove(cube, columns[k] % 2 == 0 ? 2 * p : 2 * p + 1);
        }
    }

    node_t* node = node_create(F, fanin, nin);
    node->fanins_distinct = 1;
    return node;
}

// Registers print_kernel, _gdiv and _qdiv.
void extract_register_kernel_commands();

// Sets up the shared state for the one node and builds its kernel-cube
// matrix with its costs (kernels of all levels when `all` is set); the
// caller ends it with kernel_extract_end.
void ex_kernel_cube_matrix_of_node(node_t* node, int all);

// Debug output of kernel extraction on quorout: the kernel-cube matrix (in
// full at level 99) and its size, and a chosen sub-kernel with the
// co-kernels of its rows.
void print_kernel_cube_matrix(int debug);
void print_subkernel(rect_t* rect);

// Registers gkx and gcx.
void extract_register_network_commands();

// Registers fx.
void extract_register_fx_command();
