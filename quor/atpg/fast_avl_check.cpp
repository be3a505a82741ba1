// Consistency check of an implication tree: stored heights, balance and the
// order of every node against its children.
#include <cinttypes>
#include <cstdio>

#include "atpg/fast_avl_internal.h"

namespace {

// The pointer's value as an unsigned integer of pointer width.
uintptr_t address(const fast_avl_node_t* node) { return (uintptr_t)node; }

// Checks the subtree (right before left, then the node) and returns its
// computed height; every fault is counted and reported.
int check_subtree(fast_avl_tree_t* tree, fast_avl_node_t* node, int& faults) {
    if (!node)
        return -1;
    int right = check_subtree(tree, node->right, faults);
    int left = check_subtree(tree, node->left, faults);
    int computed = (left > right ? left : right) + 1;

    if (computed != node->height) {
        printf("Bad height for 0x%08" PRIxPTR ": computed=%d stored=%d\n", address(node),
               computed, node->height);
        faults++;
    }
    if (right - left < -1 || right - left > 1) {
        printf("Out of balance at node 0x%08" PRIxPTR ", balance = %d\n", address(node),
               right - left);
        faults++;
    }
    if (node->left && fast_avl_compare(tree, node->left->key, node->key) > 0) {
        printf("Bad ordering between 0x%08" PRIxPTR " and 0x%08" PRIxPTR, address(node),
               address(node->left));
        faults++;
    }
    if (node->right && fast_avl_compare(tree, node->key, node->right->key) > 0) {
        printf("Bad ordering between 0x%08" PRIxPTR " and 0x%08" PRIxPTR, address(node),
               address(node->right));
        faults++;
    }
    return computed;
}

} // namespace

int fast_avl_check_tree(fast_avl_tree_t* tree) {
    int faults = 0;
    check_subtree(tree, tree->root, faults);
    return faults;
}
