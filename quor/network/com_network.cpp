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
