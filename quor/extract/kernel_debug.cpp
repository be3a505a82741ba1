// Debug output of kernel extraction: the kernel-cube matrix as a picture,
// as a kernel list and in gross detail, its size, and a chosen sub-kernel.
#include <cstdio>
#include <vector>

#include "extract/extract_internal.h"
#include "quor.h"

namespace {

// "a b' c": the literals of a cube by node name, "'" for the complement.
void print_literals(sm_row_t* cube) {
    for (sm_element_t* e = cube->first_col; e; e = e->next_col)
        fprintf(quorout, "%s%s%s", e == cube->first_col ? "" : " ",
                ex_map_index_to_name(e->col_num / 2), e->col_num % 2 ? "'" : "");
}

// Cubes as literal lists joined by " + ".
void print_cubes(const std::vector<sm_row_t*>& cubes) {
    for (std::size_t i = 0; i < cubes.size(); i++) {
        if (i > 0)
            fputs(" + ", quorout);
        print_literals(cubes[i]);
    }
}

// The kernel cubes of the given columns of the kernel-cube matrix.
std::vector<sm_row_t*> kernel_cubes(sm_row_t* columns) {
    std::vector<sm_row_t*> cubes;
    for (sm_element_t* e = columns->first_col; e; e = e->next_col)
        cubes.push_back(cubeindex_getcube(kernel_cube_table, e->col_num));
    return cubes;
}

sm_row_t* co_kernel_of(int row) { return array_item(sm_row_t*, co_kernel_table, row); }

void print_kernel_list() {
    fputs("\nKernels are\n", quorout);
    for (sm_row_t* row = kernel_cube_matrix->first_row; row; row = row->next_row) {
        fprintf(quorout, "kernel %3d: ", row->row_num);
        print_cubes(kernel_cubes(row));
        fputs("  (co-kernel=", quorout);
        print_literals(co_kernel_of(row->row_num));
        fputs(")\n", quorout);
    }
}

// Every element with the node cube its value cell stands for.
void print_gross_detail() {
    fputs("\nkernels are (gross detail)\n", quorout);
    for (sm_row_t* row = kernel_cube_matrix->first_row; row; row = row->next_row) {
        fprintf(quorout, "kernel %d: co-kernel:  ", row->row_num);
        print_literals(co_kernel_of(row->row_num));
        for (sm_element_t* e = row->first_col; e; e = e->next_col) {
            value_cell_t* cell = element_value_cell(e);
            fprintf(quorout, "\n    col=%3d quor-fct=%-10s cube=%2d literals=%2d:  ", e->col_num,
                    ex_map_index_to_name(cell->node_index), cell->cube_number, cell->value);
            print_literals(cubeindex_getcube(kernel_cube_table, e->col_num));
        }
        fputc('\n', quorout);
    }
}

} // namespace

void print_kernel_cube_matrix(int debug) {
    sm_matrix_t* M = kernel_cube_matrix;

    /* at level 99 the whole matrix, three ways */
    if (debug == 99) {
        fputs("Kernel cube matrix is\n", quorout);
        sm_print(quorout, M);
        print_kernel_list();
        print_gross_detail();
    }

    /* its size; an empty matrix counts as not sparse at all */
    int elements = sm_num_elements(M);
    double cells = (double)M->nrows * M->ncols;
    fprintf(quorout, "kernel-cube matrix is %d by %d (%d nonzero, %4.3f%% sparse)\n", M->nrows,
            M->ncols, elements, cells > 0 ? 100.0 * elements / cells : 0.0);
}

void print_subkernel(rect_t* rect) {
    fputs("subkernel: ", quorout);
    print_cubes(kernel_cubes(rect->cols));
    std::vector<sm_row_t*> co_kernels;
    for (sm_element_t* r = rect->rows->first_row; r; r = r->next_row)
        co_kernels.push_back(co_kernel_of(r->row_num));
    fputs("\nco-kernel: ", quorout);
    print_cubes(co_kernels);
    fputc('\n', quorout);
}
