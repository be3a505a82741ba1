// The command xl_cover: covering the network with table-lookup blocks,
// with the solver chosen by the network's size unless one is given.
#include <cstdio>
#include <cstdlib>

#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Reads the options of xl_cover, settles the solver and hands the network to partition_network.
// Codes other than 3 are passed on as given, while code 3 is first weighed against the number of
// internal nodes. A bad option or a leftover argument prints the usage and returns 1 before the
// network is touched.
int cover_usage() {
    fprintf(quorerr, "usage: xl_cover [-n number] [-h heuristic] [-e cover_node_limit_exact] "
                     "[-u cover_node_limit_heur]\n");
    fprintf(quorerr, "-n \t\tlimit on the fanin\n");
    fprintf(quorerr, "-h 0,1,2,3 \tuses heuristics for binate covering problem\n");
    fprintf(quorerr, "\t\t0 = exact, 1 = heuristic of the exact solver, 2 = greedy (large examples),\n");
    fprintf(quorerr, "\t\t3 = by the -e and -u limits (default)\n");
    fprintf(quorerr, "-e \t\tif h = 3, applies exact cover if number of nodes < number (Default 30)\n");
    fprintf(quorerr, "-u \t\tif h = 3, applies heur 2 only if number of nodes < number (Default 200)\n");
    return 1;
}

} // namespace

int com_ULM_cover(network_t** network, int argc, char** argv) {
    // The trace level is a global shared with other commands, so a level set by one of them would
    // otherwise carry over.
    XLN_DEBUG = 0;
    int n = 5, heuristic = 3, exact_limit = 30, heuristic_limit = 200;
    int option;
    // The option scanner keeps its position between calls and must be rewound for each command.
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "n:h:e:u:d")) != -1) {
        switch (option) {
        case 'n':
            n = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'h':
            heuristic = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'e':
            exact_limit = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'u':
            heuristic_limit = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'd':
            XLN_DEBUG = 1;
            break;
        default:
            return cover_usage();
        }
    }
    if (argc != util_optind)
        return cover_usage();

    /* code 3: exact for small networks, nothing for large ones */
    if (heuristic == 3) {
        // Both limits are inclusive. With the defaults, 30 internal nodes select the exact code 0,
        // 31 to 200 leave code 3 for partition_network, and 201 end the command with status 0 and
        // the network unchanged.
        int internal = network_num_internal(*network);
        if (exact_limit >= internal)
            heuristic = 0;
        else if (heuristic_limit < internal)
            return 0;
    }
    partition_network(*network, n, heuristic);
    return 0;
}
