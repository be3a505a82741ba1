// The speed package's interpreter commands that inspect a network:
// speedup_alg, print_level, _print_fanout, _report_delay_data, _speed_delay
// and _is_2ip_and.
#include <cstdlib>
#include <cstring>

#include "command/command.h"
#include "error/error.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

/* ---- shared steps ---- */

// The model named by -m for the listing commands: "library" becomes the
// mapped model after a notice; 1 for an unknown name.
int listing_model(const char* name, delay_model_t* model) {
    // The name is resolved into a local first, so on an unknown name the caller's default model
    // stays as it was and only the returned 1 tells of the failure.
    delay_model_t named = delay_get_model_from_name(name);
    if (named == DELAY_MODEL_LIBRARY) {
        fprintf(quorout, "Notice: Using the mapped model instead\n");
        named = DELAY_MODEL_MAPPED;
    } else if (named == DELAY_MODEL_UNKNOWN) {
        fprintf(quorerr, "Unknown delay model \n");
        return 1;
    }
    *model = named;
    return 0;
}

// The nodes named after the options, or null when none is named.
array_t* listed_nodes(network_t* network, int argc, char** argv) {
    // Valid only once the option loop has run to its end, because util_optind must already stand
    // at the first word that is not an option. A non-null result belongs to the caller, who has to
    // free it.
    if (argc - util_optind <= 0)
        return nullptr;
    // The slice starts one word before the first name, so that word fills the place of a command
    // name. With argc 5 and util_optind 3, the count is 3 and the slice is argv[2] to argv[4], the
    // names being the last two.
    return com_get_nodes(network, argc - util_optind + 1, argv + util_optind - 1);
}

/* ---- speedup_alg ---- */

int speedup_alg_usage() {
    fprintf(quorerr, "usage: speedup_alg [-v] speedup_alg1 speedup_alg2 ...\n");
    fprintf(quorerr, "       -v\t verbose mode\n");
    return 1;
}

/* ---- print_level ---- */

int print_level_usage() {
    fprintf(quorout, "Usage:  print_level [-m model] [-t thresh] [-l] [-c] [node_list]\n");
    fprintf(quorout, "    -l\t\tPrint only a summary.\n");
    fprintf(quorout, "    -c\t\tPrint only critical nodes.\n");
    fprintf(quorout, "\t-m \tmodel\t: model for computing delays - default \"unit_fanout\"\n");
    fprintf(quorout, "\t-t \t#.#\t: Threshold defining critical paths\n");
    fprintf(quorout, "\tnode-list\t: Print nodes in transitive-fanin of list.\n");
    return 1;
}

/* ---- _print_fanout ---- */

int print_fanout_usage() {
    fprintf(quorout, "Usage: print_fanout [-s] [-t #.#] [-n #]\n");
    fprintf(quorout, "\t-s \t\t: Print maximum slack on critical path \n");
    fprintf(quorout, "\t-m \tmodel\t: Delay model to find critical path \n");
    fprintf(quorout, "\t-t \t#.#\t: Threshold of slack defining critical path\n");
    fprintf(quorout, "\t-n \t#\t: Print nodes with fanout greater than n\n");
    return 1;
}

} // namespace

int speed_command_options(speed_options_t* options, int argc, char** argv) {
    // The option scanner keeps its position in globals shared by the commands, so it is rewound
    // before a new argument list is read.
    util_getopt_reset();
    error_init();
    // The defaults go in before the parse, so that options on the command line override them. A
    // nonzero result means a parse error, whose text the callers fetch with error_string().
    speed_set_default_options(options);
    options->interactive = 1;
    return speed_fill_options(options, argc, argv);
}

// The constant 1 lets a command report and fail in one return statement. Callers that own lists or
// tables must release them first, or call this for its message alone and return later.
int speed_trace_failed() {
    fprintf(quorout, "%s\n", error_string());
    return 1;
}

