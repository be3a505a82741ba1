// A balanced tree of gates of bounded fanin over a number of leaves.
#include "decomp/decomp.h"
#include "util/util.h"

void balanced_tree(int n, int limit, node_t* (*op)(node_t*, node_t*), node_t** root,
                   array_t** nodes, array_t** leaves) {
    /* nothing to build; a chunk rule that never shrinks */
    if (n <= 0)
        return;
    if (n >= 2 && limit < 2)
        fail("decomp/balanced_tree", __LINE__, "balanced_tree: fanin limit below 2");

    /* one leaf: a fresh node without a function */
    if (n == 1) {
        node_t* leaf = node_alloc();
        *root = leaf;
        *nodes = array_make(node_t*, 1);
        array_store_last(node_t*, *nodes, leaf);
        *leaves = array_make(node_t*, 1);
        array_store_last(node_t*, *leaves, leaf);
        return;
    }

    /* a subtree per chunk of leaves, each combined into the root */
    int chunk = (n + limit - 1) / limit;
    node_t* top = nullptr;
    array_t* below = array_make(node_t*, 0);
    *leaves = array_make(node_t*, 0);
    for (int start = 0; start < n; start += chunk) {
        node_t* sub_root;
        array_t *sub_nodes, *sub_leaves;
        balanced_tree(n - start < chunk ? n - start : chunk, limit, op, &sub_root, &sub_nodes,
                      &sub_leaves);
        node_t* literal = node_literal(sub_root, 1);
        if (!top) {
            top = literal;
        } else {
            node_replace(top, op(top, literal));
            node_free(literal);
        }
        array_append(below, sub_nodes);
        array_append(*leaves, sub_leaves);
        array_free(sub_nodes);
        array_free(sub_leaves);
    }

    /* the root first, then the subtrees' nodes */
    *root = top;
    *nodes = array_make(node_t*, 0);
    array_store_last(node_t*, *nodes, top);
    array_append(*nodes, below);
    array_free(below);
}
