// The `print` command: the functions of nodes, or of their complements, of
// the network or of its don't-care network.
#include <cstdio>

#include "array/array.h"
#include "command/command.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

int print_usage() {
    fprintf(quorerr, "usage: print [-d] [-n] n1 n2 ...\n");
    return 1;
}

} // namespace

int com_print(network_t** network, int argc, char** argv) {
    /* options */
    int negative = 0, dont_care = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "nd")) != -1;) {
        if (option == 'n')
            negative = 1;
        else if (option == 'd')
            dont_care = 1;
        else
            return print_usage();
    }

    /* the network, or the don't-care network under the care network's names */
    network_t* shown = *network;
    network_t* copy = nullptr;
    if (dont_care) {
        if (!(*network)->dc_network)
            return 0;
        shown = copy = network_dup((*network)->dc_network);
        io_dc_latch_names(*network, copy, 0, 1);
    }

    /* the selected nodes in order */
    array_t* nodes = com_get_nodes(shown, argc - util_optind + 1, argv + util_optind - 1);
    int result = 0;
    if (array_length(nodes) == 0) {
        result = print_usage();
    } else {
        for (int i = 0; i < array_length(nodes); i++) {
            node_t* node = array_item(node_t*, nodes, i);
            if (negative)
                node_print_negative(quorout, node);
            else
                node_print(quorout, node);
        }
    }
    array_free(nodes);
    network_free(copy);
    return result;
}