int com_speedup_alg(network_t**, int argc, char** argv) {
    /* the current selection made when there is none */
    if (!current_speedup_alg)
        current_speedup_alg = sp_get_local_trans(0, nullptr);
    // Without arguments the selection is shown and left unchanged.
    if (argc == 1) {
        sp_print_local_trans(current_speedup_alg);
        return 0;
    }

    /* leading option words */
    int verbose = 0;
    // After the loop, first is the index of the first transformation name. For "speedup_alg -v a
    // b" it ends at 2, so two names starting at argv[2] are passed on; with -v alone the count is
    // 0, as for the default selection.
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; first++) {
        // Two characters are compared, so any word beginning with -v is accepted, while a lone "-"
        // leads to the usage. The selection has not been replaced yet at that point.
        if (strncmp(argv[first], "-v", 2) != 0)
            return speedup_alg_usage();
        verbose = 1;
    }

    /* the named transformations become the selection */
    current_speedup_alg = sp_get_local_trans(argc - first, argv + first);
    if (verbose)
        sp_print_local_trans(current_speedup_alg);
    return 0;
}

int com_print_level(network_t** network, int argc, char** argv) {
    /* options */
    delay_model_t model = DELAY_MODEL_UNIT_FANOUT;
    double thresh = 0.5;
    int summary = 0, critical = 0;
    util_getopt_reset();
    error_init();
    for (int c; (c = util_getopt(argc, argv, "m:t:lc")) != -1;) {
        switch (c) {
        case 'm':
            if (listing_model(util_optarg, &model))
                return print_level_usage();
            break;
        case 't':
            // Text that is not a number gives a threshold of 0, since atof reports no error.
            thresh = atof(util_optarg);
            break;
        case 'l':
            summary = 1;
            break;
        case 'c':
            critical = 1;
            break;
        default:
            return print_level_usage();
        }
    }
    array_t* nodes = listed_nodes(*network, argc, argv);

    /* the listing, of the critical nodes after a delay trace */
    if (critical) {
        // Criticality rests on slacks, so this branch needs a successful trace first; the plain
        // listing below runs without one. The node list is already allocated here and has to be
        // freed on failure too.
        if (!delay_trace(*network, model)) {
            if (nodes)
                array_free(nodes);
            return speed_trace_failed();
        }
        // With -c the summary flag has no effect: the nodes are printed and the level count is
        // dropped.
        speed_print_level(*network, nodes, thresh, 1, 1);
    } else {
        // Under -l the last argument becomes 0 and the returned count is printed as the total
        // instead.
        int levels = speed_print_level(*network, nodes, thresh, 0, !summary);
        if (summary)
            fprintf(quorout, "Total number of levels = %d\n", levels);
    }
    // The list is null when no node was named, and the printing call received that null as it was.
    if (nodes)
        array_free(nodes);
    return 0;
}

