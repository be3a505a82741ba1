// Commands of the network package.
#include <cstdio>

#include "command/command.h"
#include "error/error.h"
#include "network/network_internal.h"
#include "quor.h"
#include "util/util.h"

int com_check(network_t** network, int argc, char** argv) {
    /* options: -v only, no other words */
    int verbose = 0, misused = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "v")) != -1;) {
        if (option == 'v')
            verbose = 1;
        else
            misused = 1;
    }
    if (misused || util_optind < argc) {
        fprintf(quorerr, "usage: _check [-v]\n");
        return 1;
    }

    /* the structures, then cycles; the buffer holds this check's text only */
    error_init();
    if (!network_check(*network) || !network_is_acyclic(*network)) {
        fprintf(quorerr, "check: problem detected with network\n");
        fputs(error_string(), quorerr);
        return 1;
    }
    if (verbose)
        fprintf(quorout, "check: network passes consistency check\n");
    return 0;
}

int com_ripup(network_t** network, int argc, char** argv) {
    /* the current network gives way to one of copies of the nodes */
    array_t* nodes = com_get_nodes(*network, argc, argv);
    network_t* ripped = network_from_nodevec(nodes);
    array_free(nodes);
    network_free(*network);
    *network = ripped;
    return 0;
}

int com_collapse(network_t** network, int argc, char** argv) {
    /* none, one or two nodes */
    if (argc > 3) {
        fprintf(quorerr, "usage: clp [n1] [n2]\n");
        return 1;
    }
    if (argc == 1) {
        network_collapse(*network);
        return 0;
    }
    array_t* nodes = com_get_nodes(*network, argc, argv);
    if (array_length(nodes) == 1)
        network_collapse_single(array_item(node_t*, nodes, 0));
    else if (array_length(nodes) == 2)
        node_collapse(array_item(node_t*, nodes, 0), array_item(node_t*, nodes, 1));
    array_free(nodes);
    return 0;
}

// A command without arguments that runs one sweep.
static int run_sweep(network_t** network, int argc, const char* usage, int (*sweep)(network_t*)) {
    if (argc != 1) {
        fprintf(quorerr, "%s", usage);
        return 1;
    }
    sweep(*network);
    return 0;
}

int com_sweep(network_t** network, int argc, char** argv) {
    return run_sweep(network, argc, "usage: sweep\n", network_sweep);
}

int com_csweep(network_t** network, int argc, char** argv) {
    return run_sweep(network, argc, "usage: csweep\n", network_csweep);
}
