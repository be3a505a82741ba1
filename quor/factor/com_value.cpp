// The commands print_value, which lists node values, and eliminate.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command/command.h"
#include "factor/factor_internal.h"
#include "node/node.h"
#include "quor.h"
#include "util/util.h"

namespace {

int print_value_usage() {
    fputs("usage: print_value [-pr] [node-list]\n", quorout);
    fputs("    -p\tn\tOnly print top 'n' values\n", quorout);
    fputs("    -d\t\tPrint values in in", quorout);
    fputs("descending order\n", quorout);
    fputs("    -a\t\tPrint values in in", quorout);
    fputs("ascending order\n", quorout);
    return 1;
}

// 1 when the text is an optional '-' followed by digits only.
bool is_integer(const char* text) {
    // A sign is accepted only in front: "-12" passes, while "1-2" and "12a" fail.
    if (*text == '-')
        text++;
    for (; *text; text++)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}

int eliminate_usage() {
    fputs("usage: eliminate [-l limit] value\n", quorerr);
    return 1;
}

} // namespace

// The node list is optional here, so no argument count is checked after the options. If both -a
// and -d are given, the later one decides the order.
int com_print_value(network_t** network, int argc, char** argv) {
    /* options: sorting and the number of values */
    array_compare_t order = nullptr;
    // This default is so large that without -p the whole list is printed in practice.
    int top = 1073741824;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "p:ad")) != -1;) {
        if (option == 'd')
            order = value_cmp_dec;
        else if (option == 'a')
            order = value_cmp_inc;
        else if (option == 'p')
            top = (int)strtol(util_optarg, nullptr, 10);
        else
            return print_value_usage();
    }

    /* the internal nodes of the list, sorted as asked, up to `top` */
    array_t* nodes = com_get_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    // Sorting has to come before the cut, so that -p keeps the front of the sorted list. Without
    // -a or -d the order of com_get_nodes stands.
    if (order)
        array_sort(nodes, order);
    int printed = 0;
    for (int i = 0; i < array_length(nodes) && printed < top; i++) {
        node_t* node = array_item(node_t*, nodes, i);
        // Skipped inputs and outputs do not use up the -p count: with -p 2 and a list of one input
        // and three internal nodes, two internal nodes are printed.
        if (node->type == NODE_PI || node->type == NODE_PO)
            continue;
        value_print(quorout, node);
        printed++;
    }
    array_free(nodes);
    return 0;
}

// Arguments are matched by count and position instead of util_getopt, so a negative value such as
// -1 is read as the threshold and not as an option.
int com_eliminate(network_t** network, int argc, char** argv) {
    /* "value" or "-l limit value" */
    int limit = 1000;
    // Stays text until both forms have been parsed, so that one check below covers either.
    const char* threshold;
    if (argc == 2) {
        threshold = argv[1];
    } else if (argc == 4 && strcmp(argv[1], "-l") == 0 && is_integer(argv[2])) {
        limit = (int)strtol(argv[2], nullptr, 10);
        threshold = argv[3];
    } else {
        return eliminate_usage();
    }
    if (!is_integer(threshold))
        return eliminate_usage();

    // The limit is only an upper bound: eliminate lowers it on a pass where twice the largest cube
    // count is smaller.
    eliminate(*network, (int)strtol(threshold, nullptr, 10), limit);
    return 0;
}
