// The critical threshold of a network and the test whether a node is
// critical, after a delay trace.
#include <algorithm>

#include "network/network.h"
#include "speed/speed_internal.h"

void set_speed_thresh(network_t* network, speed_options_t* options) {
    double smallest = 10000.0;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        delay_time_t slack = delay_slack_time(output);
        smallest = std::min(smallest, std::min(slack.rise, slack.fall));
    }
    /* with every output early enough no node is critical */
    options->crit_slack = smallest > 1e-6 ? -1.0 : smallest + options->thresh;
}

int speed_critical(node_t* node, speed_options_t* options) {
    delay_time_t slack = delay_slack_time(node);
    double limit = options->crit_slack - 1e-6;
    return slack.rise < limit || slack.fall < limit;
}
