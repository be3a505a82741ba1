// The command print_delay: a timing analysis under a chosen delay model,
// then the arrival, required and slack times and loads of nodes, sorted by
// the first of them asked for.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "array/array.h"
#include "command/command.h"
#include "delay/delay_internal.h"
#include "error/error.h"
#include "map/map.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Times beyond these print as infinite.
constexpr double PRINT_INFINITY = 536870912.0; // 2^29

// Runs a timing analysis over the network and prints one line of times and loads per node.
// com_print_delay parses the options into a columns_t, collects the nodes, lets choose_model
// settle the delay model, and calls delay_trace. Only then do sort_nodes and print_node run,
// because both read the results through the delay queries. Usage errors, a model that cannot run
// and a failed analysis all end the command with 1.
int print_delay_usage() {
    fprintf(quorerr, "print_delay [-alrs] [-m model] [-f file] [-p n] n1 n2 ...\n");
    fprintf(quorerr, "    -a\t\tprint arrival times\n");
    fprintf(quorerr, "    -l\t\tprint output loads\n");
    fprintf(quorerr, "    -r\t\tprint required times\n");
    fprintf(quorerr, "    -s\t\tprint slack times\n");
    fprintf(quorerr,
            "    -m model\tchoose delay model (unit, unit-fanout, library, mapped, tdc)\n");
    fprintf(quorerr, "    -f file\t Force parameters to be read from file (for tdc model)\n");
    fprintf(quorerr, "    -p n\tonly print top 'n' values\n");
    return 1;
}

// The columns asked for, and the first of them, which orders the nodes.
struct columns_t {
    bool arrival = false, required = false, slack = false, load = false;
    int sort_key = -1; // 'a', 'r', 's' or 'l'; -1 unsorted
};

double latest_edge(delay_time_t time) { return std::max(time.rise, time.fall); }

// Sorts the array's own storage in place, so its elements must be node_t pointers. The sort is
// stable, so nodes with equal keys keep their list order, and a key of -1 leaves the list
// untouched.
void sort_nodes(array_t* nodes, int sort_key) {
    node_t** first = (node_t**)nodes->data;
    node_t** last = first + array_length(nodes);
    switch (sort_key) {
    case 'a':
        // Latest arrival first, judged by the later edge: (3, 5) counts as 5 and goes ahead of (4,
        // 4).
        std::stable_sort(first, last, [](node_t* x, node_t* y) {
            return latest_edge(delay_arrival_time(x)) > latest_edge(delay_arrival_time(y));
        });
        break;
    case 'r':
        std::stable_sort(first, last, [](node_t* x, node_t* y) {
            return latest_edge(delay_required_time(x)) < latest_edge(delay_required_time(y));
        });
        break;
    case 's':
        std::stable_sort(first, last, [](node_t* x, node_t* y) {
            return latest_edge(delay_slack_time(x)) < latest_edge(delay_slack_time(y));
        });
        break;
    case 'l':
        std::stable_sort(first, last,
                         [](node_t* x, node_t* y) { return delay_load(x) > delay_load(y); });
        break;
    default:
        break;
    }
}

void print_node(node_t* node, const columns_t& columns) {
    fprintf(quorout, "%-10s: ", node_name(node));
    if (columns.arrival) {
        delay_time_t arrival = delay_arrival_time(node);
        // The limit is half of DELAY_INFINITY, so minus infinity is still recognised after finite
        // delays are added: -1073741824 + 25 is far below -536870912. One such edge is enough to
        // print both as -INF.
        if (arrival.rise < -PRINT_INFINITY || arrival.fall < -PRINT_INFINITY)
            fprintf(quorout, "arrival=( -INF  -INF) ");
        else
            fprintf(quorout, "arrival=(%5.2f %5.2f) ", arrival.rise, arrival.fall);
    }
    if (columns.required) {
        delay_time_t required = delay_required_time(node);
        if (required.rise < -PRINT_INFINITY || required.fall < -PRINT_INFINITY)
            fprintf(quorout, "required=(0 0) ");
        else
            fprintf(quorout, "required=(%5.2f %5.2f) ", required.rise, required.fall);
    }
    if (columns.slack) {
        delay_time_t slack = delay_slack_time(node);
        if (slack.rise > PRINT_INFINITY || slack.fall > PRINT_INFINITY)
            fprintf(quorout, "slack=(  INF   INF) ");
        else
            fprintf(quorout, "slack=(%5.2f %5.2f) ", slack.rise, slack.fall);
    }
    if (columns.load)
        fprintf(quorout, "load=%6.3f", delay_load(node));
    fprintf(quorout, "\n");
}

