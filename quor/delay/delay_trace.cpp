// The timing analysis of a network under a delay model: the load every node
// drives, then arrival times forwards, required times backwards and slacks.
#include <algorithm>

#include "array/array.h"
#include "delay/delay_internal.h"
#include "error/error.h"

namespace {

// Releases a node order also when a delay error ends the analysis.
struct order_guard {
    array_t* order;
    explicit order_guard(array_t* order) : order(order) {}
    ~order_guard() { array_free(order); }
    order_guard(const order_guard&) = delete;
    order_guard& operator=(const order_guard&) = delete;
};

// The largest arrival edge over the primary outputs.
double latest_output_arrival(network_t* network) {
    double latest = -DELAY_INFINITY;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        delay_time_t arrival = delay_node_record(output)->arrival;
        latest = std::max(latest, std::max(arrival.rise, arrival.fall));
    }
    return latest;
}

// A primary output's given required time, else the default, else the
// latest output arrival; any other node's the earliest its fanouts allow.
void set_required(node_t* node, delay_model_t model, double latest) {
    delay_node_t* record = delay_node_record(node);
    if (node->type == NODE_PO) {
        network_t* network = node->network;
        if (delay_pair_given(delay_settings(node)->user_time))
            record->required = delay_settings(node)->user_time;
        else if (network->default_delay &&
                 delay_pair_given(network->default_delay->default_required))
            record->required = network->default_delay->default_required;
        else
            record->required = {latest, latest};
        return;
    }

    delay_time_t required = {DELAY_INFINITY, DELAY_INFINITY};
    delay_fanout_walk walk(node);
    node_t* fanout;
    int pin;
    while (walk.next(&fanout, &pin)) {
        delay_node_t* fanout_record = delay_node_record(fanout);
        if (fanout->type == NODE_PO) {
            required = delay_time_min(required, fanout_record->required);
            continue;
        }
        delay_pin_t* pin_delay = delay_model_pin(fanout, pin, model);
        if (pin_delay->phase == DELAY_PHASE_NOT_GIVEN)
            delay_error("set_required_time: bad pin phase\n");
        delay_time_t delay = delay_at_load(pin_delay, fanout_record->load, true);
        required = delay_time_min(required,
                                  delay_backward(fanout_record->required, delay, pin_delay->phase));
    }
    record->required = required;
}

} // namespace

int delay_trace(network_t* network, delay_model_t model) {
    /* a fresh error buffer and this analysis's error exit */
    error_init();
    delay_analysis_scope scope;
    try {
        delay_network_record(network);

        /* loads, then arrivals, each node after its fanins */
        order_guard forward(network_dfs(network));
        int count = array_length(forward.order);
        for (int i = 0; i < count; i++)
            delay_store_load(array_item(node_t*, forward.order, i), model);
        for (int i = 0; i < count; i++) {
            node_t* node = array_item(node_t*, forward.order, i);
            if (delay_arrival_hook)
                delay_arrival_hook(node, model);
            delay_set_arrival(node, model);
        }

        /* required times, each node after its fanouts: the same order
           backwards */
        double latest = latest_output_arrival(network);
        for (int i = count - 1; i >= 0; i--)
            set_required(array_item(node_t*, forward.order, i), model, latest);

        /* slacks of every node, all of them in the order */
        for (int i = 0; i < count; i++) {
            delay_node_t* record = delay_node_record(array_item(node_t*, forward.order, i));
            record->slack = {record->required.rise - record->arrival.rise,
                             record->required.fall - record->arrival.fall};
        }
        return 1;
    } catch (const delay_error_exit&) {
        return 0;
    }
}
