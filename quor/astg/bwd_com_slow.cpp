// The command astg_slow: removes the static hazards that astg_to_f recorded
// by slowing signals down, against the minimum delays of the environment
// kept in an external delay file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "array/array.h"
#include "astg/astg_internal.h"
#include "command/command.h"
#include "delay/delay.h"
#include "error/error.h"
#include "network/network.h"
#include "quor.h"
#include "st/st.h"
#include "util/util.h"

namespace {

const char* const slow_down_usage[] = {
    "usage: %s [[-f|-F] filename] [-d default_delay] [-s] [-i] [-u] [-l]",
    "          [-m min_delay_factor] [-t tolerance]",
    "    Removes hazards, by adding inverter pairs",
    "    -f: specifies the filename containing the minimum delays",
    "        between external signals",
    "    -F: same as above but update the file with the new estimates",
    "    -d: specifies the default mimimum delay between external signals,",
    "        when not available from the file (default 0)",
    "    -s: do not use the shorthest path algorithm to compute d3",
    "    -i: iterate the slowing down process (slower)",
    "    -u: do not remove hazards, only update the external delay file",
    "    -m: multiply all minimum delays by the specified factor",
    "        (0 < min_delay_factor <= 1)",
    "    -t: specifies the time tolerance for hazard checking (default 0)",
    "    -l: use the linear programming solver for hazard removal",
    "    -L: use the LINDO linear programming solver for hazard removal",
    "    -b: use bounding to reduce the linear program calls",
    nullptr,
};

// The defaults describe a plain run: a factor of 1.0 leaves the minimum delays as they are, and
// shortest_path and remove start on because -s and -u can only switch them off.
struct slow_options {
    const char* file_name = nullptr;
    int write_back = 0;
    double default_delay = 0.0, factor = 1.0, tolerance = 0.0;
    int shortest_path = 1, iterate = 0, remove = 1;
    int linear = 0, lindo = 0, bounding = 0;
    int level = 0;
};

// The options; false after a bad option or factor.
bool parse_options(int argc, char** argv, slow_options* options) {
    // The scanner keeps its position in globals shared by the commands, so it has to be rewound
    // before each new argument list.
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "bv:d:f:F:im:st:ulL")) != -1;) {
        switch (c) {
        case 'b': options->bounding = 1; break;
        case 'v': options->level = (int)strtol(util_optarg, nullptr, 10); break;
        case 'd': options->default_delay = strtod(util_optarg, nullptr); break;
        // Both letters set the name and the write-back together, so the last one given decides
        // both: "-F a -f b" reads b and writes nothing back.
        case 'f':
        case 'F':
            options->file_name = util_optarg;
            options->write_back = c == 'F';
            break;
        case 'i': options->iterate = 1; break;
        case 'm': options->factor = strtod(util_optarg, nullptr); break;
        case 's': options->shortest_path = 0; break;
        case 't': options->tolerance = strtod(util_optarg, nullptr); break;
        case 'u': options->remove = 0; break;
        case 'l': options->linear = 1; break;
        // The outside solver is a variant of the linear program, so -L switches on linear too;
        // slow_down looks at linear alone to pick the route.
        case 'L': options->linear = options->lindo = 1; break;
        default: return false;
        }
    }
    // The range is tested once the last -m is known. Text that is no number becomes 0.0 through
    // strtod and is refused here, as are negative factors; 1.0 itself is accepted.
    return options->factor > 0.0 && options->factor <= 1.0;
}

