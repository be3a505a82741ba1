// Printing factored forms: the expression printer that breaks lines before
// the line width, the outline printer with depth numbers, and the printed
// lengths of subtrees.
#include <cstdlib>
#include <cstring>

#include "factor/factor.h"
#include "node/node.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Shared by all calls of print_expression. init_factor sets it again through set_line_width, so a
// new default has to be changed in both places.
int line_width = 60;

// The display name of the fanin a leaf names.
const char* leaf_name(node_t* node, ft_t* ft) { return node_name(node_get_fanin(node, ft->index)); }

// The subtree as an expression; `column` counts the printed columns.
void print_expression(FILE* fp, node_t* node, ft_t* ft, int* column) {
    switch (ft->type) {
    case FT_ZERO:
        fputs("-0-", fp);
        break;
    case FT_ONE:
        fputs("-1-", fp);
        break;
    case FT_AND:
        for (ft_t* operand = ft->child; operand; operand = operand->sibling) {
            // Separators go before every operand but the first, so none trails at the end.
            if (operand != ft->child) {
                fputc(' ', fp);
                ++*column;
            }
            // Only a sum inside a product needs parentheses, as in (a + b) c. A product inside a
            // sum is printed bare, as in a b + c.
            bool parenthesised = operand->type == FT_OR;
            if (parenthesised)
                fputc('(', fp);
            print_expression(fp, node, operand, column);
            if (parenthesised)
                fputc(')', fp);
        }
        break;
    case FT_OR:
        for (ft_t* operand = ft->child; operand; operand = operand->sibling) {
            if (operand != ft->child) {
                fputs(" + ", fp);
                *column += 3;
            }
            print_expression(fp, node, operand, column);
        }
        break;
    case FT_INV:
        // The operand of an inverter is a leaf, so the quote after it applies to one name, as in
        // a'.
        print_expression(fp, node, ft->child, column);
        fputc('\'', fp);
        ++*column;
        break;
    case FT_LEAF: {
        const char* name = leaf_name(node, ft);
        int length = (int)strlen(name);
        // Lines break only in front of a name, never within one. At column 55 a name of 5
        // characters ends at 60 and stays, while one of 6 would reach 61 and moves to a new line,
        // where counting restarts at 0 and the tab is not counted.
        if (length + *column > line_width) {
            fputs("\n\t", fp);
            *column = 0;
        }
        fputs(name, fp);
        *column += length;
        break;
    }
    default:
        // An unknown type ends the whole program here, whereas label prints a placeholder and
        // carries on.
        fputs("ft internal error, wrong type\n", quorerr);
        exit(-1);
    }
}

const char* label(node_t* node, ft_t* ft) {
    switch (ft->type) {
    case FT_ZERO:
        return "-0-";
    case FT_ONE:
        return "-1-";
    case FT_AND:
        return "AND";
    case FT_OR:
        return "OR";
    case FT_INV:
        return "INV";
    case FT_LEAF:
        return leaf_name(node, ft);
    default:
        return "???";
    }
}

// Callback for factor_traverse. It adds up the operands' lengths, so it must run in post-order,
// when those are already set.
int set_length(node_t* node, ft_t* ft, void*) {
    int sum = 0, operands = 0;
    for (ft_t* operand = ft->child; operand; operand = operand->sibling) {
        sum += operand->len;
        operands++;
    }
    switch (ft->type) {
    case FT_ZERO:
    case FT_ONE:
        ft->len = 3;
        break;
    case FT_AND:
        // One space stands between neighbours: operands a and bc give 1 + 2 + 1 = 4, the length of
        // "a bc".
        ft->len = sum + operands - 1;
        break;
    case FT_OR:
        // Each " + " takes three columns: a and b give 2 + 3 = 5.
        ft->len = sum + 3 * (operands - 1);
        break;
    case FT_INV:
        ft->len = sum + 1;
        break;
    case FT_LEAF:
        ft->len = (int)strlen(leaf_name(node, ft));
        break;
    default:
        fail("factor/ft_print", __LINE__, "Error: wrong factor type in ft_len\n");
    }
    // Returning 1 would stop the traversal and leave the remaining lengths unset.
    return 0;
}

} // namespace

void set_line_width() { line_width = 60; }

void factor_print(FILE* fp, node_t* node) {
    // Quick factoring is only the fallback for an empty slot; any cached form is kept.
    if (!node->factor_slot)
        factor_quick(node);
    int column = 0;
    print_expression(fp, node, (ft_t*)node->factor_slot, &column);
}

void ft_print(node_t* node, ft_t* ft, int depth) {
    /* this node's line, then each operand's outline one level deeper */
    fprintf(quorout, "%d: %s\t", depth, label(node, ft));
    for (ft_t* operand = ft->child; operand; operand = operand->sibling)
        fprintf(quorout, "\t%s", label(node, operand));
    fputc('\n', quorout);
    for (ft_t* operand = ft->child; operand; operand = operand->sibling)
        ft_print(node, operand, depth + 1);
}

// Order 1 is post-order, which set_length depends on. The len fields are 0 in a newly built tree
// until this has run.
void ft_len_init(node_t* node) { factor_traverse(node, set_length, nullptr, 1); }
