// Names in expression trees: the distinct leaves, made-up names of internal
// nodes and letters for unnamed leaves.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "genlib/genlib_internal.h"
#include "util/util.h"

namespace {

// Gathers the leaves of an expression tree, one per distinct name, and fills in missing names on
// leaves and internal nodes. The arrays handed out hold pointers into the tree: the caller frees
// the array alone, and its entries are valid only while the tree keeps those nodes and names.
// Sorting by name uses strcmp, so unnamed leaves must be named beforehand.
void collect_leaves(gl_node_t* node, std::vector<gl_node_t*>& leaves) {
    if (node->nsons == 0) {
        // Null equals null here, so all unnamed leaves together give one entry.
        for (gl_node_t* seen : leaves)
            if (seen->name && node->name ? strcmp(seen->name, node->name) == 0
                                         : seen->name == node->name)
                return;
        leaves.push_back(node);
        return;
    }
    for (int i = 0; i < node->nsons; i++)
        collect_leaves(node->sons[i], leaves);
}

void name_internal_nodes(gl_node_t* node, int& counter) {
    if (node->nsons == 0)
        return;
    // Children take their numbers before the parent: in an unnamed a*b+c*d the products become _0
    // and _1, the root _2.
    for (int i = 0; i < node->nsons; i++)
        name_internal_nodes(node->sons[i], counter);
    if (!node->name)
        node->name = util_strsav(("_" + std::to_string(counter++)).c_str());
}

void name_leaves(gl_node_t* node, int& counter) {
    if (node->nsons == 0) {
        if (!node->name) {
            // The counter moves only for unnamed leaves: unnamed, x, unnamed become a, x, b.
            char letter[2] = {(char)('a' + counter++ % 26), '\0'};
            node->name = util_strsav(letter);
        }
        return;
    }
    for (int i = 0; i < node->nsons; i++)
        name_leaves(node->sons[i], counter);
}

} // namespace

int gl_get_unique_leaf_pointers(gl_node_t* tree, gl_node_t*** array_out) {
    std::vector<gl_node_t*> leaves;
    collect_leaves(tree, leaves);
    gl_node_t** array = ALLOC(gl_node_t*, leaves.size() + 1);
    std::copy(leaves.begin(), leaves.end(), array);
    *array_out = array;
    return (int)leaves.size();
}

int gl_sorted_leaf_names(gl_node_t* tree, char*** names_out) {
    gl_node_t** leaves;
    int count = gl_get_unique_leaf_pointers(tree, &leaves);
    char** names = ALLOC(char*, count + 1);
    for (int i = 0; i < count; i++)
        names[i] = leaves[i]->name;
    FREE(leaves);
    std::sort(names, names + count, [](const char* x, const char* y) { return strcmp(x, y) < 0; });
    *names_out = names;
    return count;
}

// The result still belongs to the tree, and is null for a lone unnamed leaf, which the numbering
// skips.
char* gl_assign_node_names(gl_node_t* tree) {
    int counter = 0;
    name_internal_nodes(tree, counter);
    return tree->name;
}

void gl_assign_leaf_names(gl_node_t* tree) {
    int counter = 0;
    name_leaves(tree, counter);
}
