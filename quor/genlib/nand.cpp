// Decomposition forms of a well-formed gate function: every structurally
// different tree of two-input NOR (or NAND) gates and inverters that builds
// it, filed by shape.
#include <vector>

#include "avl/avl.h"
#include "genlib/genlib_internal.h"
#include "util/util.h"

namespace {

using tree_list = std::vector<gl_node_t*>;

void free_trees(tree_list& trees) {
    for (gl_node_t* tree : trees)
        gl_free_tree(tree);
    trees.clear();
}

// A node is plain when it can feed its NOR (NAND) parent without an
// inverter: its phase differs from (use_nor equals (it is an OR node)).
bool plain(const gl_node_t* node, int use_nor) {
    bool nor_side = (use_nor != 0) == (gl_kind(node) == GL_OR);
    return gl_phase(node) != (int)nor_side;
}

// Every two-way grouping of the k forms in their order, as new trees; below
// the top (depth > 0) every two-input node gets an inverter on top.
tree_list make_tree_recur(gl_node_t** forms, int k, int depth) {
    tree_list result;
    if (k == 1) {
        result.push_back(gl_dup_tree(forms[0]));
        return result;
    }
    for (int split = 1; split <= k / 2; split++) {
        tree_list lefts = make_tree_recur(forms, split, depth + 1);
        tree_list rights = make_tree_recur(forms + split, k - split, depth + 1);
        for (gl_node_t* left : lefts) {
            for (gl_node_t* right : rights) {
                gl_node_t* node = gl_alloc_node(2);
                node->sons[0] = gl_dup_tree(left);
                node->sons[1] = gl_dup_tree(right);
                result.push_back(depth > 0 ? gl_inverter_over(node) : node);
            }
        }
        free_trees(lefts);
        free_trees(rights);
    }
    return result;
}

// Files every grouping of the k forms in the table.
void make_tree(gl_node_t** forms, int k, avl_tree_t* table) {
    for (gl_node_t* tree : make_tree_recur(forms, k, 0))
        if (!gl_hash_find_or_add(table, tree))
            gl_free_tree(tree);
}

void make_tree_callback(void** forms, int k, void* table) {
    make_tree((gl_node_t**)forms, k, (avl_tree_t*)table);
}

// The forms of one node of a well-formed tree, in shape order.
tree_list gl_nand_gate_forms_recur(const gl_node_t* node, int use_nor) {
    /* a leaf: itself, or an inverter over it */
    if (node->nsons == 0) {
        gl_node_t* copy = gl_dup_tree(node);
        return {plain(node, use_nor) ? copy : gl_inverter_over(copy)};
    }

    /* the forms of every child */
    int k = node->nsons;
    std::vector<tree_list> son_forms(k);
    std::vector<int> counts(k);
    for (int i = 0; i < k; i++) {
        son_forms[i] = gl_nand_gate_forms_recur(node->sons[i], use_nor);
        counts[i] = (int)son_forms[i].size();
    }

    /* every choice of one form per child, grouped in every distinct order */
    avl_tree_t* table = gl_hash_init();
    gl_gen_combination_t* gen = gl_init_gen_combination(counts.data(), k);
    std::vector<int> digits(k);
    std::vector<gl_node_t*> chosen(k);
    while (gl_next_combination(gen, digits.data())) {
        bool same_shape = true;
        for (int i = 0; i < k; i++) {
            chosen[i] = son_forms[i][digits[i]];
            if (gl_compare_tree(chosen[i], chosen[0]) != 0)
                same_shape = false;
        }
        if (same_shape)
            make_tree(chosen.data(), k, table);
        else
            gl_permute((void**)chosen.data(), k, make_tree_callback, table);
    }
    gl_free_gen_combination(gen);
    for (tree_list& forms : son_forms)
        free_trees(forms);

    /* the table's forms, in shape order */
    gl_node_t** array;
    int count = gl_hash_end(table, &array);
    tree_list result(array, array + count);
    FREE(array);
    return result;
}

} // namespace

gl_node_t* gl_inverter_over(gl_node_t* tree) {
    gl_node_t* inverter = gl_alloc_node(1);
    inverter->sons[0] = tree;
    return inverter;
}

void set_node_type(gl_node_t* node, int kind) { gl_set_kind(node, kind); }

void set_functions(gl_node_t* node, int functions) {
    set_node_type(node, functions ? GL_NOR : GL_NAND);
    gl_set_phase(node, 1);
    for (int i = 0; i < node->nsons; i++)
        set_functions(node->sons[i], functions);
}

int gl_nand_gate_forms(gl_node_t* tree, gl_node_t*** forms_out, int use_nor) {
    tree_list forms;
    if (tree->nsons == 0) {
        /* a single leaf: two inverters in series, or one for a complement */
        gl_node_t* form = gl_inverter_over(gl_dup_tree(tree));
        forms.push_back(gl_phase(tree) ? gl_inverter_over(form) : form);
    } else {
        /* the root's forms, with an inverter on top unless it is plain */
        forms = gl_nand_gate_forms_recur(tree, use_nor);
        if (!plain(tree, use_nor))
            for (gl_node_t*& form : forms)
                form = gl_inverter_over(form);
    }

    /* every node a NOR (NAND) of positive phase */
    gl_node_t** array = ALLOC(gl_node_t*, forms.size() + 1);
    for (std::size_t i = 0; i < forms.size(); i++) {
        set_functions(forms[i], use_nor);
        array[i] = forms[i];
    }
    *forms_out = array;
    return (int)forms.size();
}
