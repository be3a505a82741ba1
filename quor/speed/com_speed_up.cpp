// The speed_up command: options, the checks of the network and the model,
// then node by node, or the initial decomposition followed by one pass, the
// loop or the script of passes.
#include "command/command.h"
#include "error/error.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

int speed_up_usage() {
    /* the streams alternate as the option groups are announced */
    fprintf(quorerr, "usage: speed_up [-cinprvABIRT] [-a n] [-d n] [-w n] [-s method] [-t n.n] "
                     "[-l n] [-D n] [-m model] [node-list]\n");
    fprintf(quorerr, "The options -s, -a, -l, -C are ignored when -f is specified\n");
    fprintf(quorout, "*********      General options       **********\n");
    fprintf(quorerr, "    -c\t\tOnly one pass of speed_up.\n");
    fprintf(quorerr, "    -d\tn\tDistance for collapsing (default = 3).\n");
    fprintf(quorerr, "    -f\t\tFast mode (heuristic weight computation).\n");
    fprintf(quorerr, "    -i\t\tOnly do the initial 2_input NAND decomp.\n");
    fprintf(quorerr, "    -v\t\tVerbose option (same as -D 1).\n");
    fprintf(quorerr, "    -p\t\tUse explicit inverters (EXPERIMENTAL).\n");
    fprintf(quorerr, "    -r\t\tDo not try to reclaim area (EXPERIMENTAL).\n");
    fprintf(quorerr, "    -A\t\tArea saving option: Do not delete critical cubes of divisors.\n");
    fprintf(quorerr, "    -R\t\tRun redundancy removal after each successful iteration.\n");
    fprintf(quorerr, "    -D\tn\tSet the debugging level.\n");
    fprintf(quorerr, "    -m\tmodel\tDelay model (default \"unit-fanout\").\n");
    fprintf(quorerr, "    -T\t\tPrint the delays as the speed_up proceeds.\n");
    fprintf(quorout, "********* Options for fast mode, -f  **********\n");
    fprintf(quorerr, "    -t\tn.n\tCritical threshold.\n");
    fprintf(quorerr, "    -a\tn\tNumber of decomposition attempts (default = 1).\n");
    fprintf(quorerr, "    -w\tn\tRelative weight of area (default = 0).\n");
    fprintf(quorout, "*********     Options for new mode   **********\n");
    fprintf(quorerr, "    -n\t\tChoose the fewest number of transformations\n");
    fprintf(quorerr, "    -B\t\tUse Benefit/cost as goodness of transform.\n");
    fprintf(quorerr, "    -I\tn\tTimeout limit for each optimization in seconds(default = "
                     "INFINITY).\n");
    fprintf(quorerr, "    -l\tn\t Set the number of recursion levels (default = 1).\n");
    fprintf(quorerr, "    -s\tmethod\tMethod for selecting the region to transform.\n");
    fprintf(quorerr, "\t one of \"crit\"(default), \"transitive\", \"compromise\", \"tree\"\n");
    fprintf(quorerr, "    -C\tn\t Set the number of cutsets to generate (default = 50).\n");
    return 1;
}

// The branches that need engines not yet in the package report so before
// anything is changed; 1 when the run can go on.
int speed_up_engine_available(speed_options_t* options) {
    // The first matching case names the engine. A script request is refused even together with -i,
    // but the loop and the restructuring engine do not matter when only the initial decomposition
    // is wanted: with only_init_decomp and speed_repeat both set, missing stays null and the run
    // goes on.
    const char* missing = nullptr;
    if (options->do_script)
        missing = "the speed-up script";
    else if (!options->only_init_decomp && options->speed_repeat)
        missing = "the speed-up loop";
    else if (!options->only_init_decomp && options->new_mode)
        missing = "the restructuring engine";
    if (!missing)
        return 1;
    fprintf(quorerr, "speed_up: %s is not available yet\n", missing);
    return 0;
}

} // namespace

int com_speed_up(network_t** network, int argc, char** argv) {
    /* options */
    speed_options_t options;
    // Parsing also moves util_optind to the first node name, which the list handling below relies
    // on.
    if (speed_command_options(&options, argc, argv)) {
        fprintf(quorout, "%s", error_string());
        return speed_up_usage();
    }
    // A network without primary inputs counts as done, not as an error. Nothing has been allocated
    // yet, so there is nothing to free.
    if (network_num_pi(*network) == 0)
        return 0;
    // Whether names were given is recorded separately, because com_get_nodes also returns a list
    // when none is named and its length cannot tell the two cases apart.
    int node_list = argc - util_optind > 0;
    array_t* nodes = com_get_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    if (array_length(nodes) == 0) {
        array_free(nodes);
        return 0;
    }

    /* the model against the library and the network */
    if (options.model == DELAY_MODEL_MAPPED && !lib_get_library()) {
        // The mapped model needs a library to take its delays from. This exit comes before any
        // change to the network.
        array_free(nodes);
        fprintf(quorout, "Need to define a library\n");
        return 1;
    }
    if (lib_network_is_mapped(*network) && options.model != DELAY_MODEL_MAPPED)
        fprintf(quorout, "WARNING: Mapped network will be decomposed into 2-input gates\n");
    // Both the node-by-node path and the whole-network path use these settings, so they are
    // completed before the two part. The required-time flag is taken from the network as it stands
    // before decomposition.
    speed_set_delay_data(&options, 0);
    options.req_times_set = sp_po_req_times_set(*network);

    /* node by node */
    if (node_list) {
        // Primary inputs and outputs may be named in the list; they are passed over without a
        // message. This path returns before the engine check, the initial decomposition and the
        // measured pass.
        for (int i = 0; i < array_length(nodes); i++) {
            node_t* node = array_item(node_t*, nodes, i);
            if (node->type == NODE_INTERNAL)
                speed_up_node(*network, node, &options, 0);
        }
        array_free(nodes);
        return 0;
    }
    // From here on the whole network is treated and the list is no longer needed, so the exits
    // below have nothing to release.
    array_free(nodes);

    /* the whole network: the initial decomposition, then the passes */
    if (!speed_up_engine_available(&options))
        return 1;
    // The decomposition already alters the network, which is why the engine check stands before
    // it. Any nonzero result ends the command with 1.
    if (speed_init_decomp(*network, &options) != 0)
        return 1;
    if (options.only_init_decomp)
        return 0;
    return speed_up_one_pass(*network, &options, speed_run_pass);
}

// This has the signature speed_up_one_pass expects of a pass. The new mode hands on the result of
// new_speed, the other branch always gives 0.
int speed_run_pass(network_t* network, speed_options_t* options) {
    if (options->new_mode)
        return new_speed(network, options);
    speed_up_network(network, options);
    return 0;
}

int speed_up_one_pass(network_t* network, speed_options_t* options, speed_pass_fp_t pass) {
    speed_measure_t before, after;
    // If this first measurement fails, the pass has not run. A failure of the second one below
    // returns 1 as well, but by then the pass has made its changes and they stay.
    if (!speed_measure_network(network, options, &before))
        return speed_trace_failed();
    // The result of the pass is not looked at; success here means that both measurements worked
    // and the report line was printed.
    pass(network, options);
    if (!speed_measure_network(network, options, &after))
        return speed_trace_failed();
    speed_print_report_line(options, before, after);
    return 0;
}
