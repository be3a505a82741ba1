// Network-level timing queries of the speed-up drivers: the primary output
// with the smallest slack and whether the outputs carry required times.
#include <algorithm>

#include "network/network.h"
#include "speed/speed_internal.h"

node_t* sp_minimum_slack(network_t* network, double* slack) {
    double best = 10000.0;
    node_t* best_output = nullptr;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        delay_time_t output_slack = delay_slack_time(output);
        // The worse of the two edges stands for the output: a rise slack of 3 and a fall slack of
        // -1 count as -1.
        double smaller = std::min(output_slack.rise, output_slack.fall);
        // The comparison is strict, so among outputs of equal slack the first one visited is kept.
        if (smaller < best) {
            best = smaller;
            best_output = output;
        }
    }
    *slack = best;
    return best_output;
}

int sp_po_req_times_set(network_t* network) {
    // One default edge, rise or fall, is enough to answer for the whole network without visiting
    // its outputs.
    if (delay_get_default_parameter(network, DELAY_DEFAULT_REQUIRED_RISE) != DELAY_NOT_SET ||
        delay_get_default_parameter(network, DELAY_DEFAULT_REQUIRED_FALL) != DELAY_NOT_SET)
        return 1;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        delay_time_t required;
        if (delay_get_po_required_time(output, &required)) {
            // Returning from inside the loop skips its normal end, so the generator has to be
            // released here.
            lsFinish(gen);
            return 1;
        }
    }
    return 0;
}
