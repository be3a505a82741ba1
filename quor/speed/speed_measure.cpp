// Measuring a network for the speed-up reports: the critical value (latest
// output arrival, or smallest output slack with required times), the
// critical output's name and the area; and the report line of a pass.
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"

int speed_measure_network(network_t* network, speed_options_t* options, speed_measure_t* measure) {
    if (!delay_trace(network, options->model))
        return 0;
    node_t* output;
    if (options->req_times_set)
        output = sp_minimum_slack(network, &measure->value);
    else
        output = delay_latest_output(network, &measure->value);
    measure->name = output ? node_name(output) : "";
    measure->area = sp_get_netw_area(network);
    return 1;
}

void speed_print_report_line(speed_options_t* options, const speed_measure_t& before,
                             const speed_measure_t& after) {
    fprintf(quorout, "\t%s  %5.2f -> %5.2f Area %.1f -> %.1f  %s -> %s\n",
            options->req_times_set ? "Slack" : "Delay", before.value, after.value, before.area,
            after.area, before.name.c_str(), after.name.c_str());
}
