// The speed-up plot: the network sent to the graphics front end with the
// critical nodes or the cutset a speed-up would work on highlighted, or a
// menu of the two highlighting commands; and the _speed_plot command.
#include <cstdlib>
#include <cstring>

#include "command/command.h"
#include "error/error.h"
#include "io/io.h"
#include "map/map.h"
#include "maxflow/maxflow.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// The selection of the engine the mode names; for the older engine its
// weight table is handed out too.
array_t* plot_selection(network_t* network, speed_options_t* options, st_table_t** weights) {
    *weights = nullptr;
    // In the older mode the weight table feeds the minimum cut, and the caller ends up owning both
    // results. The newer mode leaves weights null, which tells do_speed_plot that there is no
    // table to free.
    if (!options->new_mode) {
        *weights = speed_compute_weight(network, options, nullptr);
        return cutset(network, *weights);
    }
    st_table_t* records = st_init_table(st_ptrcmp, st_ptrhash);
    double gain;
    new_speed_compute_weight(network, options, records, &gain);
    // A best gain below 1e-6 counts as none, so the array stays empty; a gain of 0.2 goes on to
    // the selection. The records are released only after this step, because the selection takes
    // them as input.
    array_t* selection =
        gain < 1e-6 ? array_make(node_t*, 0) : new_speed_select_xform(network, options, records, gain);
    new_free_weight_info(records);
    // A null selection becomes an empty array, so the caller can take its length and free it
    // without a null test.
    return selection ? selection : array_make(node_t*, 0);
}

// The result is 1 so that the command can return it directly as its failure status.
int speed_plot_usage(const char* name) {
    fprintf(quorout,
            "usage: %s [-n name] [-t thresh] [-cHgf] [-m model] [-t n.n] [-w n.n] [-d n] [-s "
            "method]\n",
            name);
    fputs("    -n name\tPlot name to use instead of network name.\n", quorout);
    fputs("    -c\t\tHighlight minimum weight cutset.\n", quorout);
    fputs("    -g\t\tUse gate names instead of node names\n", quorout);
    fputs("    -f\t\tUse fast routine to compute weights\n", quorout);
    fputs("    -H\t\tHighlight critical path nodes.\n", quorout);
    fputs("    -t\tn.n\tCritical threshold (used with -f option).\n", quorout);
    fputs("    -w\tn.n\tRelative weight of area (used with -f option).\n", quorout);
    fputs("    -d\tn\tDistance for collapsing.\n", quorout);
    fputs("    -m\tmodel\t Delay model\n", quorout);
    fputs("    -s\tmethod\tMethod for selecting the region to transform.\n \t one of "
          "\"crit\"(default), \"transitive\", \"compromise\", \"tree\"\n",
          quorout);
    return 1;
}

} // namespace

// With graphics off it returns before any timing work. Otherwise up to three streams go out under
// one plot name, each closed before the next opens: the network, the gate labels if asked for, and
// the highlights. With neither critical nor cutset_flag set, the last stream carries a menu whose
// entries run the command again with -H or -c.
void do_speed_plot(network_t* network, const char* name, int critical, double thresh, int cutset_flag,
                   int gate_names, delay_model_t model, int dist, double coeff, int new_mode,
                   int region_flag) {
    if (!com_graphics_enabled())
        return;

    /* the options, the timing and the latest output */
    speed_options_t options{};
    // The defaults go in first, since filling them in after the assignments below could overwrite
    // the caller's values.
    speed_fill_options(&options, 0, nullptr);
    options.model = model;
    options.thresh = thresh;
    options.dist = dist;
    options.coeff = coeff;
    options.new_mode = new_mode;
    options.region_flag = region_flag;
    // The trace has to precede delay_latest_output, which reads the arrival times it computes.
    delay_trace(network, model);
    set_speed_thresh(network, &options);
    double latest = 0.0;
    delay_latest_output(network, &latest);

    /* the network, and with gate names its labels */
    FILE* stream = com_graphics_open("blif", name, "new");
    io_plot_network(stream, network, 0);
    com_graphics_close(stream);
    lsGen_t* gen;
    node_t* node;
    if (gate_names) {
        stream = com_graphics_open("blif", name, "label");
        foreach_node(network, gen, node) {
            // Primary inputs and outputs, and internal nodes without a library gate, get no label
            // line.
            if (node->type == NODE_INTERNAL && lib_gate_of(node))
                fprintf(stream, ".label\t%s\t%s\n", node_long_name(node),
                        lib_gate_name(lib_gate_of(node)));
        }
        com_graphics_close(stream);
    }

    /* the highlights, or the menu of the two highlighting commands */
    stream = com_graphics_open("blif", name, "highlight");
    // When both flags are set this is the only .clear line written; the cutset step below then
    // adds its nodes without a title of its own.
    if (critical) {
        fprintf(stream, ".clear\tDelay = %-5.2f\n", latest);
    } else if (!cutset_flag) {
        fprintf(stream, ".clear\t%s\n", network_name(network));
        // Two calls build each menu line, the second adding the entry's title and help text after
        // a tab. Passing -n makes the chosen highlight go to this same plot: for a plot named
        // adder the entry runs "_speed_plot -H -n adder".
        fprintf(stream, ".command\t_speed_plot\t_speed_plot -H -n %s", name);
        fprintf(stream, "\tCritical\tHighlight critical path(s).\n");
        fprintf(stream, ".command\t_speed_plot\t_speed_plot -c -n %s", name);
        fprintf(stream, "\tCutset\tHighlight minimum weight cutset.\n");
        com_graphics_close(stream);
        return;
    }
    fprintf(quorout, "Distance = %d ; Threshold = %5.2f\n", dist, thresh);
    st_table_t* weights;
    array_t* selection = plot_selection(network, &options, &weights);
    if (critical) {
        fprintf(stream, ".nodes");
        foreach_node(network, gen, node) if (speed_critical(node, &options))
            fprintf(stream, "\t%s", node_long_name(node));
        fprintf(stream, "\n");
    }
    // An empty selection writes nothing here. With -c alone and three selected nodes, the title
    // reads "Cutset of 3 nodes" and one .nodes line lists them, last to first.
    if (cutset_flag && array_length(selection) > 0) {
        if (!critical)
            fprintf(stream, ".clear\tCutset of %d nodes\n", array_length(selection));
        fprintf(stream, ".nodes");
        for (int i = array_length(selection) - 1; i >= 0; i--)
            fprintf(stream, "\t%s", node_long_name(array_item(node_t*, selection, i)));
        fprintf(stream, "\n");
    }
    array_free(selection);
    if (weights)
        st_free_table(weights);
    com_graphics_close(stream);
}

