// The decomposing commands of the table-lookup mapping: Roth-Karp
// decomposition (xl_k_decomp), kernel split (xl_split), AND-OR packing
// (xl_ao) and decomposition for merging (xl_decomp_two).
#include <cstdio>
#include <cstdlib>

#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Turns the command lines of four decomposing commands into calls of their engines. Each command
// sets its defaults, lets the options override them, refuses some values and then passes the
// network on. Two engines take plain arguments, while the exhaustive Roth-Karp variant and the
// decomposition for merging read an option record that the command allocates and frees. The trace
// level is a global, which three of the commands reset at their start.
int number_of(const char* text) { return (int)strtol(text, nullptr, 10); }

// Returns nothing, unlike the other usage functions, because com_divide_network answers 0 even
// after printing it.
void split_usage() {
    fprintf(quorout, "usage: xl_split -n -d \n");
    fprintf(quorout, "\t-n upper limit on number of fanins (Default = 5)\n");
    fprintf(quorout, "\t-d turns debug on\n");
}

int ao_usage() {
    fprintf(quorout, "usage: xl_ao [-n number] [-v verbosity level]\n");
    fprintf(quorout, "-n\tnumber\tfanin limit of nodes.\n");
    fprintf(quorout, "-v\tverbosity level.\n");
    return 1;
}

// Takes over the option record and frees it, so a caller must return the result at once and not
// use the record again.
int decomp_two_usage(xln_options_t* options) {
    fprintf(quorerr, "usage: xl_decomp_two [-f MAX_FANIN] [-c MAX_COMMON_FANIN] [-u MAX_UNION_FANIN]\n");
    fprintf(quorerr, "\t\t\t[-n support] [-h heuristic] [-l lower_common_bound]\n");
    fprintf(quorerr, "\t\t\t[-L cube_support_lower_bound] [-v]\n");
    fprintf(quorerr,
            " -f\t\tMAX_FANIN is the limit on the fanin of a mergeable node(default = 4)\n");
    fprintf(quorerr, " -c\t\tMAX_COMMON_FANIN is the limit on the common fanins of two mergeable "
                     "nodes(default = 4)\n");
    fprintf(quorerr, " -u\t\tMAX_UNION_FANIN is the limit on the union of the fanins of two "
                     "mergeable nodes(default = 5)\n");
    fprintf(quorout, "-n\tnumber\tfanin limit of nodes. (default = 5)\n");
    fprintf(quorout, "-h\theuristic\t 1 = ALL_CUBES, 2 = PAIR_NODES. (default = 1)\n");
    fprintf(quorout, "-l\tlower_common_bound\t(default = 2)\n");
    fprintf(quorout, "-L\tcube-support lower bound\t(default = 4)\n");
    fprintf(quorerr, "-v\tverbosity option.\n");
    xln_options_free(options);
    return 1;
}

int k_decomp_usage() {
    fprintf(quorout, "usage: xl_k_decomp [-n support] [-p nodename] [-v verbosity_level] "
                     "[-f MAX_FANINS_K_DECOMP] [-der]\n");
    fprintf(quorout, "-n\tsupport\tCardinality of bound set.\n");
    fprintf(quorout, "-p\tnodename Node to decompose.\n");
    fprintf(quorout, "-d\tif k_decomp fails, does not decomp node by cube-packing\n");
    fprintf(quorout, "-r\trecursively decompose the node\n");
    fprintf(quorout, "-e\tdo an exhaustive decomposition of the node\n");
    fprintf(quorout, "-f\tMAX_FANINS_K_DECOMP\t use exhaustive k_decomp if number of fanins\n");
    fprintf(quorout, "\tno more than this (default 7) and -e option was specified.\n");
    return 1;
}

} // namespace

// Chooses between two engines after the parsing. With -e the whole network goes to the exhaustive
// one, which reads its settings from the record; otherwise the other one receives the support and,
// if -p was given, the single node. The values of -f, -r and -d travel only in the record and so
// reach only the first engine.
int com_karp_decomp(network_t** network, int argc, char** argv) {
    /* options; a primary output named by -p stands for its driver */
    XLN_DEBUG = 0;
    int support = 5, max_fanins = 7, desp = 1, exhaustive = 0, recursive = 0;
    node_t* node = nullptr;
    int option;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "n:f:p:v:der")) != -1) {
        switch (option) {
        case 'n':
            support = number_of(util_optarg);
            // Checked inside the loop, so a bad value ends the command even if a later -n would
            // replace it.
            if (support < 2) {
                printf("Error: xl_k_decomp: violation*** 2 <=number: exiting ");
                return 1;
            }
            break;
        case 'f':
            max_fanins = number_of(util_optarg);
            break;
        case 'p':
            node = network_find_node(*network, util_optarg);
            if (!node) {
                printf("Error: xl_k_decomp: node %s not found, try altname of the node\n", util_optarg);
                return 1;
            }
            // An input has no function to decompose.
            if (node_type(node) == NODE_PI) {
                printf("Error: xl_k_decomp: node %s PI\n", util_optarg);
                return 1;
            }
            // An output only passes on the value of its single fanin, which holds the function to
            // work on.
            if (node_type(node) == NODE_PO)
                node = node_get_fanin(node, 0);
            break;
        case 'd':
            desp = 0;
            break;
        case 'e':
            exhaustive = 1;
            break;
        case 'r':
            recursive = 1;
            break;
        case 'v':
            XLN_DEBUG = number_of(util_optarg);
            break;
        default:
            return k_decomp_usage();
        }
    }

    /* the exhaustive variant, or the first k fanins as bound set */
    xln_options_t* options = xln_options_alloc();
    // The record is made only after the parsing, so the early returns above have nothing to free.
    options->support = support;
    options->MAX_FANINS_K_DECOMP = max_fanins;
    options->REC = recursive;
    options->DESP = desp;
    if (exhaustive)
        xln_exhaustive_k_decomp_network(*network, options);
    else
        karp_decomp_network(*network, support, node != nullptr, node);
    xln_options_free(options);
    return 0;
}

