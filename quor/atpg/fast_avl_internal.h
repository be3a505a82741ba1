// Implication trees: AVL tables whose trees, nodes, generators and node
// lists are recycled through process-wide free lists.
#pragma once

#include <cstdint>

#include "avl/avl.h"

struct fast_avl_node_t {
    fast_avl_node_t* left;
    fast_avl_node_t* right;
    char* key;   // owned by the caller
    char* value; // owned by the caller
    int height;  // a leaf has 0, an empty subtree counts as -1
    fast_avl_node_t* next_free;
};

// The first four fields have the layout of avl_tree_t, so avl_count reads
// num_entries of these trees too.
struct fast_avl_tree_t {
    fast_avl_node_t* root;
    avl_compare_fn compare;
    int num_entries;
    int modified; // set by every insertion, cleared when a generator is made
    fast_avl_tree_t* next_free;
};

struct fast_avl_nodelist_t {
    int capacity;
    fast_avl_node_t** items;
    fast_avl_nodelist_t* next_free;
};

struct fast_avl_generator_t {
    fast_avl_tree_t* tree;
    fast_avl_nodelist_t* nodes;
    int position; // index of the next node to hand out
    fast_avl_generator_t* next_free;
};

// a - b on the keys taken as 32-bit integers (wrapping).
int fast_avl_numcmp(const char* a, const char* b);
fast_avl_tree_t* fast_avl_init_tree(avl_compare_fn compare);
// 1 when an equal key exists (its value through value when given), else 0.
int fast_avl_lookup(fast_avl_tree_t* tree, const char* key, char** value);
// Always adds an entry, to the right of equal keys; 1 when an equal key was
// met on the way down, else 0.
int fast_avl_insert(fast_avl_tree_t* tree, char* key, char* value);
// A snapshot of the entries in ascending (backward 0) or descending order.
fast_avl_generator_t* fast_avl_init_gen(fast_avl_tree_t* tree, int backward);
int fast_avl_gen(fast_avl_generator_t* gen, char** key, char** value);
void fast_avl_free_gen(fast_avl_generator_t* gen);
void fast_avl_foreach(fast_avl_tree_t* tree, avl_visit_fn fn, int backward);
// Calls the free functions (each only when given) on every entry in
// post-order and puts the nodes and the tree on their free lists.
void fast_avl_free_tree(fast_avl_tree_t* tree, avl_free_fn free_key, avl_free_fn free_value);
// Number of broken invariants, each reported on standard output.
int fast_avl_check_tree(fast_avl_tree_t* tree);
// Gives every record held by the four free lists back to the allocator.
void fast_avl_cleanup();

// Test hook: the lengths of the tree, node, generator and node-list free
// lists.
void fast_avl_freelist_lengths(int* trees, int* nodes, int* generators, int* nodelists);

// The four free lists, chained through next_free.
extern fast_avl_tree_t* fast_avl_tree_freelist;
extern fast_avl_node_t* fast_avl_node_freelist;
extern fast_avl_generator_t* fast_avl_generator_freelist;
extern fast_avl_nodelist_t* fast_avl_nodelist_freelist;

// The tree's order of two keys; integer keys are compared directly.
inline int fast_avl_compare(const fast_avl_tree_t* tree, const char* a, const char* b) {
    if (tree->compare == fast_avl_numcmp)
        return (int)((unsigned)(intptr_t)a - (unsigned)(intptr_t)b);
    return tree->compare(a, b);
}
