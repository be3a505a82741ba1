// Insertion into AVL tables: always adding, or adding only when absent.
#include "avl/avl_internal.h"
#include "util/util.h"

using avl_internal::path_t;

namespace {

avl_node_t* new_leaf(char* key, char* value) {
    avl_node_t* node = ALLOC(avl_node_t, 1);
    node->left = nullptr;
    node->right = nullptr;
    node->key = key;
    node->value = value;
    node->height = 0;
    return node;
}

// Walks down to the empty link where key belongs (after every equal key),
// recording the links followed; tells whether an equal key was met.
avl_node_t** find_leaf_link(avl_tree_t* tree, const char* key, path_t& path, bool& key_met) {
    avl_node_t** link = &tree->root;
    key_met = false;
    while (avl_node_t* node = *link) {
        path.links[path.count++] = link;
        int diff = tree->compare(key, node->key);
        if (diff == 0)
            key_met = true;
        link = diff < 0 ? &node->left : &node->right;
    }
    return link;
}

// Attaches a new leaf at the link and rebalances along the path.
avl_node_t* attach(avl_tree_t* tree, avl_node_t** link, path_t& path, char* key, char* value) {
    avl_node_t* node = new_leaf(key, value);
    *link = node;
    avl_internal::rebalance(path);
    tree->num_entries++;
    tree->modified = 1;
    return node;
}

} // namespace

int avl_insert(avl_tree_t* tree, char* key, char* value) {
    path_t path;
    bool key_met;
    avl_node_t** link = find_leaf_link(tree, key, path, key_met);
    attach(tree, link, path, key, value);
    return key_met ? 1 : 0;
}

int avl_find_or_add(avl_tree_t* tree, char* key, char*** slot) {
    /* the first equal key met from the root */
    for (avl_node_t* node = tree->root; node;) {
        int diff = tree->compare(key, node->key);
        if (diff == 0) {
            if (slot)
                *slot = &node->value;
            return 1;
        }
        node = diff < 0 ? node->left : node->right;
    }

    /* absent: add the key with a null value */
    path_t path;
    bool key_met;
    avl_node_t** link = find_leaf_link(tree, key, path, key_met);
    avl_node_t* node = attach(tree, link, path, key, nullptr);
    if (slot)
        *slot = &node->value;
    return 0;
}
