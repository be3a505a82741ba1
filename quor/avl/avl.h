// Public interface of the AVL table package: a height-balanced search tree
// from one-word keys to one-word values that keeps entries with equal keys
// (in insertion order) and walks its entries in key order.
#pragma once

// Key comparison: negative, zero or positive (strcmp fits as it is).
typedef int (*avl_compare_fn)(const char* a, const char* b);
// Release of a key or a value by avl_free_table (free and MMfree fit).
typedef void (*avl_free_fn)(void* word);
// Visit of one entry by avl_foreach.
typedef void (*avl_visit_fn)(char* key, char* value);

struct avl_node_t {
    avl_node_t* left;
    avl_node_t* right;
    char* key;
    char* value;
    int height; // a leaf has height 0, an absent child counts as -1
};

struct avl_tree_t {
    avl_node_t* root; // null when empty
    avl_compare_fn compare;
    int num_entries;
    int modified; // 1 after an insertion or deletion, 0 when a generator is made
};

// A walk over the entries that existed when it was made.
struct avl_generator_t {
    avl_tree_t* tree;
    avl_node_t** nodelist; // the nodes in walk order
    int count;             // index of the next node to hand out
};

enum {
    AVL_FORWARD = 0, // ascending key order
    AVL_BACKWARD = 1 // descending key order
};

avl_tree_t* avl_init_table(avl_compare_fn compare);
// 1 with the value of the first equal key met from the root, else 0.
int avl_lookup(avl_tree_t* tree, const char* key, char** value);
int avl_first(avl_tree_t* tree, char** key, char** value);
int avl_last(avl_tree_t* tree, char** key, char** value);
// Always adds an entry (after the equal keys); 1 when the key was present.
int avl_insert(avl_tree_t* tree, char* key, char* value);
// 1 and the address of the value field of the first equal key met, or 0
// after adding the key with a null value.
int avl_find_or_add(avl_tree_t* tree, char* key, char*** slot);
// Removes the first equal key met from the root: 1 with the stored key
// (through key) and value, else 0.
int avl_delete(avl_tree_t* tree, char** key, char** value);
avl_generator_t* avl_init_gen(avl_tree_t* tree, int direction);
int avl_gen(avl_generator_t* gen, char** key, char** value);
void avl_free_gen(avl_generator_t* gen);
void avl_foreach(avl_tree_t* tree, avl_visit_fn visit, int direction);
void avl_free_table(avl_tree_t* tree, avl_free_fn free_key, avl_free_fn free_value);
int avl_count(avl_tree_t* tree);
// Number of broken invariants, each reported by one line on standard output.
int avl_check_tree(avl_tree_t* tree);
// Order of integer keys: a - b in wrapping 32-bit arithmetic.
int avl_numcmp(const char* a, const char* b);
