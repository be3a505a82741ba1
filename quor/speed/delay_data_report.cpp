// The timing summary that _report_delay_data prints for a traced network.
#include <algorithm>

#include "network/network.h"
#include "speed/speed_internal.h"

// Folds the arrival and slack of the primary outputs into per-edge extremes and sums in one pass,
// then prints seven lines in a fixed order. It reads the timing as it stands and starts no trace
// itself, so the network must already be traced when this is called.
void sp_print_delay_data(FILE* stream, network_t* network) {
    /* gather over the primary outputs */
    delay_time_t latest = {-10000.0, -10000.0};
    delay_time_t largest_slack = {-10000.0, -10000.0};
    // Starts high because std::min lowers it. With no primary outputs the starting values are
    // printed as they are: 10000.00 here and -10000.00 for the maxima.
    delay_time_t smallest_slack = {10000.0, 10000.0};
    delay_time_t negative_sum = {0.0, 0.0};
    int failing = 0;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        delay_time_t arrival = delay_arrival_time(output);
        delay_time_t slack = delay_slack_time(output);
        latest.rise = std::max(latest.rise, arrival.rise);
        latest.fall = std::max(latest.fall, arrival.fall);
        largest_slack.rise = std::max(largest_slack.rise, slack.rise);
        largest_slack.fall = std::max(largest_slack.fall, slack.fall);
        smallest_slack.rise = std::min(smallest_slack.rise, slack.rise);
        smallest_slack.fall = std::min(smallest_slack.fall, slack.fall);
        // An output counts once even when both edges are late, but each edge adds just its own
        // negative part: slack (-1.5, 0.5) adds 1 to the count and (-1.5, 0) to the sums.
        if (std::min(slack.rise, slack.fall) < 0.0) {
            failing++;
            negative_sum.rise += std::min(slack.rise, 0.0);
            negative_sum.fall += std::min(slack.fall, 0.0);
        }
    }

    /* the seven lines */
    fprintf(stream, "# of outputs:          %d\n", network_num_po(network));
    fprintf(stream, "total gate area:       %2.2f\n", sp_get_netw_area(network));
    fprintf(stream, "maximum arrival time: (%2.2f,%2.2f)\n", latest.rise, latest.fall);
    fprintf(stream, "maximum po slack:     (%2.2f,%2.2f)\n", largest_slack.rise,
            largest_slack.fall);
    fprintf(stream, "minimum po slack:     (%2.2f,%2.2f)\n", smallest_slack.rise,
            smallest_slack.fall);
    fprintf(stream, "total neg slack:      (%2.2f,%2.2f)\n", negative_sum.rise, negative_sum.fall);
    fprintf(stream, "# of failing outputs:  %d\n", failing);
}
