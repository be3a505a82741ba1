// Kernel extraction over a whole network: common sub-kernels of the
// kernel-cube matrix become new nodes, chosen one rectangle at a time.
#include <cstdio>
#include <unordered_set>

#include "extract/extract_internal.h"
#include "quor.h"

int kernel_extract_debug = 0;

namespace {

// The divisor: one row per kernel cube of the rectangle.
sm_matrix_t* subkernel_matrix(rect_t* rect) {
    sm_matrix_t* D = sm_allocate();
    int row = 0;
    for (sm_element_t* c = rect->cols->first_col; c; c = c->next_col)
        sm_copy_row(D, row++, cubeindex_getcube(kernel_cube_table, c->col_num));
    return D;
}

// Creates the sub-kernel's node and re-expresses the nodes the rectangle
// covers with it; with overlapping factors each gets its covered cubes back
// first.
void divide_covered_nodes(rect_t* rect, bool overlap) {
    sm_matrix_t* D = subkernel_matrix(rect);
    array_t* rows = nullptr;
    array_t* targets = overlap ? find_rectangle_fanout_cubes(kernel_cube_matrix, rect, &rows)
                               : find_rectangle_fanout(kernel_cube_matrix, rect);
    ex_divide_function_into_network(D, targets, rows, kernel_extract_debug);
    if (rows) {
        for (int i = 0; i < array_length(rows); i++)
            sm_row_free(array_item(sm_row_t*, rows, i));
        array_free(rows);
    }
    array_free(targets);
    sm_free_space(D);
}

// Whether some node cube of the rectangle still counts (overlapping
// extraction zeroes the cubes it has used).
bool covers_unused_cube(rect_t* rect) {
    bool unused = false;
    for_each_rect_element(kernel_cube_matrix, rect,
                          [&](sm_element_t* e) { unused = unused || element_value(e) > 0; });
    return unused;
}

void zero_covered_cubes(rect_t* rect) {
    for_each_rect_element(kernel_cube_matrix, rect,
                          [](sm_element_t* e) { element_value_cell(e)->value = 0; });
}

// Removes the rectangle and every element standing for a node cube it
// covers, releasing their value cells.
void remove_divided_cubes(rect_t* rect) {
    std::unordered_set<value_cell_t*> divided;
    for_each_rect_element(kernel_cube_matrix, rect,
                          [&](sm_element_t* e) { divided.insert(element_value_cell(e)); });
    sm_row_t* next_row;
    for (sm_row_t* row = kernel_cube_matrix->first_row; row; row = next_row) {
        next_row = row->next_row;
        sm_element_t* next;
        for (sm_element_t* e = row->first_col; e; e = next) {
            next = e->next_col;
            value_cell_t* cell = element_value_cell(e);
            if (divided.count(cell)) {
                value_cell_free(cell);
                sm_remove_element(kernel_cube_matrix, e);
            }
        }
    }
}

int kernel_extract_loop(int threshold, int choice, bool overlap) {
    /* the matrix as it stands, and its costs */
    if (kernel_extract_debug)
        print_kernel_cube_matrix(kernel_extract_debug);
    kernel_extract_end();

    int total = 0;
    for (;;) {
        /* the best rectangle, while it pays; an overlapping rectangle whose
           cubes have all been used already adds nothing new */
        rect_t* rect =
            choose_subkernel(kernel_cube_matrix, global_row_cost, global_col_cost, choice);
        if (rect->rows->length == 0 || rect->cols->length == 0 || rect->value <= threshold ||
            (overlap && !covers_unused_cube(rect))) {
            rect_free(rect);
            break;
        }

        /* its sub-kernel as a new node of the network */
        divide_covered_nodes(rect, overlap);
        if (kernel_extract_debug) {
            fprintf(quorout, "subkernel rectangle is %d by %d with value %d\n", rect->rows->length,
                    rect->cols->length, rect->value);
            if (kernel_extract_debug > 1)
                print_subkernel(rect);
        }

        /* the node cubes it covered count no more */
        if (overlap)
            zero_covered_cubes(rect);
        else
            remove_divided_cubes(rect);
        total += rect->value;
        rect_free(rect);
        if (!overlap && kernel_cube_matrix->nrows == 0)
            break;
    }
    return total;
}

} // namespace

int sparse_kernel_extract(int threshold, int choice) {
    return kernel_extract_loop(threshold, choice, false);
}

int overlapping_kernel_extract(int threshold, int choice) {
    return kernel_extract_loop(threshold, choice, true);
}
