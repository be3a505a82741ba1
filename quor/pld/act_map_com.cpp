// The act_map command: its option record, option checks and usage, the cost
// table around one mapping run, and the network check afterwards.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "error/error.h"
#include "pld/act_internal.h"
#include "util/util.h"

// Runs the act_map command from its argument list to a checked network. The globals are reset
// first, then the options are parsed over those defaults, and requests that cannot be served are
// refused before the network is touched. One mapping run follows, sharing a cost table that lives
// only as long as the run. The option record belongs to the command throughout, and every early
// return releases it exactly once.
int ACT_STATISTICS = 0;
FILE* BDNET_FILE = nullptr;

// ALLOC hands back raw storage, so the assignment is what gives the fields defined values.
// Defaults that are not zero are set later, in parse_options.
act_map_options_t* act_map_options_alloc() {
    act_map_options_t* options = ALLOC(act_map_options_t, 1);
    *options = act_map_options_t{};
    return options;
}

// Accepts null. The record owns delayfile, which parse_options fills with its own copy of the
// argument, so it is freed here too.
void act_map_options_free(act_map_options_t* options) {
    if (!options)
        return;
    FREE(options->delayfile);
    FREE(options);
}

namespace {

// Adjacent literals with no comma between them join into one entry, as in the first line. The
// defaults quoted here are set in parse_options and, for MAXOPTIMAL, in com_act_main, so they have
// to be changed together.
const char* const usage_lines[] = {
    " usage: act_map [-h heuristic_num] [-m mode] [-n num_iteration] [-f collapse_fanin] "
    "[-M MAXOPTIMAL]",
    "\t \t\t[-g gain_factor] [-d decomp_fanin] [-r filename] [-i delayfile] [-qolDsv]",
    "     -h\theuristic_num\tFor making subject-graphs (default = 2).",
    "     \t\t\t\t1=>ROBDD, 2 =>BDD (cofactor-tree)",
    "     \t\t\t\t3=>program decides, 4 => both 1 and 2",
    "     -m\tmode\tChoose any real number between AREA (0.0) and DELAY (1.0) (default = 0.0).",
    "     -n\tnum_iteration\tNumber of iterations (default = 0).",
    "     -f\tcollapse_fanin\tUpper bound on fanin for collapse (default = 3).",
    "     -M\tMAXOPTIMAL\tall possible orderings tried for ROBDD if number of fanins of the node "
    "<= MAXOPTIMAL (default = 6).",
    "     -d\tdecomp_fanin\tLower bound on fanin for decomposition (default = 4).",
    "     -g\tgain_factor\tCriterion for going to next iteration (default = 0.01).",
    "     -r\tfilename\tFinal restructuring to be done and bdnet-like file.",
    "     \t\t\t       filename to be created. ",
    "     -i\tfilename\tdelayfile is the name of the file with info. about delay of",
    "     \t\t\t       a basic block for different fanouts. if mode != 0.0, must specify. ",
    "     -q\t\t\tQuick phase run before exiting.",
    "     -o\t\t\tignore OR gate in the basic block.",
    "     -l\t\t\tLast gasp: final shot at improving results.",
    "     -D\t\t\tDisjoint decomposition done in the beginning.",
    "     -s\t\t\tStatistics option.",
    "     -v\t\t\tVerbosity option.",
};

// Ends a run that maps nothing: the record released, the netlist file
// closed; 1.
int refuse(act_map_options_t* options) {
    // The record is gone after this call, so callers return the 1 at once and must not use options
    // again.
    act_map_options_free(options);
    if (BDNET_FILE) {
        fclose(BDNET_FILE);
        BDNET_FILE = nullptr;
    }
    return 1;
}

// Reached for an unknown option and for a delay mode without a delay file. It counts as a refused
// run, so the record is released here as well.
int print_usage(act_map_options_t* options) {
    for (const char* line : usage_lines)
        printf("%s\n", line);
    return refuse(options);
}

// Parses the options into the record; 0 when they are all acceptable,
// else 1 after the message (the record is released then).
int parse_options(int argc, char** argv, act_map_options_t* options) {
    options->heuristic_num = 2;
    options->collapse_fanin = 3;
    options->gain_factor = 0.01f;
    options->decomp_fanin = 4;
    int delay_file_given = 0;
    int option;
    // The scanner keeps its place between calls, so it is reset to start at the beginning of this
    // argv.
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "M:h:n:f:d:g:r:m:i:oqDlsv")) != -1) {
        switch (option) {
        case 'h':
            // Text that is not a number converts to 0, which the range check here turns away. For
            // -n and -f, 0 is an accepted value.
            options->heuristic_num = (int)strtol(util_optarg, nullptr, 10);
            if (options->heuristic_num < 1 || options->heuristic_num > 4) {
                printf("heuristic_num(%d) should be from 1 to 4\n", options->heuristic_num);
                return refuse(options);
            }
            break;
        case 'm':
            options->mode = (float)strtod(util_optarg, nullptr);
            if (options->mode > 1 || options->mode < 0) {
                printf("mode (%f) should be between 0.0 (AREA) and 1.0 (DELAY)\n", options->mode);
                return refuse(options);
            }
            break;
        case 'n':
            options->num_iteration = (int)strtol(util_optarg, nullptr, 10);
            // Zero passes and is the default. A count of 1 or more also passes here but is turned
            // away by not_available.
            if (options->num_iteration < 0) {
                printf("num_iteration(%d) should be > 0\n", options->num_iteration);
                return refuse(options);
            }
            break;
        case 'f':
            options->collapse_fanin = (int)strtol(util_optarg, nullptr, 10);
            // The limit is inclusive: with 3, act_ip_collapse still considers a node of three
            // fanins and skips one of four.
            if (options->collapse_fanin < 0) {
                printf("collapse_fanin_limit(%d) should be > 0\n", options->collapse_fanin);
                return refuse(options);
            }
            break;
        case 'M':
            // Kept in a global rather than the record, so it is com_act_main that restores 6
            // before each parse.
            MAXOPTIMAL = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'g':
            options->gain_factor = (float)strtod(util_optarg, nullptr);
            if (options->gain_factor < 0 || options->gain_factor > 1) {
                printf("gain_factor(%f) should be from 0.0 to 1.0\n", options->gain_factor);
                return refuse(options);
            }
            break;
        case 'd':
            options->decomp_fanin = (int)strtol(util_optarg, nullptr, 10);
            if (options->decomp_fanin <= 0) {
                printf("decomp_fanin(%d) should be > 0\n", options->decomp_fanin);
                return refuse(options);
            }
            break;
        case 'r':
            // With -r given twice the earlier stream is closed first, so only the last file stays
            // open.
            if (BDNET_FILE)
                fclose(BDNET_FILE);
            BDNET_FILE = fopen(util_optarg, "w");
            // BDNET_FILE is null on this path, so refuse has no stream to close.
            if (!BDNET_FILE) {
                printf(" **error** file %s cannot be opened\n", util_optarg);
                return refuse(options);
            }
            options->break_network = 1;
            break;
        case 'i':
            // A repeated -i replaces the earlier name, whose copy must be freed first.
            FREE(options->delayfile);
            options->delayfile = util_strsav(util_optarg);
            delay_file_given = 1;
            break;
        case 'o':
            act_is_or_used = 0;
            break;
        case 'q':
            options->quick_phase = 1;
            break;
        case 'D':
            options->disjoint_decomp = 1;
            break;
        case 'l':
            options->last_gasp = 1;
            break;
        case 's':
            ACT_STATISTICS = 1;
            break;
        case 'v':
            // Verbose output brings the statistics with it, whether or not -s is given.
            ACT_DEBUG = 1;
            ACT_STATISTICS = 1;
            break;
        default:
            return print_usage(options);
        }
    }
    // Tested after the loop so that -m and -i may come in either order. For example, -m 0.5 alone
    // prints the usage, while -i alone is accepted.
    if (options->mode != 0.0f && !delay_file_given)
        return print_usage(options);
    return 0;
}