// Says which model runs and sets it up; false when it cannot run.
bool choose_model(network_t* network, delay_model_t* model, const char* parameter_file) {
    switch (*model) {
    case DELAY_MODEL_UNIT:
        fprintf(quorout, " ... using unit delay model (levels)\n");
        return true;
    case DELAY_MODEL_UNIT_FANOUT:
        fprintf(quorout, " ... using unit delay model (with fanout)\n");
        return true;
    case DELAY_MODEL_LIBRARY:
        if (!lib_network_is_mapped(network)) {
            fprintf(quorerr, "network not mapped, cannot use library delay model\n");
            return false;
        }
        fprintf(quorout, " ... using library delay model\n");
        return true;
    case DELAY_MODEL_MAPPED:
        // The caller's model is changed through the pointer, so the analysis that follows runs
        // with the library model on a mapped network.
        if (lib_network_is_mapped(network)) {
            fprintf(quorout, "...network mapped, using library delay model\n");
            *model = DELAY_MODEL_LIBRARY;
        } else {
            fprintf(quorerr, "...network not mapped, using mapped delay model\n");
        }
        return true;
    default:
        fprintf(quorout, " ... using tdc delay model with fanout\n");
        // The file name is null without -f, which selects the default parameters. The other models
        // ignore -f.
        delay_set_tdc_params(parameter_file);
        return true;
    }
}

} // namespace

int com_print_delay(network_t** network, int argc, char** argv) {
    /* options */
    columns_t columns;
    // Without -m an unmapped network is refused, since the library model needs a mapped one.
    delay_model_t model = DELAY_MODEL_LIBRARY;
    const char* parameter_file = nullptr;
    long print_count = 1L << 30;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "alm:p:f:rs")) != -1;) {
        switch (option) {
        case 'a':
            columns.arrival = true;
            break;
        case 'r':
            columns.required = true;
            break;
        case 's':
            columns.slack = true;
            break;
        case 'l':
            columns.load = true;
            break;
        case 'm':
            model = delay_get_model_from_name(util_optarg);
            if (model == DELAY_MODEL_UNKNOWN)
                return print_delay_usage();
            break;
        case 'f':
            parameter_file = util_optarg;
            break;
        case 'p':
            // Text without leading digits gives 0, and a count of 0 or less prints no node lines,
            // although the analysis still runs.
            print_count = strtol(util_optarg, nullptr, 10);
            break;
        default:
            return print_delay_usage();
        }
        // Only the first column letter sets the key: -p 5 -s -a sorts by slack, yet arrival is
        // still printed first because print_node has a fixed column order.
        if (columns.sort_key == -1 && strchr("arsl", option))
            columns.sort_key = option;
    }
    // No column was asked for, so all but the load are shown; the key stays -1 and the nodes keep
    // their list order.
    if (columns.sort_key == -1)
        columns.arrival = columns.required = columns.slack = true;

    /* the nodes: those named, else every node */
    bool named = util_optind < argc;
    // The slice starts one entry before the first name, filling the place the command name has in
    // a full argv. For print_delay -a n1 n2, argc is 4 and util_optind is 2, so 3 entries starting
    // at -a are passed.
    array_t* nodes = com_get_true_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    if (array_length(nodes) == 0) {
        array_free(nodes);
        return print_delay_usage();
    }

    /* the model, then the analysis */
    if (!choose_model(*network, &model, parameter_file)) {
        array_free(nodes);
        return 1;
    }
    if (!delay_trace(*network, model)) {
        fprintf(quorerr, "%s", error_string());
        array_free(nodes);
        return 1;
    }

    /* the lines, in the order asked for; an output that only repeats its
       driver is left out of the full list and not counted */
    sort_nodes(nodes, columns.sort_key);
    long printed = 0;
    for (int i = 0; i < array_length(nodes) && printed < print_count; i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (!named && node->type == NODE_PO) {
            node_t* driver = node_get_fanin(node, 0);
            // A fanout count of 1 means this output is the driver's only fanout. Outputs driven by
            // a primary input or by a node with further fanouts are still listed.
            if (driver->type == NODE_INTERNAL && node_num_fanout(driver) == 1)
                continue;
        }
        print_node(node, columns);
        printed++;
    }
    array_free(nodes);
    return 0;
}
