// The partition commands of the table-lookup mapping: xl_partition, level
// reduction (xl_rl), fanin moving and absorbing (xl_absorb), and the block
// estimate _xl_clb and its mapping _xl_do_clb.
#include <cstdio>
#include <cstdlib>

#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Reads the arguments of five commands and passes them to the routines that do the partitioning,
// estimating, mapping, absorbing and level reduction. The three commands with options clear the
// trace level and rewind the option scanner before reading; the two block commands take exactly
// one plain number. Only the level reduction uses an options record, which it frees on each way
// out, while the others pass plain values. Wrong arguments give a result of 1, except in the
// partition command, which returns 0 even after its usage text.
void partition_usage() {
    fprintf(quorerr, "usage: xl_partition [-n support] [-m (MOVE_FANINS)] [-M MAX_FANINS] [-t]\n");
    fprintf(quorerr, "n - #of inputs to each partition\n");
    fprintf(quorerr, "m - moves fanins of the node if collapsing is not feasible\n");
    fprintf(quorerr, "M - if m option used, moves fanins only if number of fanins at most the number "
                     "(Default:15)\n");
    fprintf(quorerr, "t - collapse a node into all fanouts, if all of them remain feasible, delete node\n");
}

int absorb_usage() {
    fprintf(quorerr, "xln_absorb \t[-n support] [-m method] [-f MAX_FANINS] [-v]\n");
    fprintf(quorout, "-n\tsupport\tfanin limit of nodes. (default = 5)\n");
    fprintf(quorout, "-f\tMAX_FANINS\t don't consider nodes above these fanins(default = 15)\n");
    fprintf(quorout, "-m\tmethod\t0 => absorb, 1 => move fanins (default = 1)\n");
    fprintf(quorerr, "-v \tverbosity option.\n");
    return 1;
}

int reduce_levels_usage() {
    fprintf(quorout, "usage:xl_rl [-n number] [-v verbosity level]\n");
    fprintf(quorout, "\t[-m (DONT_MOVE_FANINS)] [-M MAX_FANINS] [-h heur]\n");
    fprintf(quorout, "\t[-t (trav_method-levels)] [-c collapse_input_limit]\n");
    fprintf(quorout, "-n\tnumber\tfanin limit of nodes.\n");
    fprintf(quorout, "-h\theur\t1=>collapse into any fanout, 2=> collapse into critical fanouts\n");
    fprintf(quorout, "-c\tnumber\tconsider collapsing of network if PI's less (def = 10).\n");
    fprintf(quorerr, "-m\tmoves fanins of the node if collapsing is not feasible\n");
    fprintf(quorerr, "-M\tif m option used, moves fanins only if number of fanins at most the number "
                     "(Default:15\n");
    fprintf(quorerr, "-t\ttraverse the network by levels instead of topologically\n");
    fprintf(quorout, "-v\tverbosity level.\n");
    return 1;
}

} // namespace

int com_partition(network_t** network, int argc, char** argv) {
    /* options; every path returns 0 */
    XLN_DEBUG = 0;
    // trivial chooses between the two routines at the end; the other three values go to whichever
    // one is chosen.
    int n = 5, move = 0, max_fanins = 15, trivial = 0;
    int option;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "M:n:v:mt")) != -1) {
        switch (option) {
        case 'n':
            n = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'm':
            move = 1;
            break;
        case 'M':
            max_fanins = xln_max_fanins_arg(util_optarg);
            break;
        case 't':
            trivial = 1;
            break;
        case 'v':
            XLN_DEBUG = (int)strtol(util_optarg, nullptr, 10);
            break;
        default:
            partition_usage();
            return 0;
        }
    }
    // Text without digits has been read as 0 and ends here too, so neither routine gets an n below
    // 2.
    if (n <= 1) {
        fprintf(quorout, "Error, the partition parameter must be > 1\n");
        partition_usage();
        return 0;
    }
    // With -t the trivial collapse runs in place of the partitioning, not before it.
    if (trivial)
        xln_do_trivial_collapse_network(*network, n, move, max_fanins);
    else
        imp_part_network(*network, n, move, max_fanins);
    return 0;
}

