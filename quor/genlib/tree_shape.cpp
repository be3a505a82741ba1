// The shape of expression trees: level counts, the shape order and the
// canonical order of children.
#include <algorithm>

#include "genlib/genlib.h"

// Measures expression trees and orders them by shape. The comparison sees child counts alone, not
// names, kinds or phases, and the canonical order sorts the children of each node with it.
void gl_compute_level(const gl_node_t* tree, int* a, int* b, int* depth) {
    if (tree->nsons == 0) {
        *a = 1;
        *b = 1;
        *depth = 0;
        return;
    }
    int a_total = 0, a_max = 0, b_total = 0, b_max = 0, depth_max = 0;
    for (int i = 0; i < tree->nsons; i++) {
        int son_a, son_b, son_depth;
        gl_compute_level(tree->sons[i], &son_a, &son_b, &son_depth);
        a_total += son_a;
        b_total += son_b;
        a_max = std::max(a_max, son_a);
        b_max = std::max(b_max, son_b);
        depth_max = std::max(depth_max, son_depth);
    }
    // For x*(y+z) the sum yields a=1, b=2, depth 1; the product then yields a=1+1=2, b=max(1,2)=2,
    // depth 2.
    if (gl_kind(tree) == GL_AND) {
        *a = a_total;
        *b = b_max;
    } else {
        *a = a_max;
        *b = b_total;
    }
    *depth = depth_max + 1;
}

int gl_compare_tree(const gl_node_t* x, const gl_node_t* y) {
    if (x->nsons != y->nsons)
        return x->nsons - y->nsons;
    // With equal counts, the first differing pair of children decides, so stored child order
    // matters.
    for (int i = 0; i < x->nsons; i++) {
        int order = gl_compare_tree(x->sons[i], y->sons[i]);
        if (order != 0)
            return order;
    }
    return 0;
}

int gl_qsort_compare_tree(const void* px, const void* py) {
    return gl_compare_tree(*(gl_node_t* const*)px, *(gl_node_t* const*)py);
}

void gl_canonical_tree(gl_node_t* tree) {
    // Children are settled first because comparing two of them walks their own children in stored
    // order.
    for (int i = 0; i < tree->nsons; i++)
        gl_canonical_tree(tree->sons[i]);
    // Stability keeps children of equal shape in their previous order.
    std::stable_sort(
        tree->sons, tree->sons + tree->nsons,
        [](const gl_node_t* x, const gl_node_t* y) { return gl_compare_tree(x, y) < 0; });
}
