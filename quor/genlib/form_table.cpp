// The form table: forms filed once per shape, in shape order, with their
// level counts in the root's flags.
#include "avl/avl.h"
#include "genlib/genlib.h"
#include "util/util.h"

namespace {

// The array being filled while the table is emptied.
gl_node_t** g_forms = nullptr;
int g_num = 0;

int compare_forms(const char* x, const char* y) {
    return gl_compare_tree((const gl_node_t*)x, (const gl_node_t*)y);
}

void gl_hash_save(char* key, char* value) { g_forms[g_num++] = (gl_node_t*)key; }

// The three counts, eight bits each, above the kind and phase bits.
void store_levels(gl_node_t* tree) {
    int a, b, depth;
    gl_compute_level(tree, &a, &b, &depth);
    tree->flags &= 0xfu;
    tree->flags |= ((unsigned)a & 0xffu) << 4;
    tree->flags |= ((unsigned)b & 0xffu) << 12;
    tree->flags |= ((unsigned)depth & 0xffu) << 20;
}

} // namespace

avl_tree_t* gl_hash_init() { return avl_init_table(compare_forms); }

int gl_hash_find_or_add(avl_tree_t* table, gl_node_t* tree) {
    gl_canonical_tree(tree);
    store_levels(tree);
    char** slot;
    return avl_find_or_add(table, (char*)tree, &slot) ? 0 : 1;
}

int gl_hash_end(avl_tree_t* table, gl_node_t*** array_out) {
    g_forms = ALLOC(gl_node_t*, avl_count(table) + 1);
    g_num = 0;
    avl_foreach(table, gl_hash_save, AVL_FORWARD);
    avl_free_table(table, nullptr, nullptr);
    *array_out = g_forms;
    g_forms = nullptr;
    return g_num;
}
