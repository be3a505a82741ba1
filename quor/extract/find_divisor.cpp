// Divisors of one node: the best sub-kernel by a rectangle choice, and the
// quick divisor by repeated division by the most frequent literal.
#include "extract/extract_internal.h"
#include "util/util.h"

node_t* ex_find_divisor(node_t* node, int all, int choice) {
    /* the node's kernel-cube matrix with its costs */
    ex_kernel_cube_matrix_of_node(node, all);
    kernel_extract_end();

    /* no kernel, or the function itself alone */
    node_t* divisor = nullptr;
    int kernels = kernel_cube_matrix->nrows;
    bool only_itself = kernels == 1 && array_item(sm_row_t*, co_kernel_table, 0)->length == 0;
    if (kernels > 0 && !only_itself) {
        /* the best sub-kernel */
        rect_t* rect =
            choose_subkernel(kernel_cube_matrix, global_row_cost, global_col_cost, choice);
        if (rect->rows->length > 0 && rect->cols->length > 0)
            divisor = ex_rect_to_kernel(rect);
        rect_free(rect);
    }

    kernel_extract_free();
    ex_free_globals(0);
    return divisor;
}

namespace {

// The literal node of the most frequent literal of p (scanned from the last
// fanin's complement down to the first fanin's literal, the first of the
// largest count winning) when it occurs in two cubes or more, else null.
node_t* most_frequent_literal(node_t* p) {
    int* counts = node_literal_count(p);
    int best = -1;
    for (int i = 2 * p->nin - 1; i >= 0; i--)
        if (best < 0 || counts[i] > counts[best])
            best = i;
    node_t* literal = best >= 0 && counts[best] >= 2
                          ? node_literal(p->fanin[best / 2], best % 2 == 0 ? 1 : 0)
                          : nullptr;
    FREE(counts);
    return literal;
}

} // namespace

node_t* ex_find_divisor_quick(node_t* node) {
    node_t* p = node_dup(node);
    int divisions = 0;
    for (node_t* literal; (literal = most_frequent_literal(p)) != nullptr; divisions++) {
        node_t* quotient = node_div(p, literal, nullptr);
        node_free(literal);
        node_free(p);
        p = quotient;
    }
    if (divisions > 0)
        return p;
    node_free(p);
    return nullptr;
}
