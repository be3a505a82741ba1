// The commands that run steps of the older speed-up engine on their own:
// _part_collapse collapses listed nodes within the distance, _print_cutset
// shows the max-flow problem of the node weights and its cut, _print_weight
// prints the weights of listed nodes.
#include "command/command.h"
#include "error/error.h"
#include "maxflow/maxflow.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

void model_usage_line() {
    fprintf(quorerr, "    -m\tmodel\tDelay model. default (\"unit-fanout\").\n");
}

int part_collapse_usage() {
    fprintf(quorerr, "usage: _part_collapse [-m model] [-d n] [-t n.n] list-of-nodes\n");
    fprintf(quorerr, "    -d\tn\tDistance for collapsing.\n");
    fprintf(quorerr, "    -t\tn.n\tCritical threshold.\n");
    model_usage_line();
    return 1;
}

int print_cutset_usage() {
    fprintf(quorerr, "usage: _print_cutset [-t n.n] [-d n] [-w n] [-m model]\n");
    fprintf(quorerr, "    -d\tn\tDistance for collapsing.\n");
    fprintf(quorerr, "    -w\tn\tRelative weight of area.\n");
    fprintf(quorerr, "    -t\tn.n\tCritical threshold.\n");
    model_usage_line();
    return 1;
}

int print_weight_usage() {
    fprintf(quorerr, "usage: print_weight [-m model] [-w n.n] [-d n] [-t n.n] list-of-nodes\n");
    fprintf(quorerr, "    -d\tn\tDistance for collapsing.\n");
    fprintf(quorerr, "    -t\tn.n\tCritical threshold.\n");
    fprintf(quorerr, "    -w\tn\tRelative weight of area. \n");
    model_usage_line();
    return 1;
}

// The speed-up options of one of these commands; after a parse error the
// error buffer's text on quorout and the usage, 1.
int read_options(speed_options_t* options, int argc, char** argv, int (*usage)()) {
    if (!speed_command_options(options, argc, argv))
        return 0;
    fprintf(quorout, "%s", error_string());
    return usage();
}

// The nodes named after the options (every node when none is named).
array_t* nodes_after_options(network_t* network, int argc, char** argv) {
    return com_get_nodes(network, argc - util_optind + 1, argv + util_optind - 1);
}

} // namespace

int com__part_collapse(network_t** network, int argc, char** argv) {
    speed_options_t options;
    if (read_options(&options, argc, argv, part_collapse_usage))
        return 1;
    speed_set_delay_data(&options, 0);
    if (argc - util_optind <= 0)
        return 0;
    if (!delay_trace(*network, options.model))
        return speed_trace_failed();
    set_speed_thresh(*network, &options);

    /* each listed node absorbs its critical fanins within the distance */
    array_t* nodes = nodes_after_options(*network, argc, argv);
    for (int i = 0; i < array_length(nodes); i++)
        speed_absorb(array_item(node_t*, nodes, i), &options);
    array_free(nodes);
    return 0;
}

int com__print_cutset(network_t** network, int argc, char** argv) {
    speed_options_t options;
    if (read_options(&options, argc, argv, print_cutset_usage))
        return 1;
    if (!delay_trace(*network, options.model))
        return speed_trace_failed();
    set_speed_thresh(*network, &options);
    st_table_t* weights = speed_compute_weight(*network, &options, nullptr);

    /* the max-flow package shows the flow problem and its cut while its
       trace is switched on */
    com_execute(network, "_maxflow");
    array_t* cut = cutset(*network, weights);
    array_free(cut);
    com_execute(network, "_maxflow");
    st_free_table(weights);
    return 0;
}

int com__print_weight(network_t** network, int argc, char** argv) {
    speed_options_t options;
    if (read_options(&options, argc, argv, print_weight_usage))
        return 1;
    array_t* nodes = nodes_after_options(*network, argc, argv);
    if (array_length(nodes) > 0) {
        if (!delay_trace(*network, options.model)) {
            array_free(nodes);
            return speed_trace_failed();
        }
        set_speed_thresh(*network, &options);
        st_free_table(speed_compute_weight(*network, &options, nodes));
    }
    array_free(nodes);
    return 0;
}
