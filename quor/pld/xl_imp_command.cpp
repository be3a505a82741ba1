// The command xl_imp: every node wider than the block is rebuilt by the
// cheapest improvement script.
#include <cstdio>
#include <cstdlib>

#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Turns a command line into an options record and runs one improvement pass over the network with
// it. The command fills in defaults, lets each option overwrite its setting, checks the fanin
// limit and hands over the network and the record. The trace level and the best-mapping switch are
// globals outside the record, so they are cleared before the options are read. The record is freed
// on each way out. The result is 0 once the improvement has run, and 1 after the usage text or a
// fanin limit that is too small.
int improve_usage() {
    fprintf(quorout, "usage: xl_imp [-n number] [-c cover_node_limit] [-l lit_bound]\n");
    fprintf(quorout, "\t [-g flag_decomp_good][-r (REC)] [-f MAX_FANINS_K_DECOMP]\n");
    fprintf(quorout, "\t [-d(DESP)][-v verbosity level] [-A(don't move fanins after decomp -g)]\n");
    fprintf(quorout, "\t [-a(don't try all decompositions)] [-m (MOVE_FANINS)][-M MAX_FANINS]\n");
    fprintf(quorout, "-n\tnumber\tfanin limit of nodes.\n");
    fprintf(quorout, "-c\tcover_node_limit exact cover of node till these many nodes.\n");
    fprintf(quorout, "-l\tnum_literals > lit_bound => good decompose the node.\n");
    fprintf(quorerr, "-m\tmoves fanins of the node if collapsing is not feasible\n");
    fprintf(quorerr,
            "-M\tif m option used, moves fanins only if number of fanins at most the number "
            "(Default:15)\n");
    fprintf(quorout, "-v\tverbosity level.\n");
    return 1;
}

} // namespace

int com_xln_improve(network_t** network, int argc, char** argv) {
    /* the record and its defaults; both switches start cleared */
    XLN_DEBUG = 0;
    // A -b given to xl_part_coll sets this same global, which outlives the command, so without the
    // reset it would still act here.
    XLN_BEST = 0;
    xln_options_t* options = xln_options_alloc();
    options->support = 5;
    options->MAX_FANINS = 15;
    options->cover_node_limit = 25;
    options->lit_bound = 50;
    options->all_decomp = 1;
    options->move_fanins_after_decomp = 1;
    options->DESP = 1;
    options->MAX_FANINS_K_DECOMP = 7;
    int option;
    // The option scanner keeps its place in global state, so it must be rewound before a new argv
    // is read.
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "M:n:c:f:g:l:v:Aabdmr")) != -1) {
        switch (option) {
        case 'n':
            options->support = (int)strtol(util_optarg, nullptr, 10);
            // Text without digits converts to 0, which the limit check after the loop then
            // rejects.
            break;
        case 'M':
            options->MAX_FANINS = xln_max_fanins_arg(util_optarg);
            break;
        case 'c':
            options->cover_node_limit = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'l':
            options->lit_bound = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'g':
            options->flag_decomp_good = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'f':
            options->MAX_FANINS_K_DECOMP = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'a':
            // The default is 1, so this option switches the setting off, as -A and -d do for
            // theirs.
            options->all_decomp = 0;
            break;
        case 'A':
            options->move_fanins_after_decomp = 0;
            break;
        case 'd':
            options->DESP = 0;
            break;
        case 'r':
            options->REC = 1;
            break;
        case 'm':
            options->MOVE_FANINS = 1;
            break;
        case 'b':
            XLN_BEST = 1;
            break;
        case 'v':
            XLN_DEBUG = (int)strtol(util_optarg, nullptr, 10);
            break;
        default:
            xln_options_free(options);
            return improve_usage();
        }
    }
    // Tested after the loop, so a repeated -n counts with its last value: 2 passes, 1 stops here
    // before the network is touched.
    if (options->support < 2) {
        printf("Error: xl_imp: violation*** 2 <=number: exiting ");
        xln_options_free(options);
        return 1;
    }
    xln_improve_network(*network, options);
    xln_options_free(options);
    return 0;
}
