// The commands print_factor, _pft and _conv, which print factored forms, and
// factor, which recomputes them.
#include <cstdio>

#include "command/command.h"
#include "factor/factor_internal.h"
#include "node/node.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Primary inputs and outputs carry no factored form of their own, so the commands that use this
// test pass over them.
bool is_terminal(node_t* node) { return node->type == NODE_PI || node->type == NODE_PO; }

// An internal node without a cached form gets one on the way, because factor_print fills an empty
// slot by quick factoring. A form left by factor -g is printed as it stands.
int com_print_factor(network_t** network, int argc, char** argv) {
    array_t* nodes = com_get_nodes(*network, argc, argv);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node->type == NODE_PI)
            continue;
        // Only an output wired straight to a primary input gets a line: output o driven by input a
        // prints "o = a". An output driven by an internal node prints nothing.
        if (node->type == NODE_PO) {
            /* an output shows the input that drives it */
            node_t* driver = node_get_fanin(node, 0);
            if (driver->type == NODE_PI) {
                fprintf(quorout, "    %s = ", node_name(node));
                fprintf(quorout, "%s\n", node_name(driver));
            }
            continue;
        }
        fprintf(quorout, "    %s = ", node_name(node));
        factor_print(quorout, node);
        fputc('\n', quorout);
    }
    array_free(nodes);
    return 0;
}

// Unlike print_factor this never factors: it shows the slot as it is and prints "empty." for a
// node without a cached form, so it leaves the nodes' forms unchanged.
int com_pft(network_t** network, int argc, char** argv) {
    array_t* nodes = com_get_nodes(*network, argc, argv);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (is_terminal(node))
            continue;
        fprintf(quorout, "--- %s ---\n", node_name(node));
        if (node->factor_slot)
            ft_print(node, (ft_t*)node->factor_slot, 0);
        else
            fputs("empty.\n", quorout);
    }
    array_free(nodes);
    return 0;
}

// The name of a converted node, made up in the current name mode when it
// has none yet.
const char* made_up_name(node_t* node) {
    // Each name mode has its own field, so a node named in one mode can still lack a name in the
    // other. Only the field of the current mode is tested and filled.
    bool missing = name_mode == LONG_NAME_MODE ? !node->name : !node->short_name;
    if (missing && name_mode == LONG_NAME_MODE)
        node_assign_name(node);
    else if (missing)
        node_assign_short_name(node);
    return node_name(node);
}

// One line for a converted node; 1 when its function is not printable.
int print_converted(node_t* node) {
    node_function_t function = node_function(node);
    switch (function) {
    case FUNC_ZERO:
    case FUNC_ONE:
        // The comparison gives the printed digit: 1 for FUNC_ONE, 0 for FUNC_ZERO.
        fprintf(quorout, "\t%s = %d\n", made_up_name(node), function == FUNC_ONE);
        return 0;
    case FUNC_BUF:
    case FUNC_INV:
        fprintf(quorout, "\t%s = %s", made_up_name(node), function == FUNC_BUF ? "BUF" : "INV");
        fprintf(quorout, "(%s)\n", node_name(node_get_fanin(node, 0)));
        return 0;
    case FUNC_AND:
    case FUNC_OR:
        fprintf(quorout, "\t%s = %s(", made_up_name(node), function == FUNC_AND ? "AND" : "OR");
        for (int i = 0; i < node_num_fanin(node); i++)
            fprintf(quorout, " %s", node_name(node_get_fanin(node, i)));
        fputs(")\n", quorout);
        return 0;
    default:
        // The message takes the place of the node's line, and the 1 makes com_conv stop.
        fputs("illegal node function\n", quorout);
        return 1;
    }
}

int com_conv(network_t** network, int argc, char** argv) {
    array_t* nodes = com_get_nodes(*network, argc, argv);
    int status = 0;
    // A failed conversion ends the walk through the condition here, so control still reaches the
    // array_free below.
    for (int i = 0; status == 0 && i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (is_terminal(node))
            continue;
        fprintf(quorout, "    %s = ", node_name(node));
        factor_print(quorout, node);
        fputc('\n', quorout);

        /* one line per converted node, then a blank line */
        array_t* converted = factor_to_nodes(node);
        // Element 0 computes the whole function and comes first, followed by the pieces it reads.
        // For (a + b) c the array holds the AND, then the OR; the leaves a, b and c add no entry.
        for (int j = 0; j < array_length(converted); j++) {
            node_t* piece = array_item(node_t*, converted, j);
            if (status == 0)
                status = print_converted(piece);
        }
        // Every piece is freed even after a failure, since the array's nodes belong to this
        // command. The fanins of the original node are not in the array, so they survive.
        for (int j = 0; j < array_length(converted); j++)
            node_free(array_item(node_t*, converted, j));
        array_free(converted);
        if (status == 0)
            fputc('\n', quorout);
    }
    array_free(nodes);
    return status;
}

int factor_usage() {
    fputs("usage: factor [-qgb] node-list\n", quorerr);
    fputs("    -q\t\tQuick factoring (default)\n", quorerr);
    fputs("    -g\t\tGood factoring\n", quorerr);
    fputs("    -b\t\tBoolean factoring\n", quorerr);
    return 1;
}

int com_factor(network_t** network, int argc, char** argv) {
    /* options: the last of -q, -g and -b wins */
    char method = 'q';
    // util_getopt keeps its position in globals between calls, so each command must reset it
    // before parsing its own arguments.
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "bgq")) != -1;) {
        if (option != 'b' && option != 'g' && option != 'q')
            return factor_usage();
        method = (char)option;
    }
    // At least one node argument is required. The call below then steps back one slot, so that the
    // list again has an ignored first entry where the command name would stand: for "factor -g n1
    // n2", util_optind is 2 and the call gets 3 arguments starting at "-g".
    if (argc - util_optind < 1)
        return factor_usage();

    /* the internal nodes of the list, in order */
    array_t* nodes = com_get_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    int status = 0;
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (is_terminal(node))
            continue;
        // The test sits inside the loop, so -b reports failure at the first internal node, and a
        // list of inputs and outputs alone returns 0. Leaving by break keeps the array_free below
        // in the path.
        if (method == 'b') {
            fputs("boolean factoring is not available\n", quorout);
            status = 1;
            break;
        }
        // Both calls discard a cached form first, so repeating the command with another option
        // really replaces the result.
        if (method == 'g')
            factor_good(node);
        else
            factor_quick(node);
    }
    array_free(nodes);
    return status;
}

} // namespace

// The handlers defined above have internal linkage and are reachable only through this table;
// com_print_value and com_eliminate come from the package's internal header.
void factor_register_commands() {
    com_add_command("print_value", com_print_value, 0);
    com_add_command("print_factor", com_print_factor, 0);
    com_add_command("factor", com_factor, 1);
    com_add_command("eliminate", com_eliminate, 1);
    com_add_command("_pft", com_pft, 0);
    com_add_command("_conv", com_conv, 0);
}