// The linear-programming route of -l and -L over the signals in the order
// astg_to_f gave them.
void slow_by_linear_program(astg_graph_t* astg, network_t* network, bwd_record_t* record,
                            st_table_t* external, const slow_options& options) {
    // Maps each signal name to its position in the list. The keys are the record's own strings,
    // not copies, so the table is freed without freeing them and must not outlive the list.
    st_table_t* order = st_init_table(strcmp, st_strhash);
    if (astg_debug_flag > 1)
        fprintf(quorout, "signal order:");
    // A record without a name list gives an empty table, since the null test ends the loop before
    // the length is asked for.
    for (int i = 0; record->signal_names && i < array_length(record->signal_names); i++) {
        char* name = array_item(char*, record->signal_names, i);
        st_insert(order, name, (char*)(intptr_t)i);
        if (astg_debug_flag > 1)
            fprintf(quorout, " %s", name);
    }
    if (astg_debug_flag > 1)
        fprintf(quorout, "\n");
    /* the outside solver only where a machine to run it is named */
    int lindo = options.lindo;
    if (lindo && !com_get_flag("lindo_host")) {
        fprintf(quorerr, "astg_slow: lindo_host is not set; using the built-in simplex\n");
        lindo = 0;
    }
    bwd_lp_slow(astg, network, record->hazards, external, order, options.tolerance,
                options.default_delay, options.factor, options.bounding, lindo);
    st_free_table(order);
}

// The steps after the checks: 0, or 1 when the network cannot be timed.
int slow_down(astg_graph_t* astg, network_t* network, bwd_record_t* record,
              st_table_t* external, const slow_options& options) {
    /* the circuit timed under the library delay model */
    if (!delay_trace(network, DELAY_MODEL_LIBRARY)) {
        fprintf(quorerr, "%s\n", error_string());
        return 1;
    }

    /* hazard removal */
    if (options.linear)
        slow_by_linear_program(astg, network, record, external, options);
    else
        bwd_slow_down(network, record->hazards, record->delays, external, options.tolerance,
                      options.default_delay, options.factor, options.shortest_path,
                      options.iterate, options.remove);

    /* the inputs' arrivals no longer given */
    lsGen_t* gen;
    node_t* input;
    // Comes after either route of hazard removal, so that both still work with the arrivals used
    // by the trace above.
    foreach_primary_input(network, gen, input) {
        delay_set_parameter(input, DELAY_ARRIVAL_RISE, -1.0);
        delay_set_parameter(input, DELAY_ARRIVAL_FALL, -1.0);
    }

    /* the delay file written back */
    if (options.write_back && !bwd_write_delay_file(external, options.file_name))
        fprintf(quorerr, "Warning: cannot write external delay file '%s'\n", options.file_name);
    // A delay file that cannot be written only draws a warning; the network has already been
    // changed, and the command still counts as done.
    return 0;
}

} // namespace

int com_bwd_astg_slow_down(network_t** network, int argc, char** argv) {
    slow_options options;
    if (!parse_options(argc, argv, &options)) {
        astg_usage(slow_down_usage, argv[0]);
        return 1;
    }

    /* a graph unchanged since its last astg_to_f */
    astg_graph_t* astg = astg_current(*network);
    if (!astg)
        return 1;
    bwd_record_t* record = bwd_record(astg);
    // com_bwd_astg_to_f stores the graph's change count in the record when it builds the network.
    // Equal counts mean that the recorded hazards and signal names still belong to this graph;
    // with 7 recorded and 8 now, the command stops before it touches the network.
    if (astg->change_count != record->change_count) {
        fprintf(quorerr, "the ASTG was changed since the last astg_to_f call\n");
        return 1;
    }
    // Set only after the checks, so the early returns above have no flag to put back.
    astg_debug_flag = options.level;

    /* the external delay table */
    st_table_t* external = nullptr;
    // Without -f or -F the table stays null. A failed read is no more than a warning, so -F may
    // name a file that does not exist yet and still reach the write-back.
    if (options.file_name) {
        external = bwd_delay_table_new();
        if (!bwd_read_delay_file(external, options.file_name))
            fprintf(quorerr, "Warning: cannot read external delay file '%s'\n",
                    options.file_name);
    }

    // The linear route gets a table even when no file was named, while bwd_slow_down is handed the
    // null. A write-back implies a file name, so the table exists there on either route.
    if (options.linear && !external)
        external = bwd_delay_table_new();
    // The status is held back so that the table is freed and the debug flag cleared after failure
    // as well as success.
    int status = slow_down(astg, *network, record, external, options);
    bwd_delay_table_free(external);
    astg_debug_flag = 0;
    return status;
}
