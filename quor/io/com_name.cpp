// The name commands: switching between long and short names, renewing
// names, and showing both names of nodes.
#include <cstdio>

#include "array/array.h"
#include "command/command.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

// Flips the global name_mode, or renews or prints the two names a node carries. Each command
// checks its arguments before doing its work, returning 1 after a usage message and 0 otherwise.
// Switching the mode leaves the network untouched; the other two commands work on the network
// passed in.
int com_chname(network_t** network, int argc, char** argv) {
    if (argc != 1) {
        fprintf(quorerr, "usage: chname\n");
        return 1;
    }
    if (name_mode == SHORT_NAME_MODE) {
        name_mode = LONG_NAME_MODE;
        fprintf(quorout, "changing to long-name mode\n");
    } else {
        name_mode = SHORT_NAME_MODE;
        fprintf(quorout, "changing to short-name mode\n");
    }
    return 0;
}

int com_reset_name(network_t** network, int argc, char** argv) {
    /* -s short names only, -l made-up long names only; both by default */
    int short_names = 0, long_names = 0;
    util_getopt_reset();
    int option;
    while ((option = util_getopt(argc, argv, "sl")) != -1) {
        if (option == 's')
            short_names = 1;
        else if (option == 'l')
            long_names = 1;
        else
            break;
    }
    // An unknown letter breaks out of the loop with option not -1. A leftover operand stops
    // util_optind short of argc: `reset_names -s x` ends at 2 of 3 and is refused before a name
    // changes.
    if (option != -1 || util_optind != argc) {
        fprintf(quorerr, "usage: reset_names [-sl]\n");
        fprintf(quorerr, "\t-s reset only short names\n");
        fprintf(quorerr, "\t-l reset only long, made-up names\n");
        return 1;
    }
    if (!short_names && !long_names)
        short_names = long_names = 1;
    if (short_names)
        network_reset_short_name(*network);
    if (long_names)
        network_reset_long_name(*network);
    return 0;
}

int com_print_altname(network_t** network, int argc, char** argv) {
    if (argc < 2) {
        fprintf(quorerr, "usage: print_altname n1 n2 ...\n");
        return 1;
    }
    array_t* nodes = com_get_nodes(*network, argc, argv);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        // Both fields are read directly, so the long name stands on the left in either name mode.
        fprintf(quorout, "%s = %s\n", node->name, node->short_name);
    }
    array_free(nodes);
    return 0;
}
