// Walks over AVL tables in key order: generators and avl_foreach.
#include "avl/avl_internal.h"
#include "util/util.h"

namespace {

// In-order recursion, with the children exchanged for a backward walk: keys 1, 2, 3 land as 3, 2,
// 1. count is the next free slot for the whole recursion, so it must start at 0.
void collect(avl_node_t* node, int direction, avl_node_t** nodes, int& count) {
    if (!node)
        return;
    collect(direction == AVL_FORWARD ? node->left : node->right, direction, nodes, count);
    nodes[count++] = node;
    collect(direction == AVL_FORWARD ? node->right : node->left, direction, nodes, count);
}

// The node's links are read after visit returns, so visit must not add or delete entries of this
// table.
void visit_all(avl_node_t* node, avl_visit_fn visit, int direction) {
    if (!node)
        return;
    visit_all(direction == AVL_FORWARD ? node->left : node->right, visit, direction);
    visit(node->key, node->value);
    visit_all(direction == AVL_FORWARD ? node->right : node->left, visit, direction);
}

} // namespace

avl_generator_t* avl_init_gen(avl_tree_t* tree, int direction) {
    avl_generator_t* gen = ALLOC(avl_generator_t, 1);
    gen->tree = tree;
    /* one more slot: a null after the collected nodes ends a walk over a
       table that gained entries since */
    gen->nodelist = ALLOC(avl_node_t*, tree->num_entries + 1);
    int collected = 0;
    collect(tree->root, direction == AVL_FORWARD ? AVL_FORWARD : AVL_BACKWARD, gen->nodelist,
            collected);
    gen->nodelist[collected] = nullptr;
    gen->count = 0;
    tree->modified = 0;
    return gen;
}

int avl_gen(avl_generator_t* gen, char** key, char** value) {
    // The limit is the current number of entries, not the number collected. With 3 nodes collected
    // and 2 entries added since, index 3 is below 5 and the null in slot 3 ends the walk.
    if (gen->count >= gen->tree->num_entries || !gen->nodelist[gen->count])
        return 0;
    avl_node_t* node = gen->nodelist[gen->count++];
    if (key)
        *key = node->key;
    if (value)
        *value = node->value;
    return 1;
}

void avl_free_gen(avl_generator_t* gen) {
    FREE(gen->nodelist);
    FREE(gen);
}

void avl_foreach(avl_tree_t* tree, avl_visit_fn visit, int direction) {
    visit_all(tree->root, visit, direction == AVL_FORWARD ? AVL_FORWARD : AVL_BACKWARD);
}
