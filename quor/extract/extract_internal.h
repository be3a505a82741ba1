// Internals of the extract package shared between its files.
#pragma once

#include "extract/extract.h"

// During kernel_extract of one node: by row number, the value cell of each
// of the node's cubes.
extern array_t* function_cubes;

// The value cell of an element of an extraction matrix, and its value.
inline value_cell_t* element_value_cell(sm_element_t* element) {
    return (value_cell_t*)element->user_word;
}

inline int element_value(sm_element_t* element) { return element_value_cell(element)->value; }

// A new node in no network with one cube per given row of literal columns
// (an empty row is the cube without literals) over one fanin per node of
// their columns, in column order.
node_t* cubes_to_node(sm_row_t* const* cubes, int count);

// Registers print_kernel, _gdiv and _qdiv.
void extract_register_kernel_commands();

// Sets up the shared state for the one node and builds its kernel-cube
// matrix with its costs (kernels of all levels when `all` is set); the
// caller ends it with kernel_extract_end.
void ex_kernel_cube_matrix_of_node(node_t* node, int all);
