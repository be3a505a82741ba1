// The delay rules shared by the timing analysis and its queries: the delay
// through a pin at a load, combining times through a pin by its phase, the
// load a node drives and the arrival of a node.
#include <algorithm>

#include "delay/delay_internal.h"

delay_pin_t* delay_model_pin(node_t* node, int pin, delay_model_t model) {
    delay_pin_t* record = get_pin_delay(node, pin, model);
    switch (model) {
    case DELAY_MODEL_UNIT:
    case DELAY_MODEL_LIBRARY:
    case DELAY_MODEL_UNIT_FANOUT:
    case DELAY_MODEL_MAPPED:
    case DELAY_MODEL_TDC:
        return record;
    default:
        delay_error("compute_delay: bad model type");
    }
}

namespace {

// The load of a gate input: the unit models give every input the load of
// their record, whatever its phase.
double gate_input_load(node_t* node, int pin, delay_model_t model) {
    if (model == DELAY_MODEL_UNIT)
        return delay_unit_pin.load;
    if (model == DELAY_MODEL_UNIT_FANOUT)
        return delay_unit_fanout_pin.load;
    return delay_model_pin(node, pin, model)->load;
}

} // namespace

double delay_fanout_load(node_t* node, delay_model_t model) {
    network_t* network = node->network;
    if (!network)
        return 0.0;

    /* the wire */
    double load = compute_wire_load(network, node_num_fanout(node));

    /* each fanout: an output's load, or the pin load of the input it reads */
    delay_fanout_walk walk(node);
    node_t* fanout;
    int pin;
    while (walk.next(&fanout, &pin)) {
        if (fanout->type != NODE_PO) {
            load += gate_input_load(fanout, pin, model);
            continue;
        }
        double output_load = delay_output_load(fanout);
        if (delay_given(output_load))
            load += output_load;
    }
    return load;
}

double delay_output_load(node_t* output) {
    double load = delay_settings(output)->load;
    if (delay_given(load))
        return load;
    network_t* network = output->network;
    return network && network->default_delay ? network->default_delay->default_terminal.load
                                             : DELAY_NOT_SET;
}

void delay_store_load(node_t* node, delay_model_t model) {
    delay_node_record(node)->load = model == DELAY_MODEL_TDC ? 0.0 : delay_fanout_load(node, model);
}

void delay_set_arrival(node_t* node, delay_model_t model) {
    delay_node_t* record = delay_node_record(node);

    /* primary input: its given arrival, else the default, plus its drive */
    if (node->type == NODE_PI) {
        delay_time_t base = {0.0, 0.0};
        network_t* network = node->network;
        if (delay_pair_given(delay_settings(node)->user_time))
            base = delay_settings(node)->user_time;
        else if (network && network->default_delay &&
                 delay_pair_given(network->default_delay->default_arrival))
            base = network->default_delay->default_arrival;
        delay_time_t delay = delay_at_load(delay_model_pin(node, 0, model), record->load, false);
        record->arrival = {base.rise + delay.rise, base.fall + delay.fall};
        return;
    }

    /* primary output: its driver's */
    if (node->type == NODE_PO) {
        record->arrival = delay_node_record(node_get_fanin(node, 0))->arrival;
        return;
    }

    /* internal node: the latest over its inputs */
    delay_time_t arrival = {-DELAY_INFINITY, -DELAY_INFINITY};
    int i;
    node_t* fanin;
    foreach_fanin(node, i, fanin) {
        delay_pin_t* pin = delay_model_pin(node, i, model);
        if (pin->phase == DELAY_PHASE_NOT_GIVEN)
            delay_error("set_arrival_time: bad pin phase\n");
        delay_time_t delay = delay_at_load(pin, record->load, true);
        arrival = delay_time_max(
            arrival, delay_forward(delay_node_record(fanin)->arrival, delay, pin->phase));
    }
    record->arrival = arrival;
}

delay_fanout_walk::delay_fanout_walk(node_t* node) : node(node), item(node->fanout->first) {
    node->fanout_changed = 0;
}

bool delay_fanout_walk::next(node_t** fanout, int* pin) {
    if (node->fanout_changed)
        node_error(5);
    if (!item)
        return false;
    fanout_t* record = (fanout_t*)item->data;
    item = item->next;
    *fanout = record->fanout;
    *pin = record->pin;
    return true;
}
