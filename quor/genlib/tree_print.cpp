// Printing of expression trees: the compact form of the form comments, the
// algebraic form with "*", and a debug listing.
#include "genlib/genlib.h"

namespace {

// A node and its children: products juxtaposed (with "*" in the algebraic
// form), sums with "+", parentheses around a sum below the root, and a
// complemented node as "(...)'" (as "!(...)" in the algebraic form).
void print_recur(FILE* file, const gl_node_t* node, int depth, bool algebraic) {
    if (node->nsons == 0) {
        fprintf(file, "%s%s", gl_phase(node) ? "" : "!", node->name ? node->name : "");
        return;
    }
    bool complemented = !gl_phase(node);
    bool parenthesised = complemented || (depth > 0 && gl_kind(node) == GL_OR);
    if (parenthesised)
        fputs(complemented && algebraic ? "!(" : "(", file);
    for (int i = 0; i < node->nsons; i++) {
        if (i > 0) {
            if (gl_kind(node) == GL_OR)
                fputs("+", file);
            else if (algebraic)
                fputs("*", file);
        }
        print_recur(file, node->sons[i], depth + 1, algebraic);
    }
    if (parenthesised)
        fputs(complemented && !algebraic ? ")'" : ")", file);
}

const char* and_or_text(const gl_node_t* node) { return gl_kind(node) != GL_OR ? "AND" : "OR"; }

} // namespace

void gl_print_tree_recur(FILE* file, const gl_node_t* node, int depth) {
    print_recur(file, node, depth, false);
}

void gl_print_tree_recur_algebraic(FILE* file, const gl_node_t* node, int depth) {
    print_recur(file, node, depth, true);
}

void gl_print_tree(FILE* file, gl_node_t* tree) {
    gl_assign_leaf_names(tree);
    gl_print_tree_recur(file, tree, 0);
}

void gl_print_tree_algebraic(FILE* file, gl_node_t* tree) {
    gl_assign_leaf_names(tree);
    gl_print_tree_recur_algebraic(file, tree, 0);
}

void gl_tree_dump(const gl_node_t* tree) {
    if (tree->nsons == 0) {
        printf("LEAF : %s %s-NODE\n", tree->name ? tree->name : "", and_or_text(tree));
        return;
    }
    printf("nsons=%d type=%s\n", tree->nsons, and_or_text(tree));
    for (int i = 0; i < tree->nsons; i++)
        gl_tree_dump(tree->sons[i]);
}
