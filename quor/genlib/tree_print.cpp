// Printing of expression trees: the compact form of the form comments, the
// algebraic form with "*", and a debug listing.
#include "genlib/genlib.h"

namespace {

// The children of an internal node, separated as its kind asks.
void print_sons(FILE* file, const gl_node_t* node, int depth, bool algebraic) {
    for (int i = 0; i < node->nsons; i++) {
        if (i > 0) {
            if (gl_kind(node) == GL_OR)
                fputs("+", file);
            else if (algebraic)
                fputs("*", file);
        }
        if (algebraic)
            gl_print_tree_recur_algebraic(file, node->sons[i], depth + 1);
        else
            gl_print_tree_recur(file, node->sons[i], depth + 1);
    }
}

const char* and_or_text(const gl_node_t* node) { return gl_kind(node) != GL_OR ? "AND" : "OR"; }

} // namespace

void gl_print_tree_recur(FILE* file, const gl_node_t* node, int depth) {
    if (node->nsons == 0) {
        fprintf(file, "%s%s", gl_phase(node) ? "" : "!", node->name ? node->name : "");
    } else if (!gl_phase(node)) {
        fputs("(", file);
        print_sons(file, node, depth, false);
        fputs(")'", file);
    } else if (depth > 0 && gl_kind(node) == GL_OR) {
        fputs("(", file);
        print_sons(file, node, depth, false);
        fputs(")", file);
    } else {
        print_sons(file, node, depth, false);
    }
}

void gl_print_tree_recur_algebraic(FILE* file, const gl_node_t* node, int depth) {
    if (node->nsons == 0) {
        fprintf(file, "%s%s", gl_phase(node) ? "" : "!", node->name ? node->name : "");
    } else if (!gl_phase(node)) {
        fputs("!(", file);
        print_sons(file, node, depth, true);
        fputs(")", file);
    } else if (depth > 0 && gl_kind(node) == GL_OR) {
        fputs("(", file);
        print_sons(file, node, depth, true);
        fputs(")", file);
    } else {
        print_sons(file, node, depth, true);
    }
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
