// The replace command: merges duplicated two-input OR nodes.
#include <cstdlib>

#include "map/map_internal.h"
#include "quor.h"
#include "util/util.h"

// Resets the shared option scan so an earlier command's position does not carry over, reads the
// verbosity, then rewrites the network in place; an unknown option returns 1 before the network is
// touched.
int com_replace(network_t** network, int argc, char** argv) {
    int verbose = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "v:")) != -1;) {
        switch (option) {
        case 'v':
            verbose = (int)strtol(util_optarg, nullptr, 10);
            break;
        default:
            fprintf(quorerr, "replace [-v verbosity level]\n");
            return 1;
        }
    }
    replace_2or(*network, verbose);
    return 0;
}
