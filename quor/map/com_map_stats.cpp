// The print_map_stats command: area, gate counts and output slacks of a
// mapped network timed with the library delay model.
#include <algorithm>
#include <cstdio>

#include "delay/delay.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"

// One pass over the nodes gathers all the figures. The delay trace has to run before that pass,
// because the slacks read in it come from the traced times.
int com_print_map_stats(network_t** network, int, char**) {
    if (!lib_network_is_mapped(*network)) {
        fprintf(quorout, "Network not mapped\n");
        return 1;
    }
    delay_trace(*network, DELAY_MODEL_LIBRARY);

    /* gates, and the outputs' slacks */
    double area = 0.0, most_negative = 100000.0, negative_sum = 0.0;
    int gates = 0, inverters = 0, buffers = 0, critical = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(*network, gen, node) {
        // Only internal nodes count as gates and add area; primary outputs supply the slacks, and
        // primary inputs fall through both branches.
        if (node_type(node) == NODE_INTERNAL) {
            area += lib_get_gate_area(node);
            gates++;
            if (node_function(node) == FUNC_INV)
                inverters++;
            else if (node_function(node) == FUNC_BUF)
                buffers++;
        } else if (node_type(node) == NODE_PO) {
            delay_time_t slack = delay_slack_time(node);
            // The worse of the two edges decides. A rise slack of -0.5 and a fall slack of 0.2
            // give -0.5, which makes the output one critical output and adds -0.5 to the sum.
            double smaller = std::min(slack.rise, slack.fall);
            if (smaller < 0.0) {
                critical++;
                negative_sum += smaller;
                most_negative = std::min(most_negative, smaller);
            }
        }
    }

    fprintf(quorout, "Total Area\t\t= %6.2f\n", area);
    fprintf(quorout, "Gate Count\t\t= %d\n", gates);
    fprintf(quorout, "Buffer Count\t\t= %d\n", buffers);
    fprintf(quorout, "Inverter Count \t\t= %d\n", inverters);
    // With no critical output most_negative still holds its starting value of 100000.0, so 0.0 is
    // printed instead.
    fprintf(quorout, "Most Negative Slack\t= %6.2f\n", critical ? most_negative : 0.0);
    fprintf(quorout, "Sum of Negative Slacks\t= %6.2f\n", negative_sum);
    fprintf(quorout, "Number of Critical PO\t= %d\n", critical);
    return 0;
}
