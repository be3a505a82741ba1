// Queries between timing analyses: stored times, the latest output, the
// delay through one input, loads, a node's arrival recomputed, required and
// slack times of one wire, the share of one fanout in a delay, and the
// arrival at a gate output simulated from its inputs' arrivals.
#include <algorithm>

#include "delay/delay_internal.h"
#include "util/util.h"

namespace {

// The delay through input `pin` of a node at its stored load (no block for
// a primary input), with the pin record it used.
delay_time_t node_pin_delay(node_t* node, int pin, delay_model_t model, delay_pin_t** record) {
    *record = delay_model_pin(node, pin, model);
    return delay_at_load(*record, delay_node_record(node)->load, node->type != NODE_PI);
}

} // namespace

delay_time_t delay_arrival_time(node_t* node) { return delay_node_record(node)->arrival; }

delay_time_t delay_required_time(node_t* node) { return delay_node_record(node)->required; }

delay_time_t delay_slack_time(node_t* node) { return delay_node_record(node)->slack; }

double delay_load(node_t* node) { return delay_node_record(node)->load; }

node_t* delay_latest_output(network_t* network, double* latest) {
    double best = -DELAY_INFINITY;
    node_t* result = nullptr;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        delay_time_t arrival = delay_node_record(output)->arrival;
        if (arrival.rise > best) {
            best = arrival.rise;
            result = output;
        }
        if (arrival.fall > best) {
            best = arrival.fall;
            result = output;
        }
    }
    *latest = best;
    return result;
}

delay_time_t delay_node_pin(node_t* node, int pin, delay_model_t model) {
    if (node->type == NODE_PO)
        return {0.0, 0.0};
    delay_store_load(node, model);
    delay_pin_t* record;
    return node_pin_delay(node, pin, model, &record);
}

double delay_compute_fo_load(node_t* node, delay_model_t model) {
    return delay_fanout_load(node, model);
}

void delay_compute_atime(node_t* node, delay_model_t model, double load) {
    delay_node_t* record = delay_node_record(node);
    record->load = load;
    record->pin_tag = DELAY_MODEL_UNKNOWN;
    delay_set_arrival(node, model);
}

int delay_wire_required_time(node_t* node, int pin, delay_model_t model, delay_time_t* required) {
    /* the input's range; an output's own required time */
    delay_node_t* record = delay_node_record(node);
    if (node->type != NODE_PI) {
        if (pin < 0 || pin >= node->nin)
            return 0;
        if (node->type == NODE_PO) {
            *required = record->required;
            return 1;
        }
    }

    /* the delay of the pin at the node's load */
    delay_pin_t* pin_delay;
    delay_time_t delay = node_pin_delay(node, pin, model, &pin_delay);
    if (node->type == NODE_PI) {
        *required = {std::min(DELAY_INFINITY, record->required.rise - delay.rise),
                     std::min(DELAY_INFINITY, record->required.fall - delay.fall)};
        return 1;
    }

    /* backwards through the pin from the node's required time */
    if (pin_delay->phase == DELAY_PHASE_NOT_GIVEN)
        return 0;
    delay_time_t wire = delay_backward(record->required, delay, pin_delay->phase);
    *required = {std::min(DELAY_INFINITY, wire.rise), std::min(DELAY_INFINITY, wire.fall)};
    return 1;
}

int delay_wire_slack_time(node_t* node, int pin, delay_model_t model, delay_time_t* slack) {
    delay_time_t required;
    if (!delay_wire_required_time(node, pin, model, &required))
        return 0;
    node_t* source = node->type == NODE_PI ? node : node_get_fanin(node, pin);
    delay_time_t arrival = delay_node_record(source)->arrival;
    *slack = {required.rise - arrival.rise, required.fall - arrival.fall};
    return 1;
}

delay_time_t delay_fanout_contribution(node_t* node, int pin, node_t* fanout, delay_model_t model) {
    int fanout_pin = node_get_fanin_index(fanout, node);
    if (fanout_pin < 0)
        return {0.0, 0.0};

    /* the load the node would drive without this fanout */
    int fanouts = node_num_fanout(node);
    double wire =
        compute_wire_load(node->network, fanouts) - compute_wire_load(node->network, fanouts - 1);
    double load =
        delay_node_record(node)->load - delay_model_pin(fanout, fanout_pin, model)->load - wire;

    /* the delay at the full load less the delay at that load */
    delay_pin_t* record;
    delay_time_t full = node_pin_delay(node, pin, model, &record);
    delay_time_t zero = {0.0, 0.0};
    delay_time_t* arrivals[] = {&zero};
    delay_pin_t* pins[] = {record};
    delay_time_t reduced = delay_map_simulate(1, arrivals, pins, load);

    /* a primary input's delay has no block at either load */
    if (node->type == NODE_PI) {
        reduced.rise -= record->block.rise;
        reduced.fall -= record->block.fall;
    }
    return {full.rise - reduced.rise, full.fall - reduced.fall};
}
