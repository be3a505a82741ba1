// Walks over implication trees: generators over a snapshot of the entries,
// with their node lists recycled, and fast_avl_foreach.
#include "atpg/fast_avl_internal.h"
#include "util/util.h"

namespace {

void collect(fast_avl_node_t* node, int backward, fast_avl_node_t** items, int& count) {
    if (!node)
        return;
    collect(backward ? node->right : node->left, backward, items, count);
    items[count++] = node;
    collect(backward ? node->left : node->right, backward, items, count);
}

void visit_all(fast_avl_node_t* node, avl_visit_fn fn, int backward) {
    if (!node)
        return;
    visit_all(backward ? node->right : node->left, fn, backward);
    fn(node->key, node->value);
    visit_all(backward ? node->left : node->right, fn, backward);
}

fast_avl_nodelist_t* new_nodelist(int capacity) {
    fast_avl_nodelist_t* list = ALLOC(fast_avl_nodelist_t, 1);
    list->capacity = capacity;
    list->items = ALLOC(fast_avl_node_t*, capacity);
    list->next_free = nullptr;
    return list;
}

// The head of the node-list free list when it holds `count` nodes; a
// smaller head is given back to the allocator and a list of exactly that
// many is made.
fast_avl_nodelist_t* take_nodelist(int count) {
    fast_avl_nodelist_t* list = fast_avl_nodelist_freelist;
    if (!list)
        return new_nodelist(count);
    fast_avl_nodelist_freelist = list->next_free;
    list->next_free = nullptr;
    if (list->capacity >= count)
        return list;
    FREE(list->items);
    FREE(list);
    return new_nodelist(count);
}

} // namespace

fast_avl_generator_t* fast_avl_init_gen(fast_avl_tree_t* tree, int backward) {
    fast_avl_generator_t* gen = fast_avl_generator_freelist;
    if (gen)
        fast_avl_generator_freelist = gen->next_free;
    else
        gen = ALLOC(fast_avl_generator_t, 1);
    gen->tree = tree;
    gen->nodes = take_nodelist(tree->num_entries);
    int count = 0;
    collect(tree->root, backward, gen->nodes->items, count);
    gen->position = 0;
    gen->next_free = nullptr;
    tree->modified = 0;
    return gen;
}

int fast_avl_gen(fast_avl_generator_t* gen, char** key, char** value) {
    if (gen->position == gen->tree->num_entries)
        return 0;
    fast_avl_node_t* node = gen->nodes->items[gen->position++];
    if (key)
        *key = node->key;
    if (value)
        *value = node->value;
    return 1;
}

void fast_avl_free_gen(fast_avl_generator_t* gen) {
    gen->nodes->next_free = fast_avl_nodelist_freelist;
    fast_avl_nodelist_freelist = gen->nodes;
    gen->nodes = nullptr;
    gen->next_free = fast_avl_generator_freelist;
    fast_avl_generator_freelist = gen;
}

void fast_avl_foreach(fast_avl_tree_t* tree, avl_visit_fn fn, int backward) {
    visit_all(tree->root, fn, backward);
}
