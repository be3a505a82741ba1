// The commands print_clock and chng_clock.
#include <cstdio>

#include "clock/clock_internal.h"
#include "command/command.h"
#include "error/error.h"
#include "list/list.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

const char* edge_letter(int edge) { return edge == CLOCK_RISE ? "r'" : "f'"; }

// Values and dependents both come from the current setting, so the same edge may print differently
// after chng_clock. A rising edge of a clock "clk" at 50 with no range prints as r'clk,
// Nominal=50.00, Range=(-1.00,-1.00).
void print_edge(clock_rec_t* clock, int edge) {
    fprintf(quorout, "%s%s, Nominal=%4.2f, Range=(%5.2f,%-5.2f)\n", edge_letter(edge), clock->name,
            clock_get_parameter(clock, edge, CLOCK_NOMINAL),
            clock_get_parameter(clock, edge, CLOCK_LOWER_RANGE),
            clock_get_parameter(clock, edge, CLOCK_UPPER_RANGE));
    // An edge without dependents gets no second line.
    if (clock_num_dependent_edges(clock, edge) == 0)
        return;
    fprintf(quorout, "\tDependent edges --");
    lsGen_t* gen = clock_gen_dependency(clock, edge);
    lsGeneric data;
    while (lsNext(gen, &data, nullptr) == LS_OK) {
        clock_edge_t* other = (clock_edge_t*)data;
        fprintf(quorout, "   %s%s", edge_letter(other->transition), other->clock->name);
    }
    // The generator belongs to this function and is released once the list is exhausted.
    lsFinish(gen);
    fprintf(quorout, "\n");
}

} // namespace

int com_print_clock(network_t** network, int argc, char** argv) {
    error_init();
    util_getopt_reset();
    // A network without clocks prints nothing, not even the heading, and still counts as success.
    if (network_num_clock(*network) == 0)
        return 0;

    fprintf(quorout, "\t(A value of %.2f means unspecified)\n", -1.0);
    fprintf(quorout, "%s cycle_time = %6.2f\n",
            clock_get_current_setting(*network) != 0 ? "WORKING" : "SPECIFIED",
            clock_get_cycletime(*network));
    for (lsHandle_t* item = (*network)->clock->clocks->first; item; item = item->next) {
        clock_rec_t* clock = (clock_rec_t*)item->data;
        print_edge(clock, CLOCK_RISE);
        print_edge(clock, CLOCK_FALL);
    }
    return 0;
}

int com_chng_clock(network_t** network, int argc, char** argv) {
    error_init();
    util_getopt_reset();
    // Flips the setting number and nothing else. Values, cycle times and dependencies are stored
    // per setting, so switching back finds the earlier ones unchanged.
    switch (clock_get_current_setting(*network)) {
    case CLOCK_SPECIFICATION:
        clock_set_current_setting(*network, CLOCK_WORKING);
        fprintf(quorout, "Switching to setting %s\n", "WORKING");
        break;
    case CLOCK_WORKING:
        clock_set_current_setting(*network, CLOCK_SPECIFICATION);
        fprintf(quorout, "Switching to setting %s\n", "SPECIFICATION");
        break;
    default:
        // The setting stays as it is, and the command still returns 0, so com_execute goes on with
        // the rest of the line.
        fprintf(quorerr, "Unknown value for clock setting\n");
        break;
    }
    return 0;
}
