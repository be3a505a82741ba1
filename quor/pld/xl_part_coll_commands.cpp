// The area collapse commands of the table-lookup mapping: partial collapse
// (xl_part_coll) and whole-network collapse (xl_coll_ck).
#include <cstdio>
#include <cstdlib>

#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Reads the options of two collapse commands and starts the routine behind each. The partial
// collapse allocates its record first and writes options straight into it, so its error exits must
// free it. The whole-network collapse gathers its values in locals and builds the record only once
// the arguments have been accepted. Both clear the trace level and rewind the option scanner
// before reading, and both return 0 after the work and 1 after a usage or limit error.
int part_coll_usage() {
    fprintf(quorout, "usage: xl_part_coll [-n number] [-C cost_limit] [-b]");
    fprintf(quorout, " [-c cover_node_limit] [-l lit_bound] [-v verbosity level]\n");
    fprintf(quorout, " [-g (flag_decomp_good)] [-a (apply all_decomp_schemes)]\n");
    fprintf(quorout, " [-A (move fanins after decomp -g)] [-m (MOVE_FANINS)] [-M (MAX_FANINS)]\n");
    fprintf(quorout, "-n\tnumber\tfanin limit of nodes.\n");
    fprintf(quorout, "-C\tcost_limit\tnode with higher cost not to be collapsed\n");
    fprintf(quorerr, "-m\tmoves fanins of the node if collapsing is not feasible\n");
    fprintf(quorerr, "-M\tif m option used, moves fanins only if number of fanins at most the number "
                     "(Default:15\n");
    fprintf(quorout, "-c\tcover_node_limit exact cover of node till these many nodes.\n");
    fprintf(quorout, "-l\t num_literals > lit_bound => good decompose the node.\n");
    fprintf(quorout, "-v\tverbosity level.\n");
    fprintf(quorout, "-b\ttry best mapping: large node => recursively decomp\n");
    return 1;
}

// Returns 1 so that a caller can print the text and fail in one return statement.
int coll_ck_usage() {
    fprintf(quorerr, "xl_coll_ck \t[-n support] [-c input_collapse_lim] [-k (don't roth)] [-v]\n");
    fprintf(quorout, "-n\tsupport\tfanin limit of nodes. (default = 5)\n");
    fprintf(quorout, "-c\tcollapse\t use cofactor and roth-karp(default = 9)\n");
    fprintf(quorerr, "-v \tverbosity option.\n");
    return 1;
}

} // namespace

int com_xln_partial_collapse(network_t** network, int argc, char** argv) {
    /* the record and its defaults */
    XLN_DEBUG = 0;
    xln_options_t* options = xln_options_alloc();
    options->support = 5;
    options->MAX_FANINS = 15;
    options->cost_limit = 1;
    options->cover_node_limit = 15;
    options->lit_bound = 50;
    options->flag_decomp_good = 0;
    // This and the next setting start at 0, the opposite of xl_imp, so -a and -A switch them on
    // here where they switch them off there.
    options->all_decomp = 0;
    options->move_fanins_after_decomp = 0;
    options->MOVE_FANINS = 0;
    // REC, DESP and MAX_FANINS_K_DECOMP have no option letter in this command, so the values set
    // here are the ones the collapse gets.
    options->REC = 0;
    options->DESP = 1;
    options->MAX_FANINS_K_DECOMP = 7;
    int option;
    util_getopt_reset();
    // Case matters: -C takes the cost limit and -c the cover limit, and likewise -M takes a number
    // while -m is a plain switch.
    while ((option = util_getopt(argc, argv, "M:n:C:v:c:g:l:bamA")) != -1) {
        switch (option) {
        case 'n':
            options->support = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'M':
            // The same helper reads -M for xl_imp and xl_partition, so a change in it reaches
            // those commands too.
            options->MAX_FANINS = xln_max_fanins_arg(util_optarg);
            break;
        case 'C':
            options->cost_limit = (int)strtol(util_optarg, nullptr, 10);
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
        case 'a':
            options->all_decomp = 1;
            break;
        case 'A':
            options->move_fanins_after_decomp = 1;
            break;
        case 'm':
            options->MOVE_FANINS = 1;
            break;
        case 'b':
            // This switch is a global and not a field of the record, so it stays set after the
            // record is freed.
            XLN_BEST = 1;
            break;
        case 'v':
            XLN_DEBUG = (int)strtol(util_optarg, nullptr, 10);
            break;
        default:
            // Values already stored go away with the record, but a trace level set by an earlier
            // -v remains in its global.
            xln_options_free(options);
            return part_coll_usage();
        }
    }
    // The limit is judged once the loop is done, so the default, or the last -n given, is what
    // counts. The record exists by now and must be freed before leaving.
    if (options->support < 2) {
        printf("Error: xl_part_coll: violation*** 2 <=number: exiting ");
        xln_options_free(options);
        return 1;
    }
    xln_partial_collapse(*network, options);
    xln_options_free(options);
    return 0;
}

int com_xln_collapse_check_area(network_t** network, int argc, char** argv) {
    XLN_DEBUG = 0;
    // roth_karp starts at 1 and is cleared by -k; it travels as an argument of its own, while the
    // other two go into the record.
    int support = 5, collapse_input_limit = 9, roth_karp = 1;
    int option;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "c:n:kv")) != -1) {
        switch (option) {
        case 'c':
            collapse_input_limit = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'n':
            support = (int)strtol(util_optarg, nullptr, 10);
            // Leaving from inside the loop is fine for memory, because no record has been
            // allocated yet.
            if (support < 2)
                return coll_ck_usage();
            break;
        case 'k':
            roth_karp = 0;
            break;
        case 'v':
            XLN_DEBUG = 1;
            break;
        default:
            return coll_ck_usage();
        }
    }
    if (util_optind != argc)
        return coll_ck_usage();
    // Only the two fields below are set; the others keep what xln_options_alloc gave them.
    xln_options_t* options = xln_options_alloc();
    options->support = support;
    options->collapse_input_limit = collapse_input_limit;
    // Gets the caller's network pointer itself, not the network it points to, so the routine is
    // able to put another network in its place.
    xln_collapse_check_area(network, options, roth_karp);
    xln_options_free(options);
    return 0;
}
