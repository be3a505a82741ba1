// The retime command: the latches of the network moved to reach a clock
// period (or the smallest one), optionally with the fewest registers, and
// the network rebuilt with the moved latches' new initial values.
#include <cstdlib>

#include "clock/clock.h"
#include "delay/delay.h"
#include "error/error.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "retime/retime_internal.h"
#include "util/util.h"

namespace {

// The options of one run.
struct retime_options_t {
    // For a mapped network the library flip-flop replaces this area, and also the delay below when
    // its own is positive.
    double register_area = 1.0;
    double register_delay = 0.0;
    double tolerance = 0.1;
    double desired = -1.0; // -1.0: not given
    // Changes together with model: -n sets both, so the timing trace and the graph use the same
    // view of the network.
    int mapped = 1;
    delay_model_t model = DELAY_MODEL_MAPPED;
    // Cleared by -i, or by retime_get_clock_data when no latch has a known initial value.
    int initial_states = 1;
    int min_register = 0;
    int milp = 0;
};

// Returns 1 so that parse_options can hand the result straight on as its failure status.
int print_usage() {
    fprintf(quorout, "retime [-fimn] [-c #.#] [-t #.#] [-d #.#] [-a #.#] [-v #]\n");
    fprintf(quorout, "-i\t\t: Do not recompute the initial states\n");
    fprintf(quorout, "-n\t\t: Use delay/area of unmapped network\n");
    fprintf(quorout, "-m\t\t: Minimize registers subject to given cycle time (-c option)");
    fprintf(quorout, "\t\t: May be very slow for large circuits\n");
    fprintf(quorout, "-f\t\t: Use MILP formulation (default is Saxe's relaxation alg)\n");
    fprintf(quorout, "-c\t#.#\t: Set the desired clock period\n");
    fprintf(quorout, "-t\t#.#\t: Set tolerance for binary search (default = 0.1)\n");
    fprintf(quorout, "-d\t#.#\t: Set the delay thru register (with -n option only)\n");
    fprintf(quorout, "-a\t#.#\t: Set the area of a register (with -n option only)\n");
    fprintf(quorout, "-v\t#\t: Set the verbosity level (0-100)\n");
    return 1;
}

// 0 with the options read, 1 after the usage.
int parse_options(int argc, char** argv, retime_options_t* options) {
    // util_getopt keeps its position between calls, so the scan must be rewound before a new
    // argument list is read.
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "fimnv:c:d:a:t:")) != -1;) {
        switch (option) {
        case 'a': options->register_area = strtod(util_optarg, nullptr); break;
        case 'd': options->register_delay = strtod(util_optarg, nullptr); break;
        case 't': options->tolerance = strtod(util_optarg, nullptr); break;
        case 'c': options->desired = strtod(util_optarg, nullptr); break;
        case 'n':
            options->mapped = 0;
            options->model = DELAY_MODEL_UNIT_FANOUT;
            break;
        case 'i': options->initial_states = 0; break;
        case 'm': options->min_register = 1; break;
        case 'f': options->milp = 1; break;
        case 'v': retime_debug = (int)strtol(util_optarg, nullptr, 10); break;
        default: return print_usage();
        }
    }
    return 0;
}

// Gives the period reached to the working clock setting.
void store_cycle_time(network_t* network, double period) {
    // The current setting is saved and put back, so the period lands in CLOCK_WORKING without
    // changing which setting the user has selected.
    int previous = clock_get_current_setting(network);
    clock_set_current_setting(network, CLOCK_WORKING);
    clock_set_cycletime(network, period);
    clock_set_current_setting(network, previous);
}

// Ends a run on the graph: the network loses its temporary nodes.
int finish(network_t* network, re_graph_t* graph, int status) {
    // The network passed must be the live one: once the rebuilt network has taken over, the old
    // pointer is already freed.
    re_delete_temp_nodes(network);
    re_graph_free(graph);
    return status;
}

} // namespace

