// Verification of the AVL invariants: heights, balance and key order.
#include <cstdio>

#include "avl/avl_internal.h"

namespace {

// Checks the subtree and returns its recomputed height; faults are counted
// and reported one line each.
int check_subtree(avl_tree_t* tree, avl_node_t* node, int& faults) {
    if (!node)
        return -1;
    int left = check_subtree(tree, node->left, faults);
    int right = check_subtree(tree, node->right, faults);
    int computed = (left > right ? left : right) + 1;

    if (computed != node->height) {
        printf("Bad height for 0x%p: computed=%d stored=%d\n", (void*)node, computed,
               node->height);
        faults++;
    }
    if (right - left < -1 || right - left > 1) {
        printf("Out of balance at node 0x%p, balance = %d\n", (void*)node, right - left);
        faults++;
    }
    if (node->left && tree->compare(node->left->key, node->key) > 0) {
        printf("Bad ordering between 0x%p and 0x%p", (void*)node, (void*)node->left);
        faults++;
    }
    if (node->right && tree->compare(node->key, node->right->key) > 0) {
        printf("Bad ordering between 0x%p and 0x%p", (void*)node, (void*)node->right);
        faults++;
    }
    return computed;
}

} // namespace

int avl_check_tree(avl_tree_t* tree) {
    int faults = 0;
    check_subtree(tree, tree->root, faults);
    return faults;
}
