// Commands of the network package.
#include <cstdio>
#include <cstring>

#include "command/command.h"
#include "error/error.h"
#include "io/io.h"
#include "latch/latch.h"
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
    /* the current network gives way to one of copies of the nodes; inputs
       and outputs have no function to copy (the copies get their own) */
    array_t* given = com_get_nodes(*network, argc, argv);
    array_t* nodes = array_make(node_t*, array_length(given));
    for (int k = 0; k < array_length(given); k++)
        if (node_type(array_item(node_t*, given, k)) == NODE_INTERNAL)
            array_store_last(node_t*, nodes, array_item(node_t*, given, k));
    array_free(given);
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

int com_espresso(network_t** network, int argc, char** argv) {
    if (argc != 1) {
        fprintf(quorerr, "usage: espresso\n");
        return 1;
    }
    network_t* minimised = network_espresso(*network);
    if (minimised) {
        network_free(*network);
        *network = minimised;
    }
    return 0;
}

namespace {

int verify_usage() {
    fprintf(quorerr, "usage: verify [-m] [[net1.blif] [net2.blif]]\n");
    fprintf(quorerr, "    -m \tclp\tVerifying by collapsing (default)\n");
    fprintf(quorerr, "    -m \tbdd\tVerifying using bdd\n");
    return 1;
}

// The verification method named by an option value, or -1.
int verify_method(const char* name) {
    if (strcmp(name, "clp") == 0)
        return 0;
    if (strcmp(name, "bdd") == 0)
        return 1;
    if (strcmp(name, "par") == 0)
        return 2;
    return -1;
}

} // namespace

int com_verify(network_t** network, int argc, char** argv) {
    /* step 1: combinational networks only */
    if (lsLength((*network)->latch) > 0) {
        fprintf(quorerr, "Use the verify_fsm command to verify sequential circuits.\n");
        return 1;
    }

    /* step 2: options and at most two file names */
    int method = 0, verbose = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "m:v")) != -1;) {
        if (option == 'm' && (method = verify_method(util_optarg)) >= 0)
            continue;
        if (option == 'v') {
            verbose = 1;
            continue;
        }
        return verify_usage();
    }
    int names = argc - util_optind;
    if (names > 2)
        return verify_usage();

    /* step 3: against the original network */
    if (names == 0) {
        if (!(*network)->original) {
            fprintf(quorerr, "error -- no original network\n");
            return 1;
        }
        return net_verify_with_dc(*network, (*network)->original, method, verbose);
    }

    /* steps 4 and 5: networks read from the named files, each opened as it is */
    network_t* first = io_read_blif_file(argv[util_optind]);
    if (!first)
        return 1;
    if (names == 1) {
        int result = net_verify_with_dc(*network, first, method, verbose);
        network_free(first);
        return result;
    }
    network_t* second = io_read_blif_file(argv[util_optind + 1]);
    if (!second) {
        network_free(first);
        return 1;
    }
    int result = net_verify_with_dc(first, second, method, verbose);
    network_free(first);
    network_free(second);
    return result;
}