int com__estimate_clb(network_t** network, int argc, char** argv) {
    // argv[0] is the command's name, so a count of 2 means exactly one argument. No option scanner
    // is used, so none is rewound.
    if (argc != 2) {
        fprintf(quorout, "Error in commamnd\n ");
        /* the usage's long run of blanks is part of its text */
        fprintf(quorout, "usage: _xl_clb n , n = maximum # of inputs%45sto a CLB \n", "");
        return 1;
    }
    int n = (int)strtol(argv[1], nullptr, 10);
    // The estimate is printed only; the return value reports success and does not carry the
    // number.
    fprintf(quorout, "estimate is %d\n", estimate_clb_no(*network, n));
    return 0;
}

int com_and_or_map(network_t** network, int argc, char** argv) {
    if (argc != 2) {
        fprintf(quorout, "Error in command\n");
        fprintf(quorout, "usage: _xl_do_clb n , n = # fanin to a CLB\n");
        return 1;
    }
    // The number goes straight to the mapping, and nothing is printed about the outcome.
    and_or_map(*network, (int)strtol(argv[1], nullptr, 10));
    return 0;
}

int com_xln_absorb_nodes_in_fanins(network_t** network, int argc, char** argv) {
    XLN_DEBUG = 0;
    // By default method is 1, moving fanins; absorbing has to be asked for with -m 0.
    int max_fanins = 15, method = 1, support = 5;
    int option;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "f:m:n:v")) != -1) {
        switch (option) {
        case 'f':
            max_fanins = (int)strtol(util_optarg, nullptr, 10);
            // Too large a value is lowered with a warning and does not end the command: -f 40 goes
            // on as 31.
            if (max_fanins > 31) {
                printf("**warning--- can't have MAX_FANINS > 31, making it 31");
                max_fanins = 31;
            }
            break;
        case 'm':
            method = (int)strtol(util_optarg, nullptr, 10);
            // Text without digits reads as 0 and so selects absorbing; numbers other than 0 and 1
            // give the usage text.
            if (method != 0 && method != 1)
                return absorb_usage();
            break;
        case 'n':
            support = (int)strtol(util_optarg, nullptr, 10);
            if (support < 2)
                return absorb_usage();
            break;
        case 'v':
            XLN_DEBUG = 1;
            break;
        default:
            return absorb_usage();
        }
    }
    if (util_optind != argc)
        return absorb_usage();
    // max_fanins matters only for moving fanins. Absorbing takes the block size alone, so -f has
    // no effect with -m 0.
    if (method == 1)
        xln_network_reduce_infeasibility_by_moving_fanins(*network, support, max_fanins);
    else
        xln_absorb_nodes_in_fanins(*network, support);
    return 0;
}

int com_xln_reduce_levels(network_t** network, int argc, char** argv) {
    /* the record and its defaults */
    XLN_DEBUG = 0;
    xln_options_t* options = xln_options_alloc();
    options->support = 5;
    options->heuristic = 1;
    options->MAX_FANINS = 15;
    options->max_alphas = 1;
    options->collapse_input_limit = 10;
    // Moving fanins and traversal_method both start at 1, so -m and -t are switches that turn them
    // to 0.
    options->MOVE_FANINS = 1;
    options->traversal_method = 1;
    int option;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "c:n:v:h:M:A:mt")) != -1) {
        switch (option) {
        case 'n':
            options->support = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'h':
            options->heuristic = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'M':
            // Converted directly, without the helper that xl_partition uses for its -M, so the
            // number is stored just as strtol returns it.
            options->MAX_FANINS = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'A':
            options->max_alphas = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'c':
            options->collapse_input_limit = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'm':
            options->MOVE_FANINS = 0;
            break;
        case 't':
            options->traversal_method = 0;
            break;
        case 'v':
            XLN_DEBUG = (int)strtol(util_optarg, nullptr, 10);
            break;
        default:
            xln_options_free(options);
            return reduce_levels_usage();
        }
    }
    // A limit of 0 or 1 stops here, before the network is touched; the other numbers are passed on
    // without a check in this command.
    if (options->support < 2) {
        printf("Error: xl_rl: violation*** 2 <=number: exiting ");
        xln_options_free(options);
        return 1;
    }
    // As the pointer to the network pointer is passed, the routine can exchange the whole network,
    // which the caller would then see.
    xln_reduce_levels(network, options);
    xln_options_free(options);
    return 0;
}
