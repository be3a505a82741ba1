// The statistics of a mapping run: arrivals, slacks and area at the
// primary outputs of a mapped network or of a cover still on its subject
// graph.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "delay/delay.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"

namespace {

constexpr double BIG = 1073741824.0;

// Copies every output's arrival of the last trace into its mapping record.
void copy_output_arrivals(network_t* network) {
    lsGen_t* gen;
    node_t* po;
    foreach_primary_output(network, gen, po) {
        if (map_record_of(po))
            map_record_of(po)->arrival = delay_arrival_time(po);
    }
}

// Loads of the cover: outputs' loads, wires pass theirs on, gates add their
// pins' loads to the nodes bound to them. Every node comes after all of its
// fanouts.
void compute_cover_loads(network_t* network) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (map_record_of(node))
            map_record_of(node)->load = 0.0;
    }
    array_t* order = network_dfs_from_input(network);
    for (int i = 0; i < array_length(order); i++) {
        node = array_item(node_t*, order, i);
        map_t* record = map_record_of(node);
        if (!record)
            continue;
        if (node_type(node) == NODE_PO) {
            record->load = pipo_get_po_load(node);
            map_record_of(map_po_get_fanin(node))->load += record->load;
        } else if (record->gate && strcmp(record->gate->name, "**wire**") == 0) {
            map_record_of(record->fanin_binding[0])->load += record->load;
        } else if (record->gate) {
            for (int j = 0; j < record->ninputs; j++)
                map_record_of(record->fanin_binding[j])->load +=
                    delay_get_load(record->gate->delay_info[j]);
        }
    }
    array_free(order);
}

} // namespace

void map_report_data(network_t* network) {
    /* arrivals and slacks at the outputs */
    delay_time_t max_arrival = {-BIG, -BIG}, max_slack = {-BIG, -BIG}, min_slack = {BIG, BIG};
    delay_time_t total_negative = {0.0, 0.0};
    int failing = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_output(network, gen, node) {
        delay_time_t arrival = map_record_of(node)->arrival;
        delay_time_t required = pipo_get_po_required(node);
        delay_time_t slack = {required.rise - arrival.rise, required.fall - arrival.fall};
        max_arrival.rise = std::max(max_arrival.rise, arrival.rise);
        max_arrival.fall = std::max(max_arrival.fall, arrival.fall);
        max_slack.rise = std::max(max_slack.rise, slack.rise);
        max_slack.fall = std::max(max_slack.fall, slack.fall);
        min_slack.rise = std::min(min_slack.rise, slack.rise);
        min_slack.fall = std::min(min_slack.fall, slack.fall);
        if (std::min(slack.rise, slack.fall) < 0.0) {
            failing++;
            total_negative.rise += std::min(slack.rise, 0.0);
            total_negative.fall += std::min(slack.fall, 0.0);
        }
    }

    /* the area of every gate */
    double area = 0.0;
    foreach_node(network, gen, node) {
        if (map_record_of(node) && map_record_of(node)->gate)
            area += map_record_of(node)->gate->area;
    }

    fprintf(quorout, "# of outputs:          %d\n", network_num_po(network));
    fprintf(quorout, "total gate area:       %2.2f\n", area);
    fprintf(quorout, "maximum arrival time: (%2.2f,%2.2f)\n", max_arrival.rise, max_arrival.fall);
    fprintf(quorout, "maximum po slack:     (%2.2f,%2.2f)\n", max_slack.rise, max_slack.fall);
    fprintf(quorout, "minimum po slack:     (%2.2f,%2.2f)\n", min_slack.rise, min_slack.fall);
    fprintf(quorout, "total neg slack:      (%2.2f,%2.2f)\n", total_negative.rise, total_negative.fall);
    fprintf(quorout, "# of failing outputs:  %d\n", failing);
}

void map_report_data_mapped(network_t* network) {
    delay_trace(network, DELAY_MODEL_LIBRARY);
    copy_output_arrivals(network);
    map_report_data(network);
}

void map_report_data_annotated(network_t* network, int verbose) {
    /* loads of the cover, then the arrivals the covering recorded */
    compute_cover_loads(network);
    lsGen_t* gen;
    node_t* node;
    foreach_primary_output(network, gen, node)
        map_record_of(node)->arrival = map_record_of(map_po_get_fanin(node))->arrival;

    if (verbose > 1) {
        array_t* order = network_dfs(network);
        for (int i = 0; i < array_length(order); i++)
            map_report_node_data(array_item(node_t*, order, i));
        array_free(order);
    }
    map_report_data(network);
}
