// Implication trees: AVL tables whose trees and nodes come from process-wide
// free lists; lookup, insertion with rebalancing, release and clean-up.
#include <cstddef>

#include "atpg/fast_avl_internal.h"
#include "util/util.h"

// Code written for avl_tree_t reads these trees through that type, so the four shared fields must
// keep the same offsets. Moving a field in either struct stops the build here instead of giving
// wrong counts at run time.
static_assert(offsetof(fast_avl_tree_t, root) == offsetof(avl_tree_t, root), "tree layout");
static_assert(offsetof(fast_avl_tree_t, compare) == offsetof(avl_tree_t, compare), "tree layout");
static_assert(offsetof(fast_avl_tree_t, num_entries) == offsetof(avl_tree_t, num_entries),
              "tree layout");
static_assert(offsetof(fast_avl_tree_t, modified) == offsetof(avl_tree_t, modified),
              "tree layout");

fast_avl_tree_t* fast_avl_tree_freelist = nullptr;
fast_avl_node_t* fast_avl_node_freelist = nullptr;
fast_avl_generator_t* fast_avl_generator_freelist = nullptr;
fast_avl_nodelist_t* fast_avl_nodelist_freelist = nullptr;

namespace {

// The deepest search path of any tree that fits in memory is shorter.
constexpr int max_path = 64;

// The -1 of an empty subtree gives a leaf the height max(-1, -1) + 1 = 0, the value new_node
// stores.
inline int height_of(const fast_avl_node_t* node) { return node ? node->height : -1; }

// Trusts the stored heights of the children, so after a rotation the lower nodes must be updated
// before the one above them.
void update_height(fast_avl_node_t* node) {
    int left = height_of(node->left), right = height_of(node->right);
    node->height = (left > right ? left : right) + 1;
}

// Left side two higher at *link.
void rotate_from_left(fast_avl_node_t** link) {
    // Taking the link instead of the node lets the rotation replace the parent's pointer, or the
    // tree's root, without a parent field. Inserting 3, 2, 1 gives x = 3 and l = 2 and takes the
    // single rotation; 3, 1, 2 gives l = 1 and m = 2 and takes the double one. Both end with 2
    // above 1 and 3.
    fast_avl_node_t* x = *link;
    fast_avl_node_t* l = x->left;
    if (height_of(l->right) <= height_of(l->left)) {
        /* single rotation */
        x->left = l->right;
        l->right = x;
        *link = l;
        // x now hangs below l, so its height has to be settled first.
        update_height(x);
        update_height(l);
        return;
    }
    /* double rotation through the inner grandchild */
    fast_avl_node_t* m = l->right;
    // Both subtrees of m are handed over before its links are overwritten; they hold the keys
    // between l and m and between m and x, so the order of the keys is kept.
    l->right = m->left;
    x->left = m->right;
    m->left = l;
    m->right = x;
    *link = m;
    update_height(l);
    update_height(x);
    update_height(m);
}

// Right side two higher at *link: the mirror image.
void rotate_from_right(fast_avl_node_t** link) {
    fast_avl_node_t* x = *link;
    fast_avl_node_t* r = x->right;
    if (height_of(r->left) <= height_of(r->right)) {
        x->right = r->left;
        r->left = x;
        *link = r;
        update_height(x);
        update_height(r);
        return;
    }
    fast_avl_node_t* m = r->left;
    r->left = m->right;
    x->right = m->left;
    m->right = r;
    m->left = x;
    *link = m;
    update_height(r);
    update_height(x);
    update_height(m);
}

// Rebalances along the recorded links from the deepest up, stopping at the
// first node whose height comes out as stored.
void rebalance(fast_avl_node_t*** path, int count) {
    // Going upwards keeps the recorded links usable: a rotation at path[i] rearranges only nodes
    // below that link, and the links inside them have already been dealt with.
    for (int i = count - 1; i >= 0; i--) {
        fast_avl_node_t** link = path[i];
        fast_avl_node_t* x = *link;
        int left = height_of(x->left), right = height_of(x->right);
        if (right - left < -1) {
            rotate_from_left(link);
        } else if (right - left > 1) {
            rotate_from_right(link);
        } else {
            // An unchanged height means that the ancestors see the same subtree height as before
            // the insertion, so nothing above can need work. After a rotation the loop goes on,
            // and the next node up normally ends it here.
            int height = (left > right ? left : right) + 1;
            if (height == x->height)
                return;
            x->height = height;
        }
    }
}

fast_avl_node_t* new_node(char* key, char* value) {
    fast_avl_node_t* node = fast_avl_node_freelist;
    if (node)
        fast_avl_node_freelist = node->next_free;
    else
        node = ALLOC(fast_avl_node_t, 1);
    // A recycled node still holds its former links, entry and height, so every field is set again.
    node->left = node->right = nullptr;
    node->key = key;
    node->value = value;
    node->height = 0;
    node->next_free = nullptr;
    return node;
}

// The free functions run once per entry, so a key or value pointer stored in two entries would be
// passed to them twice.
void free_subtree(fast_avl_node_t* node, avl_free_fn free_key, avl_free_fn free_value) {
    if (!node)
        return;
    free_subtree(node->left, free_key, free_value);
    free_subtree(node->right, free_key, free_value);
    if (free_key)
        free_key(node->key);
    if (free_value)
        free_value(node->value);
    node->next_free = fast_avl_node_freelist;
    fast_avl_node_freelist = node;
}

} // namespace

