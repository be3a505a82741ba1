// Expression-tree nodes: allocation, release, copies, complement by De Morgan
// and the exchange of AND and OR.
#include <cstring>

#include "genlib/genlib.h"
#include "util/util.h"

namespace {

// Rewrites a positive internal node by De Morgan: its kind swaps, its
// complemented children turn positive, its positive leaves complemented and
// its positive internal children are rewritten alike.
void de_morgan(gl_node_t* node) {
    gl_set_kind(node, gl_reverse_type(gl_kind(node)));
    for (int i = 0; i < node->nsons; i++) {
        gl_node_t* son = node->sons[i];
        if (!gl_phase(son))
            gl_set_phase(son, 1);
        else if (son->nsons == 0)
            gl_set_phase(son, 0);
        else
            de_morgan(son);
    }
}

} // namespace

gl_node_t* gl_alloc_leaf(const char* name) {
    gl_node_t* leaf = gl_alloc_node(0);
    leaf->name = name ? util_strsav(name) : nullptr;
    return leaf;
}

gl_node_t* gl_alloc_node(int n) {
    gl_node_t* node = ALLOC(gl_node_t, 1);
    node->nsons = n;
    node->flags = 0;
    gl_set_kind(node, GL_OR);
    gl_set_phase(node, 1);
    node->sons = n > 0 ? ALLOC(gl_node_t*, n) : nullptr;
    for (int i = 0; i < n; i++)
        node->sons[i] = nullptr;
    node->name = nullptr;
    return node;
}

void gl_free_node(gl_node_t* node) {
    if (!node)
        return;
    FREE(node->sons);
    FREE(node->name);
    FREE(node);
}

void gl_free_tree(gl_node_t* tree) {
    if (!tree)
        return;
    for (int i = 0; i < tree->nsons; i++)
        gl_free_tree(tree->sons[i]);
    gl_free_node(tree);
}

gl_node_t* gl_dup_tree(const gl_node_t* tree) {
    gl_node_t* copy = gl_alloc_node(tree->nsons);
    gl_set_kind(copy, gl_kind(tree));
    copy->name = tree->name ? util_strsav(tree->name) : nullptr;
    for (int i = 0; i < tree->nsons; i++)
        copy->sons[i] = gl_dup_tree(tree->sons[i]);
    return copy;
}

void gl_invert_tree(gl_node_t* tree) {
    if (tree->nsons == 0 || !gl_phase(tree))
        gl_set_phase(tree, !gl_phase(tree));
    else
        de_morgan(tree);
}

int gl_reverse_type(int kind) { return kind == GL_OR ? 1 : 0; }

void gl_dualize_node(gl_node_t* node) { gl_set_kind(node, gl_reverse_type(gl_kind(node))); }

void gl_dualize_tree(gl_node_t* tree) {
    gl_dualize_node(tree);
    for (int i = 0; i < tree->nsons; i++)
        gl_dualize_tree(tree->sons[i]);
}

void gl_make_well_formed(gl_node_t* tree) {
    if (tree->nsons == 0)
        return;

    /* a complemented root: the complement moves below it */
    if (!gl_phase(tree)) {
        gl_set_phase(tree, 1);
        de_morgan(tree);
    }

    /* children: complements pushed down, children of the same kind dissolved */
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < tree->nsons; i++) {
            gl_node_t* son = tree->sons[i];
            if (son->nsons == 0) {
                gl_set_kind(son, gl_reverse_type(gl_kind(tree)));
                continue;
            }
            if (!gl_phase(son)) {
                gl_set_phase(son, 1);
                de_morgan(son);
            }
            if (gl_kind(son) == gl_kind(tree)) {
                /* its children take its place, in their order */
                int count = tree->nsons - 1 + son->nsons;
                gl_node_t** sons = ALLOC(gl_node_t*, count);
                int k = 0;
                for (int j = 0; j < i; j++)
                    sons[k++] = tree->sons[j];
                for (int j = 0; j < son->nsons; j++)
                    sons[k++] = son->sons[j];
                for (int j = i + 1; j < tree->nsons; j++)
                    sons[k++] = tree->sons[j];
                FREE(tree->sons);
                tree->sons = sons;
                tree->nsons = count;
                gl_free_node(son);
                changed = true;
                break;
            }
        }
    }

    /* then every child in turn */
    for (int i = 0; i < tree->nsons; i++)
        gl_make_well_formed(tree->sons[i]);
}