int com__print_fanout(network_t** network, int argc, char** argv) {
    /* options */
    delay_model_t model = DELAY_MODEL_MAPPED;
    double thresh = 0.5;
    int bound = 5, crit_path_only = 0;
    util_getopt_reset();
    error_init();
    for (int c; (c = util_getopt(argc, argv, "sn:t:m:")) != -1;) {
        switch (c) {
        case 'n':
            bound = atoi(util_optarg);
            break;
        case 't':
            thresh = atof(util_optarg);
            break;
        case 's':
            crit_path_only = 1;
            break;
        case 'm':
            if (listing_model(util_optarg, &model))
                return print_fanout_usage();
            break;
        default:
            return print_fanout_usage();
        }
    }
    // Both reports below read slacks, so the trace must succeed before either starts.
    if (!delay_trace(*network, model))
        return speed_trace_failed();

    lsGen_t* gen;
    node_t* node;
    if (crit_path_only) {
        /* the largest fanout among the nodes of small slack */
        int largest = -1;
        // The start value of -1 is what gets printed when no node falls below the threshold. The
        // -n bound plays no part in this report.
        foreach_node(*network, gen, node) {
            if (node->type == NODE_PO)
                continue;
            // One late edge is enough and the test is strict: with a threshold of 0.5, a rise
            // slack of 0.5 and a fall slack of 0.4 count because of the fall.
            delay_time_t slack = delay_slack_time(node);
            if ((slack.rise < thresh || slack.fall < thresh) && node_num_fanout(node) > largest)
                largest = node_num_fanout(node);
        }
        fprintf(quorout, "Maximum fanout on crit path = %d\n", largest);
        return 0;
    }

    /* every node of more fanouts than the bound */
    fprintf(quorout, "Nodes with fanout >= %d\n", bound);
    fprintf(quorout, "type     node    fo  slack\n");
    foreach_node(*network, gen, node) {
        if (node->type == NODE_PO || node_num_fanout(node) <= bound)
            continue;
        // Outputs were skipped above, so whatever is not internal is labelled PI. Only the rise
        // slack is shown.
        fprintf(quorout, "%s   %-10s %-3d %-5.2f\n", node->type == NODE_INTERNAL ? "INT" : "PI ",
                node_name(node), node_num_fanout(node), delay_slack_time(node).rise);
    }
    return 0;
}

int com__report_delay_data(network_t** network, int argc, char** argv) {
    // A mapped network starts with the library model, and that model is kept here, whereas
    // listing_model turns it into the mapped one. An -m option overrides either default.
    delay_model_t model = lib_network_is_mapped(*network) ? DELAY_MODEL_LIBRARY : DELAY_MODEL_UNIT;
    util_getopt_reset();
    error_init();
    for (int c; (c = util_getopt(argc, argv, "m:")) != -1;) {
        if (c != 'm') {
            fprintf(quorout, "Usage:  _report_delay_data [-m model]\n");
            return 1;
        }
        model = delay_get_model_from_name(util_optarg);
        if (model == DELAY_MODEL_UNKNOWN) {
            fprintf(quorout, "Usage: _report_delay_data [-m model]\n");
            return 1;
        }
    }
    if (delay_trace(*network, model))
        sp_print_delay_data(quorout, *network);
    else
        fprintf(quorout, "%s\n", error_string());
    return 0;
}

int com__speed_delay(network_t** network, int argc, char** argv) {
    speed_options_t options;
    if (speed_command_options(&options, argc, argv)) {
        fprintf(quorout, "%s", error_string());
        fprintf(quorout, "Usage:  _speed_delay [-m model]\n");
        return 1;
    }
    // The delay data must follow the parse because it is set up from the chosen options. The trace
    // and the arrival queries below then use the same options structure, so the printed times
    // belong to that model.
    speed_set_delay_data(&options, 0);
    speed_delay_trace(*network, &options);
    lsGen_t* gen;
    node_t* node;
    foreach_node(*network, gen, node) {
        delay_time_t arrival;
        speed_delay_arrival_time(node, &options, &arrival);
        fprintf(quorout, " %-10s : arrival=(%-5.2f %5.2f)\n", node_name(node), arrival.rise,
                arrival.fall);
    }
    return 0;
}

int com__is_2ip_and(network_t** network, int, char**) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(*network, gen, node) {
        node_function_t function = node_function(node);
        // A single offending node settles the answer. An OR is refused even with two inputs, while
        // other functions that are not complex pass with up to two fanins.
        if (node_num_fanin(node) > 2 || function == FUNC_OR || function == FUNC_COMPLEX) {
            // Leaving the loop early means the generator has not run to its end, so it is finished
            // by hand before the return.
            lsFinish(gen);
            fprintf(quorout, "Network is NOT in 2 input and gates\n");
            return 0;
        }
    }
    // Both answers return 0, so the result can be read only from the printed text.
    fprintf(quorout, "Network is in 2 input and gates\n");
    return 0;
}
