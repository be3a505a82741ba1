// AVL tables: creation, lookup, smallest and largest entries, count and
// release.
#include <cstdint>

#include "avl/avl_internal.h"
#include "util/util.h"

avl_tree_t* avl_init_table(avl_compare_fn compare) {
    avl_tree_t* tree = ALLOC(avl_tree_t, 1);
    tree->root = nullptr;
    tree->compare = compare;
    tree->num_entries = 0;
    tree->modified = 0;
    return tree;
}

// With equal keys this need not be the earliest entry: after three insertions of one key, a single
// left rotation has made the second entry the root, and its value is returned. On a miss value
// stays untouched.
int avl_lookup(avl_tree_t* tree, const char* key, char** value) {
    for (avl_node_t* node = tree->root; node;) {
        int diff = tree->compare(key, node->key);
        if (diff == 0) {
            if (value)
                *value = node->value;
            return 1;
        }
        node = diff < 0 ? node->left : node->right;
    }
    return 0;
}

namespace {

int hand_out(avl_node_t* node, char** key, char** value) {
    if (!node)
        return 0;
    if (key)
        *key = node->key;
    if (value)
        *value = node->value;
    return 1;
}

// Children go before their node because its links are still needed. A null release function leaves
// the keys or values to the caller.
void free_subtree(avl_node_t* node, avl_free_fn free_key, avl_free_fn free_value) {
    if (!node)
        return;
    free_subtree(node->left, free_key, free_value);
    free_subtree(node->right, free_key, free_value);
    if (free_key)
        free_key(node->key);
    if (free_value)
        free_value(node->value);
    FREE(node);
}

} // namespace

// Equal keys are inserted to the right, so among equal smallest keys this finds the earliest
// inserted one still present.
int avl_first(avl_tree_t* tree, char** key, char** value) {
    avl_node_t* node = tree->root;
    while (node && node->left)
        node = node->left;
    return hand_out(node, key, value);
}

int avl_last(avl_tree_t* tree, char** key, char** value) {
    avl_node_t* node = tree->root;
    while (node && node->right)
        node = node->right;
    return hand_out(node, key, value);
}

int avl_count(avl_tree_t* tree) { return tree->num_entries; }

void avl_free_table(avl_tree_t* tree, avl_free_fn free_key, avl_free_fn free_value) {
    free_subtree(tree->root, free_key, free_value);
    FREE(tree);
}

// The pointers hold the numbers themselves and are not dereferenced. The sign gives the order for
// numbers less than 2^31 apart: 3 and 5 give -2.
int avl_numcmp(const char* a, const char* b) {
    return (int)((uint32_t)(uintptr_t)a - (uint32_t)(uintptr_t)b);
}
