// The union-find forest of the table-lookup mapping: join by size, hang one
// tree under another, find a root.
#include <cstdio>
#include <cstdlib>

#include "pld/pld_internal.h"

uf_element_t* unionop(uf_element_t* a, uf_element_t* b) {
    /* only roots can be joined */
    uf_element_t* not_root = a->parent != a ? a : b->parent != b ? b : nullptr;
    if (not_root) {
        printf(" Node %d has a parent\n", not_root->value);
        exit(8);
    }

    /* the smaller tree goes under the larger, b under a on a tie */
    if (a->size < b->size)
        make_son(a, b);
    else
        make_son(b, a);
    return a;
}

void make_son(uf_element_t* a, uf_element_t* b) {
    a->parent = b;
    b->size += a->size;
}

uf_element_t* find_tree(uf_element_t* a) {
    uf_element_t* root = a;
    while (root->parent != root)
        root = root->parent;
    a->parent = root;
    return root;
}