// Returns 1 for a bad option or a leftover argument, before anything is plotted. It returns 0
// otherwise, even when graphics are off and do_speed_plot has nothing to do.
int com__speed_plot(network_t** network, int argc, char** argv) {
    /* options */
    const char* name = network_name(*network);
    int critical = 0, cutset_flag = 0, gate_names = 0, new_mode = 1, dist = 3, region = 0;
    delay_model_t model = DELAY_MODEL_UNIT;
    double thresh = 0.5, coeff = 0.0;
    util_getopt_reset();
    error_init();
    // Letters followed by a colon take a value; H, c, f and g are plain switches. A repeated
    // option simply overwrites the earlier value, so the last one wins.
    for (int c; (c = util_getopt(argc, argv, "Hcfgd:s:m:n:t:w:")) != -1;) {
        switch (c) {
        case 'n':
            name = util_optarg;
            break;
        case 'H':
            critical = 1;
            break;
        case 'c':
            cutset_flag = 1;
            break;
        case 'g':
            gate_names = 1;
            break;
        case 'f':
            new_mode = 0;
            break;
        case 'd':
            dist = atoi(util_optarg);
            break;
        case 't':
            thresh = atof(util_optarg);
            break;
        case 'w': {
            double value = atof(util_optarg);
            // The area weight is clamped to the range 0 to 1, so 1.7 becomes 1.0 and -0.3 becomes
            // 0.0.
            coeff = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
            break;
        }
        case 'm':
            model = delay_get_model_from_name(util_optarg);
            // The library model is replaced by the mapped one, so the plot code never sees
            // DELAY_MODEL_LIBRARY from this option.
            if (model == DELAY_MODEL_LIBRARY) {
                model = DELAY_MODEL_MAPPED;
            } else if (model == DELAY_MODEL_UNKNOWN) {
                fprintf(quorerr, "Unknown delay model %s\n", util_optarg);
                return 1;
            }
            break;
        case 's': {
            static const char* const methods[] = {"crit", "transitive", "compromise", "tree"};
            // The value -1 marks that no name has matched yet. The index of the match becomes the
            // region flag, so "compromise" gives 2; the order of the names must agree with the
            // regions table in print_header, which decodes the same flag.
            region = -1;
            for (int i = 0; i < 4; i++)
                if (strcmp(util_optarg, methods[i]) == 0)
                    region = i;
            if (region < 0) {
                fprintf(quorout, "Illegal argument to the -s flag\n");
                return 1;
            }
            break;
        }
        default:
            return speed_plot_usage(argv[0]);
        }
    }
    // The command takes options only, so any word left after them is an error.
    if (argc != util_optind)
        return speed_plot_usage(argv[0]);
    do_speed_plot(*network, name, critical, thresh, cutset_flag, gate_names, model, dist, coeff,
                  new_mode, region);
    return 0;
}
