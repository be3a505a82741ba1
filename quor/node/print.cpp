// Printing a node's function as a sum of products: fanins in name order,
// cubes in print order, constants as "-0-" and "-1-", and the negative form
// that shows the complement of the complement.
#include <cstdio>

#include "node/node_internal.h"
#include "util/util.h"

namespace {

const char print_file[] = "node/print";

// The cubes joined by " + ", each cube's literals in fanin order separated
// by blanks, a complemented literal followed by "'".
void print_cover(FILE* stream, node_t* node) {
    for (int c = 0; c < node->F->count; c++) {
        const unsigned int* cube = sf_set(node->F, c);
        if (c > 0)
            fputs(" + ", stream);
        int first = 1;
        int i;
        node_t* fanin;
        foreach_fanin(node, i, fanin) {
            unsigned int bits = node_variable_bits(cube, i);
            if (bits == 3)
                continue;
            if (bits == 0)
                fail(print_file, 122, "node_print: corrupt function");
            if (!first)
                fputc(' ', stream);
            fputs(node_name(fanin), stream);
            if (bits == 1)
                fputc('\'', stream);
            first = 0;
        }
    }
}

// Constants, buffers and inverters shown directly, with the value `phase`
// selects (0 the opposite of the node's function); 0 for other functions.
int print_simple(FILE* stream, node_t* node, int phase) {
    switch (node_function(node)) {
    case FUNC_ZERO:
        fprintf(stream, "-%s-", phase ? "0" : "1");
        return 1;
    case FUNC_ONE:
        fprintf(stream, "-%s-", phase ? "1" : "0");
        return 1;
    case FUNC_BUF:
    case FUNC_INV:
        fputs(node_name(node->fanin[0]), stream);
        if ((node_function(node) == FUNC_INV) == (phase == 1))
            fputc('\'', stream);
        return 1;
    default:
        return 0;
    }
}

// 1 when the node prints as an expression: not a primary input, and not a
// primary output whose driver is no primary input.
int has_expression(node_t* node) {
    if (node->type == NODE_PI)
        return 0;
    return node->type != NODE_PO || node->fanin[0]->type == NODE_PI;
}

// The expression of the node, or with `negative` the complement of its
// complement.
void print_expression(FILE* stream, node_t* node, int negative) {
    if (!has_expression(node))
        return;

    /* an output shows the input that drives it */
    if (node->type == NODE_PO) {
        fputs(node_name(node->fanin[0]), stream);
        return;
    }

    /* the node (or its complement) in print order */
    node_t* shown;
    if (negative) {
        node_t* complement = node_not(node);
        shown = node_sort_for_printing(complement);
        node_free(complement);
    } else {
        shown = node_sort_for_printing(node);
    }
    if (!print_simple(stream, shown, !negative)) {
        if (negative)
            fputc('(', stream);
        print_cover(stream, shown);
        if (negative)
            fputs(")'", stream);
    }
    node_free(shown);
}

void print_line(FILE* stream, node_t* node, int negative) {
    if (!has_expression(node))
        return;
    fprintf(stream, "     %s = ", node_name(node));
    print_expression(stream, node, negative);
    fputc('\n', stream);
}

} // namespace

void node_print(FILE* stream, node_t* node) { print_line(stream, node, 0); }

void node_print_negative(FILE* stream, node_t* node) { print_line(stream, node, 1); }

void node_print_rhs(FILE* stream, node_t* node) { print_expression(stream, node, 0); }