// The steps that are not built yet: a message and 1, else 0.
int not_available(act_map_options_t* options) {
    const char* missing = nullptr;
    // Only the first match is reported: -n 2 -q names the improvement loop alone. Unlike
    // parse_options, this leaves the record for the caller to release.
    if (options->num_iteration >= 1)
        missing = "the improvement loop (-n) is";
    else if (options->quick_phase)
        missing = "the quick phase (-q) is";
    else if (options->last_gasp)
        missing = "the last gasp (-l) is";
    else if (options->break_network)
        missing = "the block netlist (-r) is";
    if (!missing)
        return 0;
    printf("act_map: %s not available yet\n", missing);
    return 1;
}

// In delay mode the delay file must be readable and name a fanout count;
// otherwise a message and 1.
int check_delay_file(act_map_options_t* options) {
    if (options->mode == 0.0f)
        return 0;
    // Debugging is switched off just for the read and then put back, so the setting made by -v
    // survives.
    int debug = ACT_DEBUG;
    ACT_DEBUG = 0;
    array_t* delays = act_read_delay(options->delayfile);
    ACT_DEBUG = debug;
    if (!delays) {
        printf("act_map: cannot open delay file %s\n", options->delayfile);
        return 1;
    }
    // One entry of the array is not counted as a fanout count: a length of 4 means three counts,
    // and a length of 1 means none and is refused.
    int fanout_counts = array_length(delays) - 1;
    array_free(delays);
    if (fanout_counts < 1) {
        printf("act_map: delay file %s names no fanout count\n", options->delayfile);
        return 1;
    }
    return 0;
}

} // namespace

int com_act_main(network_t** network, int argc, char** argv) {
    /* the record and the globals every run starts from */
    act_map_options_t* options = act_map_options_alloc();
    // Globals outlive a command, so they are reset before parse_options, which may override them.
    // Resetting later would wipe out the user's options.
    ACT_STATISTICS = 0;
    ACT_DEBUG = 0;
    MAXOPTIMAL = 6;
    act_is_or_used = 1;
    BDNET_FILE = nullptr;
    // A fixed seed makes each run start from the same random sequence.
    util_srandom(1);
    // The record is already released when parsing fails, so this returns directly; calling refuse
    // here would free it twice.
    if (parse_options(argc, argv, options))
        return 1;
    // Both checks leave the record alone, so refuse releases it here. The delay file is read only
    // if not_available has nothing to report.
    if (not_available(options) || check_delay_file(options))
        return refuse(options);

    /* one mapping run with its cost table */
    st_table_t* cost_table = st_init_table(strcmp, st_strhash);
    *network = act_map_network(*network, options, cost_table);
    // The records go before the table, since they are reached through it.
    free_cost_table(cost_table);
    st_free_table(cost_table);

    /* the result must be a sound network */
    error_init();
    // *network already holds the mapped result at this point, and a failed check ends the process
    // instead of returning 1.
    if (!network_check(*network)) {
        printf("com_act_main():%s\n", error_string());
        exit(1);
    }
    if (options->break_network && BDNET_FILE) {
        fclose(BDNET_FILE);
        BDNET_FILE = nullptr;
    }
    act_map_options_free(options);
    return 0;
}
