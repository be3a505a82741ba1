// A balanced tree of gates of bounded fanin over a number of leaves.
#include <algorithm>
#include <vector>

#include "decomp/decomp.h"
#include "util/util.h"

namespace {

// The AND (one cube) or the OR (a cube each) of the positive literals of
// distinct nodes: fanins in id order and cubes in containment order, as
// combining their literals one by one leaves them.
node_t* positive_gate(std::vector<node_t*> inputs, bool is_and) {
    std::sort(inputs.begin(), inputs.end(), [](node_t* a, node_t* b) { return a->id < b->id; });
    int k = (int)inputs.size();
    set_family_t* F = sf_new(is_and ? 1 : k, 2 * k);
    if (is_and) {
        set_t cube = set_fill(sf_set(F, F->count++), 2 * k);
        for (int i = 0; i < k; i++)
            set_remove(cube, 2 * i);
    } else {
        for (int i = 0; i < k; i++)
            set_remove(set_fill(sf_set(F, F->count++), 2 * k), 2 * i);
    }
    node_t** fanin = ALLOC(node_t*, k);
    std::copy(inputs.begin(), inputs.end(), fanin);
    node_t* gate = node_create(sf_contain(F), fanin, k);
    gate->fanins_distinct = 1;
    gate->cover_minimal = 1;
    node_minimum_base(gate);
    return gate;
}

} // namespace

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

    /* a subtree per chunk of leaves, each combined into the root; an AND or
       an OR of the subtrees' roots is written at once at the end */
    int chunk = (n + limit - 1) / limit;
    bool direct = op == node_and || op == node_or;
    std::vector<node_t*> roots;
    roots.reserve(limit);
    node_t* top = nullptr;
    array_t* below = array_make(node_t*, 0);
    *leaves = array_make(node_t*, 0);
    for (int start = 0; start < n; start += chunk) {
        node_t* sub_root;
        array_t *sub_nodes, *sub_leaves;
        balanced_tree(n - start < chunk ? n - start : chunk, limit, op, &sub_root, &sub_nodes,
                      &sub_leaves);
        roots.push_back(sub_root);
        if (!top) {
            top = node_literal(sub_root, 1);
        } else if (!direct) {
            node_t* literal = node_literal(sub_root, 1);
            node_replace(top, op(top, literal));
            node_free(literal);
        }
        array_append(below, sub_nodes);
        array_append(*leaves, sub_leaves);
        array_free(sub_nodes);
        array_free(sub_leaves);
    }

    if (direct && roots.size() > 1)
        node_replace(top, positive_gate(roots, op == node_and));

    /* the root first, then the subtrees' nodes */
    *root = top;
    *nodes = array_make(node_t*, 0);
    array_store_last(node_t*, *nodes, top);
    array_append(*nodes, below);
    array_free(below);
}