// Returns 1 for bad options and for failures in the trace, latch data, graph or rebuild; the other
// early ends return 0. The caller's network pointer is replaced only in step 12, after a
// successful rebuild.
int com_retime(network_t** network, int argc, char** argv) {
    /* 1: options */
    error_init();
    // retime_debug is shared by the whole package, so a level left by an earlier command is
    // cleared before -v is read.
    retime_debug = 0;
    retime_options_t options;
    if (parse_options(argc, argv, &options))
        return 1;

    /* 2: nothing to retime */
    if ((network_num_pi(*network) == 0 && network_num_po(*network) == 0) ||
        lsLength((*network)->latch) == 0)
        return 0;

    /* 3: the model */
    if (options.mapped) {
        if (!lib_network_is_mapped(*network)) {
            fprintf(quorerr, "Network is not mapped (use -n option for unmapped networks)\n");
            return 0;
        }
        if (!lib_get_library()) {
            fprintf(quorerr, "Need to define a library (use -n option for unmapped networks)\n");
            return 0;
        }
    } else {
        // The sweep edits the caller's network in place, so its effect stays even when the run
        // later ends without moving a latch.
        network_sweep(*network);
    }
    /* 4, 5: the timing and the latch data */
    if (!delay_trace(*network, options.model)) {
        fprintf(quorerr, "%s", error_string());
        return 1;
    }
    int unknown_type, latch_type;
    // The option fields serve as both input and output here: their defaults or command-line values
    // survive wherever the call doesn't write them.
    if (retime_get_clock_data(*network, options.mapped, &unknown_type, &options.initial_states,
                              &latch_type, &options.register_delay, &options.register_area)) {
        fprintf(quorerr, "%s", error_string());
        return 1;
    }
    retime_report_unknown_type(unknown_type, latch_type);
    if (retime_debug > 20)
        fprintf(quorout, "Latch-delay %5.3f, Area %6.2f\n", options.register_delay,
                options.register_area);

    /* 6: the desired period, from the network's clock setting (its cycle time)
       when not given */
    if (options.desired == -1.0) {
        // A cycle time of zero or less leaves desired at -1.0, which makes step 8 aim for the
        // smallest period instead.
        double cycle_time = clock_get_cycletime(*network);
        if (cycle_time > 0.0) {
            fprintf(quorout, "Retiming will try to meet the cycle time of the clock setting\n");
            options.desired = cycle_time;
        }
    }
    // The first test keeps the -1.0 marker out of the comparison. With a register delay of 3.0 and
    // a desired period of 2.5 the run stops here, before there is a graph to free.
    if (options.desired > 0.0 && options.register_delay > options.desired) {
        fprintf(quorout, "Delay through register exceeds desired cycletime\n");
        return 0;
    }

    /* 7: the graph */
    re_graph_t* graph = retime_network_to_graph(*network, 1, options.mapped);
    if (!graph) {
        fprintf(quorerr, "%s", error_string());
        return 1;
    }
    if (retime_debug > 60) {
        // A failed check is only reported and the run goes on. The error text is then restarted so
        // that these messages don't reappear in a later failure.
        if (!retime_check_graph(graph))
            fprintf(quorerr, "%s", error_string());
        error_init();
        retime_dump_graph(quorout, graph);
    }

    /* 8, 9: the target and the period now */
    if (options.desired == -1.0) {
        // The bound from the graph leaves out the register, so its delay is added: a bound of 7.5
        // with a delay of 0.5 gives a target of 8.00.
        options.desired = retime_cycle_lower_bound(graph) + options.register_delay;
        fprintf(quorout, "Lower bound on the cycle time = %5.2f\n", options.desired);
        fprintf(quorout, "Retiming will minimize the cycle time \n");
    }
    // Measured with the same register delay as the target, so the two can be compared directly in
    // step 10.
    double initial = re_cycle_delay(graph, options.register_delay);
    fprintf(quorout, "RETIME: Initial clk = %-5.2f, Desired clk = %-5.2f\n", initial,
            options.desired);

    /* 10: a period already met */
    if (!options.min_register && options.desired >= initial) {
        // With -m the run continues even when the period is met, because the register count may
        // still fall. Without it, a desired 10.0 against an initial 8.0 ends here.
        fprintf(quorout, "Circuit meets specification\n");
        return finish(*network, graph, 0);
    }

    /* 11: the retiming */
    double achieved = initial;
    // Both kept and achieved start at the values for an unchanged network, which retime_graph may
    // then update through the pointers.
    int kept = 1;
    int result = retime_graph(*network, graph, options.register_area, options.register_delay,
                              options.tolerance, options.desired, &achieved, options.milp,
                              options.min_register, options.initial_states, &kept);

    /* 12: the network rebuilt when the graph changed for the better */
    if (result > 0) {
        // Without -m the new period must be no worse than the old one: 12.0 to 9.0 qualifies. In
        // either mode, kept at 0 blocks the rebuild and the original network stays.
        if ((options.min_register || initial >= achieved) && kept) {
            network_t* rebuilt = retime_graph_to_network(graph, options.mapped);
            if (!rebuilt) {
                // The old network is still in place at this point, so finish cleans that one and
                // the caller keeps a usable pointer.
                fprintf(quorerr, "Unable to reconstruct network: %s", error_string());
                return finish(*network, graph, 1);
            }
            // The name, clocks and delay data must be copied before the old network is freed. The
            // two dup calls take their arguments in opposite order: old first for the clocks, new
            // first for the delays.
            network_set_name(rebuilt, network_name(*network));
            network_clock_dup(*network, rebuilt);
            delay_network_dup(rebuilt, *network);
            network_free(*network);
            *network = rebuilt;
            // Counted on the rebuilt network, since retiming can change the number of latches.
            // With 12 registers of area 2.0 the register cost prints as 24.00.
            int registers = lsLength(rebuilt->latch);
            fprintf(quorout, "\nfinal cycle delay         = %-5.2f\n", achieved);
            fprintf(quorout, "final number of registers = %-d\n", registers);
            fprintf(quorout, "final logic cost          = %-5.2f\n", re_sum_node_area(graph));
            fprintf(quorout, "final register cost       = %-5.2f\n\n",
                    registers * options.register_area);
        }
        store_cycle_time(*network, achieved);
        // The graph is released only now because the logic cost above is summed from its nodes.
        finish(*network, graph, 0);
        // When kept is 0 the wording becomes "that can be achieved", as the period belongs to a
        // retiming that was not applied to the network.
        fprintf(quorout, "RETIME: Final cycle time %s achieved = %-5.2f\n", kept ? "" : "that can be",
                achieved);
        return 0;
    }

    /* 13: nothing changed */
    if (options.initial_states && !kept) {
        // Reached when retime_graph returns zero or less. This message needs initial states to be
        // in use; otherwise the plain one below is printed.
        fprintf(quorout, "RETIMING DOES NOT PRESERVE INITIAL STATES --- NETWORK NOT CHANGED\n");
        fprintf(quorout, "(use -i option to suppress initial-state computation)\n");
    } else {
        fprintf(quorout, "No latches were moved by retiming\n");
    }
    return finish(*network, graph, 0);
}
