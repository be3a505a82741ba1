// The kernel-cube matrix: the kernels of nodes as rows over their distinct
// kernel cubes, with the co-kernel of each row and the row and column costs.
#include <vector>

#include "extract/extract_internal.h"
#include "util/util.h"

// Collects the kernels of one or more nodes into a single kernel-cube matrix held in globals.
// kernel_extract_init makes the empty tables, each kernel_extract call appends rows, and
// kernel_extract_end derives the costs, so it belongs after the last append. Row k, entry k of
// co_kernel_table and global_row_cost[k] describe the same kernel, while column j goes with cube j
// of kernel_cube_table and global_col_cost[j]. kernel_extract_free releases the whole set.
sm_matrix_t* kernel_cube_matrix = nullptr;
cubeindex_t* kernel_cube_table = nullptr;
array_t* co_kernel_table = nullptr;
// Set only while kernel_extract runs; indexed by row number of the node's matrix.
array_t* function_cubes = nullptr;
int* global_row_cost = nullptr;
int* global_col_cost = nullptr;

namespace {

struct kernel_record_arg_t {
    int all;
};

// Enters the kernel R (rows of the node's matrix) with co-kernel rect->cols
// as the next row of the kernel-cube matrix.
void record_kernel(sm_matrix_t* R, rect_t* rect) {
    // The co-kernel count doubles as the next free row, so the store at k that ends this function
    // is what keeps rows and co-kernels in step.
    int k = array_length(co_kernel_table);
    for (sm_row_t* row = R->first_row; row; row = row->next_row) {
        int j = cubeindex_getindex(kernel_cube_table, row);
        value_cell_t* cell = array_item(value_cell_t*, function_cubes, row->row_num);
        cell->ref_count++;
        /* two equal cubes of one kernel share an element: the cell it held
           before gives its reference back */
        sm_element_t* element = sm_insert(kernel_cube_matrix, k, j);
        if (element->user_word)
            value_cell_free((value_cell_t*)element->user_word);
        element->user_word = cell;
    }
    // A copy is stored because the rectangle walk frees rect once the callback has returned.
    array_store(sm_row_t*, co_kernel_table, k, sm_row_dup(rect->cols));
}

int record_if_wanted(sm_matrix_t* R, rect_t* rect, void* arg) {
    if (((kernel_record_arg_t*)arg)->all || ex_is_level0_kernel(R))
        record_kernel(R, rect);
    // Also 1 for a kernel that was skipped, so that the walk goes on to level-0 kernels nested
    // inside it.
    return 1;
}

} // namespace

void kernel_extract_init() {
    kernel_cube_matrix = sm_allocate();
    kernel_cube_table = cubeindex_alloc();
    co_kernel_table = array_make(sm_row_t*, 10);
    global_row_cost = nullptr;
    global_col_cost = nullptr;
}

void kernel_extract(sm_matrix_t* M, int node_index, int all) {
    if (M->nrows == 0)
        return;

    /* a value cell per cube of the node */
    function_cubes = array_make(value_cell_t*, M->nrows);
    for (sm_row_t* row = M->first_row; row; row = row->next_row) {
        value_cell_t* cell = value_cell_alloc();
        cell->value = row->length;
        cell->node_index = node_index;
        cell->cube_number = row->row_num;
        array_store(value_cell_t*, function_cubes, row->row_num, cell);
    }

    /* the kernels, as prime rectangles */
    kernel_record_arg_t arg = {all};
    gen_all_rectangles(M, record_if_wanted, &arg);

    /* the kernels hold their own references */
    for (int i = 0; i < array_length(function_cubes); i++) {
        // Entries can be null where the matrix has no row of that number.
        value_cell_t* cell = array_item(value_cell_t*, function_cubes, i);
        if (cell)
            value_cell_free(cell);
    }
    array_free(function_cubes);
    function_cubes = nullptr;
}

void kernel_extract_end() {
    int rows = array_length(co_kernel_table);
    int cols = cubeindex_size(kernel_cube_table);
    FREE(global_row_cost);
    FREE(global_col_cost);
    global_row_cost = ALLOC(int, rows > 0 ? rows : 1);
    global_col_cost = ALLOC(int, cols > 0 ? cols : 1);
    // A co-kernel of two literals costs 3, and an empty one costs 1.
    for (int k = 0; k < rows; k++)
        global_row_cost[k] = array_item(sm_row_t*, co_kernel_table, k)->length + 1;
    for (int j = 0; j < cols; j++)
        global_col_cost[j] = cubeindex_getcube(kernel_cube_table, j)->length;
}

void kernel_extract_free() {
    cubeindex_free(kernel_cube_table);
    kernel_cube_table = nullptr;
    for (int k = 0; k < array_length(co_kernel_table); k++)
        sm_row_free(array_item(sm_row_t*, co_kernel_table, k));
    array_free(co_kernel_table);
    co_kernel_table = nullptr;
    // The cells are reached through the matrix elements, so they go before the matrix does.
    free_value_cells(kernel_cube_matrix);
    sm_free_space(kernel_cube_matrix);
    kernel_cube_matrix = nullptr;
    FREE(global_row_cost);
    FREE(global_col_cost);
}

int ex_is_level0_kernel(sm_matrix_t* M) {
    if (M->nrows < 2)
        return 0;
    // A column longer than 1 is a literal shared by two cubes: ab + ac fails on a, while a + bc
    // passes.
    for (sm_col_t* col = M->first_col; col; col = col->next_col)
        if (col->length > 1)
            return 0;
    return 1;
}

// Leaves the tables filled for the caller, with both cost arrays still null because
// kernel_extract_end is not called.
void ex_kernel_cube_matrix_of_node(node_t* node, int all) {
    ex_setup_globals_single(node);
    kernel_extract_init();
    sm_matrix_t* M = sm_allocate();
    ex_node_to_sm(node, M);
    kernel_extract(M, 0, all);
    free_value_cells(M);
    sm_free_space(M);
}

node_t* ex_rect_to_kernel(rect_t* rect) {
    std::vector<sm_row_t*> cubes;
    for (sm_element_t* e = rect->cols->first_col; e; e = e->next_col)
        cubes.push_back(cubeindex_getcube(kernel_cube_table, e->col_num));
    return cubes_to_node(cubes.data(), (int)cubes.size());
}

// Rows of the rectangle index co_kernel_table, so this works only before kernel_extract_free.
node_t* ex_rect_to_cokernel(rect_t* rect) {
    std::vector<sm_row_t*> cubes;
    for (sm_element_t* e = rect->rows->first_row; e; e = e->next_row)
        cubes.push_back(array_item(sm_row_t*, co_kernel_table, e->row_num));
    return cubes_to_node(cubes.data(), (int)cubes.size());
}
