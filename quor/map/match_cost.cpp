// Evaluation of the matches of tree covering: the area and arrival of each
// gate of a match, with inverters the cover already provides for free and
// the cost of shared nodes split among their fanouts, and the comparison of
// (area, arrival) pairs under the mode of the covering run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

using namespace treemap;

namespace {

constexpr double TOLERANCE = 0.0001;

bool near(double a, double b) { return std::fabs(a - b) < TOLERANCE; }

double latest(delay_time_t time) { return std::max(time.rise, time.fall); }

// Area mode: the smaller area, then the earlier arrival.
int better_for_area(double area1, double arrival1, double area2, double arrival2) {
    if (!near(area1, area2))
        return area1 > area2;
    return !near(arrival1, arrival2) && arrival1 > arrival2;
}

// Delay mode: the earlier arrival, then the smaller area.
int better_for_delay(double area1, double arrival1, double area2, double arrival2) {
    if (!near(arrival1, arrival2))
        return arrival1 > arrival2;
    return !near(area1, area2) && area1 > area2;
}

// The input of a one-input match at r whose complement is already in the
// cover, or null.
map_t* free_complement(prim_t* prim, node_t* root) {
    if (!global_inverter_optz || prim->ninputs != 1 || node_num_fanin(root) == 0)
        return nullptr;
    node_t* input = prim->inputs[0]->binding;
    if (input != node_get_fanin(root, 0))
        return nullptr;
    map_t* record = map_record_of(input);
    return record->complement_available ? record : nullptr;
}

// The gate's area plus the share of the covers at the match's inputs.
double match_area(prim_t* prim, lib_gate_t* gate) {
    double area = gate->area;
    for (int i = prim->ninputs - 1; i >= 0; i--) {
        node_t* input = prim->inputs[i]->binding;
        if (node_type(input) == NODE_PI)
            continue;
        int fanouts = node_num_fanout(input);
        double cost = map_record_of(input)->cost;
        if (g_allow_internal_fanout & 1)
            area += cost / fanouts;
        else if (fanouts <= 1)
            area += cost;
    }
    return area;
}

// The arrival at the gate's output from the arrivals at the match's inputs.
delay_time_t match_arrival(prim_t* prim, lib_gate_t* gate, map_t* root) {
    if (strcmp(gate->name, "**wire**") == 0)
        return map_record_of(prim->inputs[0]->binding)->arrival;
    static std::vector<delay_time_t*> arrivals; // reused: this runs for every match
    arrivals.resize(prim->ninputs);
    for (int i = 0; i < prim->ninputs; i++)
        arrivals[i] = &map_record_of(prim->inputs[i]->binding)->arrival;
    return delay_map_simulate(prim->ninputs, arrivals.data(), gate->delay_info, root->load);
}

void print_match(prim_t* prim, lib_gate_t* gate, node_t* root, double area, double arrival) {
    fprintf(quorout, "    match of %s at %s (area=%5.2f arrival=%5.2f)\n", gate->name,
            node_name(root), area, arrival);
    if (global_debug <= 2)
        return;
    for (int i = 0; i < prim->ninputs; i++)
        fprintf(quorout, "        Graph node=%10s <---> (in)  prim_node=%10s\n",
                node_name(prim->inputs[i]->binding), prim->inputs[i]->name);
    for (int i = 0; i < prim->noutputs; i++)
        fprintf(quorout, "        Graph node=%10s <---> (out) prim_node=%10s\n",
                node_name(prim->outputs[i]->binding), prim->outputs[i]->name);
}

// The match becomes the root's choice.
void keep_match(map_t* record, prim_t* prim, lib_gate_t* gate, double area,
                delay_time_t arrival) {
    record->cost = area;
    record->gate = gate;
    record->arrival = arrival;
    if (record->ninputs != prim->ninputs) {
        FREE(record->fanin_binding);
        record->ninputs = prim->ninputs;
        record->fanin_binding = prim->ninputs > 0 ? ALLOC(node_t*, prim->ninputs) : nullptr;
    }
    for (int i = 0; i < prim->ninputs; i++)
        record->fanin_binding[i] = prim->inputs[i]->binding;
}

} // namespace

int compare_cost(double area1, double arrival1, double area2, double arrival2, int critical) {
    double mode = global_area_mode;
    if (near(mode, 2.0))
        return critical ? better_for_delay(area1, arrival1, area2, arrival2)
                        : better_for_area(area1, arrival1, area2, arrival2);
    if (near(mode, 0.0))
        return better_for_area(area1, arrival1, area2, arrival2);
    if (near(mode, 1.0))
        return better_for_delay(area1, arrival1, area2, arrival2);

    /* weighted: the mixed cost, then area, then arrival */
    double cost1 = (1 - mode) * area1 + mode * arrival1;
    double cost2 = (1 - mode) * area2 + mode * arrival2;
    if (!near(cost1, cost2))
        return cost1 > cost2;
    return better_for_area(area1, arrival1, area2, arrival2);
}

int find_best_match(prim_t* prim) {
    node_t* root = map_prim_get_root(prim);
    if (!seq_filter(prim, global_debug))
        return 1;
    map_t* record = map_record_of(root);
    for (lsHandle_t* item = prim->gates->first; item; item = item->next) {
        lib_gate_t* gate = (lib_gate_t*)item->data;

        /* the area and arrival of this gate */
        double area;
        delay_time_t arrival;
        if (map_t* complement = free_complement(prim, root)) {
            area = 0.0;
            arrival = complement->complement_arrival;
        } else {
            area = match_area(prim, gate);
            arrival = match_arrival(prim, gate, record);
        }
        double scalar = latest(arrival);
        if (global_debug > 1)
            print_match(prim, gate, root, area, scalar);

        /* kept when better than the choice so far */
        if (!record->gate || compare_cost(record->cost, latest(record->arrival), area, scalar,
                                          record->critical))
            keep_match(record, prim, gate, area, arrival);
    }
    return 1;
}
