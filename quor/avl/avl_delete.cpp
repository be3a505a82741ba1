// Deletion from AVL tables: the node is replaced by its in-order predecessor.
#include "avl/avl_internal.h"
#include "util/util.h"

using avl_internal::path_t;

namespace {

// Unlinks the rightmost node of the subtree held by *link, rebalances its
// former ancestors inside that subtree and returns it.
avl_node_t* unlink_rightmost(avl_node_t** link) {
    path_t ancestors;
    avl_node_t* node = *link;
    while (node->right) {
        ancestors.links[ancestors.count++] = link;
        link = &node->right;
        node = *link;
    }
    *link = node->left;
    avl_internal::rebalance(ancestors);
    return node;
}

} // namespace

int avl_delete(avl_tree_t* tree, char** key, char** value) {
    /* find the first equal key met from the root, recording the links above */
    path_t path;
    avl_node_t** link = &tree->root;
    avl_node_t* node;
    for (;;) {
        node = *link;
        if (!node)
            return 0;
        int diff = tree->compare(*key, node->key);
        if (diff == 0)
            break;
        path.links[path.count++] = link;
        link = diff < 0 ? &node->left : &node->right;
    }

    /* take the node out */
    if (!node->left) {
        *link = node->right;
    } else {
        avl_node_t* predecessor = unlink_rightmost(&node->left);
        predecessor->left = node->left;
        predecessor->right = node->right;
        predecessor->height = -2; // always recomputed
        *link = predecessor;
        path.links[path.count++] = link;
    }

    /* hand out the entry, release the node and rebalance */
    *key = node->key;
    if (value)
        *value = node->value;
    FREE(node);
    avl_internal::rebalance(path);
    tree->num_entries--;
    tree->modified = 1;
    return 1;
}
