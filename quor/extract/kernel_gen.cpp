// Kernels of a node as prime rectangles of its cube-literal matrix, and its
// sub-kernels as prime rectangles of its kernel-cube matrix.
#include <vector>

#include "extract/extract_internal.h"

namespace {

struct kernel_walk_t {
    ex_kernel_fn_t fn;
    void* arg;
};

// The kernel is the sub-matrix, the co-kernel the rectangle's columns.
int report_kernel(sm_matrix_t* sub, rect_t* rect, void* arg) {
    kernel_walk_t* walk = (kernel_walk_t*)arg;
    node_t* kernel = ex_sm_to_node(sub);
    node_t* co_kernel = cubes_to_node(&rect->cols, 1);
    if (rect->cols->length == 0) {
        node_free(co_kernel);
        co_kernel = node_constant(1);
    }
    return walk->fn(kernel, co_kernel, walk->arg);
}

// A sub-kernel needs at least one kernel and one kernel cube.
int report_subkernel(sm_matrix_t*, rect_t* rect, void* arg) {
    if (rect->rows->length == 0 || rect->cols->length == 0)
        return 1;
    kernel_walk_t* walk = (kernel_walk_t*)arg;
    return walk->fn(ex_rect_to_kernel(rect), ex_rect_to_cokernel(rect), walk->arg);
}

} // namespace

void ex_kernel_gen(node_t* node, ex_kernel_fn_t fn, void* arg) {
    /* the node's matrix */
    ex_setup_globals_single(node);
    sm_matrix_t* M = sm_allocate();
    ex_node_to_sm(node, M);

    /* every prime rectangle is a kernel */
    kernel_walk_t walk = {fn, arg};
    gen_all_rectangles(M, report_kernel, &walk);

    free_value_cells(M);
    sm_free_space(M);
    ex_free_globals(0);
}

void ex_kernel_cube_matrix_of_node(node_t* node, int all) {
    ex_setup_globals_single(node);
    kernel_extract_init();
    sm_matrix_t* M = sm_allocate();
    ex_node_to_sm(node, M);
    kernel_extract(M, 0, all);
    free_value_cells(M);
    sm_free_space(M);
}

void ex_subkernel_gen(node_t* node, ex_kernel_fn_t fn, int all, void* arg) {
    /* the node's kernel-cube matrix */
    ex_kernel_cube_matrix_of_node(node, all);

    /* every prime rectangle of it is a sub-kernel */
    kernel_walk_t walk = {fn, arg};
    gen_all_rectangles(kernel_cube_matrix, report_subkernel, &walk);

    kernel_extract_free();
    ex_free_globals(0);
}

node_t* ex_rect_to_kernel(rect_t* rect) {
    std::vector<sm_row_t*> cubes;
    for (sm_element_t* e = rect->cols->first_col; e; e = e->next_col)
        cubes.push_back(cubeindex_getcube(kernel_cube_table, e->col_num));
    return cubes_to_node(cubes.data(), (int)cubes.size());
}

node_t* ex_rect_to_cokernel(rect_t* rect) {
    std::vector<sm_row_t*> cubes;
    for (sm_element_t* e = rect->rows->first_row; e; e = e->next_row)
        cubes.push_back(array_item(sm_row_t*, co_kernel_table, e->row_num));
    return cubes_to_node(cubes.data(), (int)cubes.size());
}