// The result has the sign of the numeric order only while the two keys are less than 2^31 apart: 3
// against 5 gives -2. The function's address also serves as a marker by which fast_avl_compare
// recognises integer keys and skips the indirect call.
int fast_avl_numcmp(const char* a, const char* b) {
    return (int)((unsigned)(intptr_t)a - (unsigned)(intptr_t)b);
}

fast_avl_tree_t* fast_avl_init_tree(avl_compare_fn compare) {
    fast_avl_tree_t* tree = fast_avl_tree_freelist;
    if (tree)
        fast_avl_tree_freelist = tree->next_free;
    else
        tree = ALLOC(fast_avl_tree_t, 1);
    tree->root = nullptr;
    tree->compare = compare;
    tree->num_entries = 0;
    tree->modified = 0;
    tree->next_free = nullptr;
    return tree;
}

// Among equal keys the one nearest the root is found, which need not be the first inserted. On a
// miss *value is left untouched.
int fast_avl_lookup(fast_avl_tree_t* tree, const char* key, char** value) {
    for (fast_avl_node_t* node = tree->root; node;) {
        int diff = fast_avl_compare(tree, key, node->key);
        if (diff == 0) {
            if (value)
                *value = node->value;
            return 1;
        }
        node = diff < 0 ? node->left : node->right;
    }
    return 0;
}

int fast_avl_insert(fast_avl_tree_t* tree, char* key, char* value) {
    /* walk down, recording the links followed */
    fast_avl_node_t** path[max_path];
    int count = 0;
    int key_met = 0;
    fast_avl_node_t** link = &tree->root;
    while (fast_avl_node_t* node = *link) {
        path[count++] = link;
        int diff = fast_avl_compare(tree, key, node->key);
        // An equal key does not end the walk, as the new entry still needs a free link. Rotations
        // can later move an equal key to the left side: three insertions of 5 leave one 5 on each
        // side of the root.
        if (diff == 0)
            key_met = 1;
        link = diff < 0 ? &node->left : &node->right;
    }

    /* hang the new leaf there and rebalance upwards */
    *link = new_node(key, value);
    rebalance(path, count);
    tree->num_entries++;
    tree->modified = 1;
    return key_met;
}

// The tree record itself is recycled, so the caller's pointer is dead after this call and may soon
// stand for another tree.
void fast_avl_free_tree(fast_avl_tree_t* tree, avl_free_fn free_key, avl_free_fn free_value) {
    free_subtree(tree->root, free_key, free_value);
    tree->root = nullptr;
    tree->num_entries = 0;
    tree->next_free = fast_avl_tree_freelist;
    fast_avl_tree_freelist = tree;
}

// Trees, nodes and generators still in use are on no free list and are not touched. Each head is
// advanced before its record is released, so the lists end empty and can be filled again.
void fast_avl_cleanup() {
    while (fast_avl_tree_t* tree = fast_avl_tree_freelist) {
        fast_avl_tree_freelist = tree->next_free;
        FREE(tree);
    }
    while (fast_avl_node_t* node = fast_avl_node_freelist) {
        fast_avl_node_freelist = node->next_free;
        FREE(node);
    }
    while (fast_avl_generator_t* gen = fast_avl_generator_freelist) {
        fast_avl_generator_freelist = gen->next_free;
        FREE(gen);
    }
    while (fast_avl_nodelist_t* list = fast_avl_nodelist_freelist) {
        fast_avl_nodelist_freelist = list->next_free;
        // The array belongs to the list record and is reached only through it, so it goes first.
        FREE(list->items);
        FREE(list);
    }
}

void fast_avl_freelist_lengths(int* trees, int* nodes, int* generators, int* nodelists) {
    *trees = *nodes = *generators = *nodelists = 0;
    for (fast_avl_tree_t* t = fast_avl_tree_freelist; t; t = t->next_free)
        ++*trees;
    for (fast_avl_node_t* n = fast_avl_node_freelist; n; n = n->next_free)
        ++*nodes;
    for (fast_avl_generator_t* g = fast_avl_generator_freelist; g; g = g->next_free)
        ++*generators;
    for (fast_avl_nodelist_t* l = fast_avl_nodelist_freelist; l; l = l->next_free)
        ++*nodelists;
}
