// What the two divisor-based decompositions share: the debugging header,
// the criticality limit of an attempt and the AND-OR fallback.
#include <algorithm>

#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

void speed_print_decomp_header(node_t* node, speed_options_t* options) {
    if (!options->debug)
        return;
    fprintf(quorout, "   Decomposing node \n");
    node_print(quorout, node);
    fprintf(quorout, "\tInput arrival times ");
    int count = node_num_fanin(node);
    for (int i = 0; i < count; i++) {
        // A new row starts at every third input, except where it would hold only the last one:
        // with four inputs the break comes at 0 but not at 3.
        if (i % 3 == 0 && i != count - 1)
            fprintf(quorout, "\n\t");
        node_t* fanin = node_get_fanin(node, i);
        delay_time_t arrival;
        speed_delay_arrival_time(fanin, options, &arrival);
        fprintf(quorout, "%s at %-5.2f, ", node_name(fanin), arrival.rise);
    }
    fprintf(quorout, "\n");
}

double speed_criticality_limit(node_t* node, speed_options_t* options, int attempt) {
    double min_a = 10000.0, max_a = -10000.0;
    for (int i = 0; i < node_num_fanin(node); i++) {
        delay_time_t arrival;
        speed_delay_arrival_time(node_get_fanin(node, i), options, &arrival);
        min_a = std::min(min_a, std::min(arrival.rise, arrival.fall));
        max_a = std::max(max_a, std::max(arrival.rise, arrival.fall));
    }
    // Nearly equal arrivals, or no fanins at all, give a limit so high that ordinary arrival times
    // stay below it.
    if (max_a - min_a < 0.001)
        return 10000.0;
    // Each attempt lowers the limit by 5% of the spread. For arrivals from 2 to 10, attempt 0
    // gives 9.9992 and attempt 4 gives 8.3992; the small extra term keeps the latest input above
    // the limit even at attempt 0.
    return max_a + (min_a - max_a) * (attempt * 0.05 + 0.0001);
}

void speed_and_or_fallback(network_t* network, node_t* node, speed_options_t* options,
                           const char* file, int line, const char* message) {
    if (!speed_and_or_decomp(network, node, options))
        fail(file, line, message);
    if (!options->add_inv)
        speed_delete_single_fanin_node(network, node);
}