int com_divide_network(network_t** network, int argc, char** argv) {
    /* options; every path returns 0 */
    XLN_DEBUG = 0;
    int k = 5;
    int option;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "n:d")) != -1) {
        if (option == 'n') {
            k = number_of(util_optarg);
        } else if (option == 'd') {
            XLN_DEBUG = 1;
        } else {
            // Nothing has been done to the network at this point, so an unknown option leaves it
            // as it was.
            split_usage();
            return 0;
        }
    }

    /* a tree of one-input nodes over several leaves does not exist */
    if (k == 0 || k == 1) {
        fprintf(quorout, k == 0 ? "Error, split parameter must be greater than zero\n"
                                : "Error, split parameter must be greater than one\n");
        split_usage();
        return 0;
    }
    split_network(*network, k);
    return 0;
}

// Unlike xl_k_decomp, the limit is checked after the loop, so the last -n decides: with -n 1 -n 4
// the command runs with k = 4.
int com_xln_ao(network_t** network, int argc, char** argv) {
    XLN_DEBUG = 0;
    int k = 5;
    int option;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "n:v:")) != -1) {
        if (option == 'n')
            k = number_of(util_optarg);
        else if (option == 'v')
            XLN_DEBUG = number_of(util_optarg);
        else
            return ao_usage();
    }
    // Gates with two inputs are the smallest from which a wider AND or OR can be built; a gate
    // with one input combines nothing.
    if (k < 2) {
        printf("Error: xl_ao: violation*** 2 <=number: exiting ");
        return 1;
    }
    xln_network_ao_map(*network, k);
    return 0;
}

int com_xln_decomp_for_merging_network(network_t** network, int argc, char** argv) {
    /* the record and its defaults; the trace level stays as it was */
    xln_options_t* options = xln_options_alloc();
    // The defaults belong together: two nodes of 4 fanins each with 3 in common have a union of 4
    // + 4 - 3 = 5 and stay within the limits, while with 2 in common the union is 6 and exceeds
    // MAX_UNION_FANIN.
    options->MAX_FANIN = 4;
    options->MAX_COMMON_FANIN = 4;
    options->support = 5;
    options->MAX_UNION_FANIN = 5;
    options->heuristic = 1;
    options->lower_common_bound = 2;
    options->cube_support_lower_bound = 4;

    /* options: negative limits, an unknown heuristic and no common fanin
       per pair (the extraction could never advance) are refused */
    int option;
    util_getopt_reset();
    // The record exists before the parsing and the options write straight into it, so each refusal
    // has to leave through decomp_two_usage, which frees it. Here -v takes no number and sets
    // level 1.
    while ((option = util_getopt(argc, argv, "f:c:n:u:h:l:L:v")) != -1) {
        // An option without an argument may leave util_optarg null, which strtol must not be
        // given.
        int value = util_optarg ? number_of(util_optarg) : 0;
        switch (option) {
        case 'f':
            // Storing the value before the check does no harm, as a refused value is discarded
            // along with the record.
            options->MAX_FANIN = value;
            if (value < 0)
                return decomp_two_usage(options);
            break;
        case 'c':
            options->MAX_COMMON_FANIN = value;
            if (value < 1)
                return decomp_two_usage(options);
            break;
        case 'n':
            options->support = value;
            if (value < 0)
                return decomp_two_usage(options);
            break;
        case 'u':
            options->MAX_UNION_FANIN = value;
            if (value < 0)
                return decomp_two_usage(options);
            break;
        case 'h':
            options->heuristic = value;
            if (value != 1 && value != 2)
                return decomp_two_usage(options);
            break;
        case 'l':
            options->lower_common_bound = value;
            break;
        case 'L':
            options->cube_support_lower_bound = value;
            break;
        case 'v':
            XLN_DEBUG = 1;
            break;
        default:
            return decomp_two_usage(options);
        }
    }
    // Arguments left over after the options are refused too, again through the function that frees
    // the record.
    if (util_optind != argc)
        return decomp_two_usage(options);

    xln_decomp_for_merging_network(*network, options);
    // The record stays the command's own during the call and is released only after the engine has
    // finished with it.
    xln_options_free(options);
    return 0;
}
