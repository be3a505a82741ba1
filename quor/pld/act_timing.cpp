// Timing values of the nodes in their cost records: getters and setters,
// the arrival times of the primary inputs, and the weighted cost.
#include <cstdio>

#include "delay/delay.h"
#include "pld/act_internal.h"
#include "util/util.h"

act_cost_t* act_cost_of(node_t* node, st_table_t* cost_table) {
    char* record = nullptr;
    st_lookup(cost_table, node_long_name(node), &record);
    return (act_cost_t*)record;
}

namespace {

// The node's record, made (cost 0, no ACT, both times -1.0) when missing;
// `setter` names the caller in the trace.
act_cost_t* record_for_setting(node_t* node, st_table_t* cost_table, const char* setter) {
    act_cost_t* record = act_cost_of(node, cost_table);
    if (ACT_DEBUG)
        printf("%s():node %s %s in the cost_table...\n", setter, node_long_name(node),
               record ? "found" : "not found");
    if (!record) {
        record = act_allocate_cost_node(node, 0, -1.0, -1.0, 0.0, 0, 0.0, -1.0, nullptr);
        st_insert(cost_table, util_strsav(node_long_name(node)), (char*)record);
    }
    return record;
}

// Sets one of the two times, made as above; `what` names it in the trace.
act_cost_t* set_time(node_t* node, st_table_t* cost_table, double t, double act_cost_t::*field,
                     const char* setter, const char* what) {
    act_cost_t* record = record_for_setting(node, cost_table, setter);
    record->*field = t;
    if (ACT_DEBUG)
        printf("setting the %s time of %s to %f..\n", what, node_long_name(node), t);
    return record;
}

} // namespace

double act_get_arrival_time(node_t* node, st_table_t* cost_table) {
    return act_cost_of(node, cost_table)->arrival_time;
}

double act_get_required_time(node_t* node, st_table_t* cost_table) {
    return act_cost_of(node, cost_table)->required_time;
}

double act_get_slack_node(node_t* node, st_table_t* cost_table) {
    return act_cost_of(node, cost_table)->slack;
}

act_cost_t* act_set_arrival_time(node_t* node, st_table_t* cost_table, double t) {
    return set_time(node, cost_table, t, &act_cost_t::arrival_time, "act_set_arrival_time",
                    "arrival");
}

act_cost_t* act_set_required_time(node_t* node, st_table_t* cost_table, double t) {
    return set_time(node, cost_table, t, &act_cost_t::required_time, "act_set_required_time",
                    "required");
}

double act_pi_arrival_time(node_t* node) {
    double arrival = delay_get_parameter(node, DELAY_ARRIVAL_RISE);
    return arrival == DELAY_NOT_SET ? 0.0 : arrival;
}

void act_set_pi_arrival_time_node(node_t* node, st_table_t* cost_table) {
    act_set_arrival_time(node, cost_table, act_pi_arrival_time(node));
}

void act_set_pi_arrival_time_network(network_t* network, st_table_t* cost_table) {
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input) { act_set_pi_arrival_time_node(input, cost_table); }
}

void act_invalidate_cost_and_arrival_time(act_cost_t* record) {
    record->cost_and_arrival_time = -1.0;
}

double act_cost_delay(act_cost_t* record, double mode) {
    if (record->cost_and_arrival_time >= 0)
        return record->cost_and_arrival_time;
    return (1 - mode) * record->cost + mode * record->arrival_time;
}
