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

delay_time_t delay_at_load(const delay_pin_t* pin, double load, bool add_block) {
    delay_time_t delay = {load * pin->drive.rise, load * pin->drive.fall};
    if (add_block) {
        delay.rise += pin->block.rise;
        delay.fall += pin->block.fall;
    }
    return delay;
}

delay_time_t delay_forward(delay_time_t input, delay_time_t delay, int phase) {
    switch (phase) {
    case DELAY_PHASE_NONINVERTING:
        return {input.rise + delay.rise, input.fall + delay.fall};
    case DELAY_PHASE_INVERTING:
        return {input.fall + delay.rise, input.rise + delay.fall};
    case DELAY_PHASE_NEITHER: {
        double latest = std::max(input.rise, input.fall);
        return {latest + delay.rise, latest + delay.fall};
    }
    default:
        return {-DELAY_INFINITY, -DELAY_INFINITY};
    }
}

delay_time_t delay_backward(delay_time_t required, delay_time_t delay, int phase) {
    switch (phase) {
    case DELAY_PHASE_NONINVERTING:
        return {required.rise - delay.rise, required.fall - delay.fall};
    case DELAY_PHASE_INVERTING:
        return {required.fall - delay.fall, required.rise - delay.rise};
    case DELAY_PHASE_NEITHER: {
        double earliest = std::min(required.rise - delay.rise, required.fall - delay.fall);
        return {earliest, earliest};
    }
    default:
        return {DELAY_INFINITY, DELAY_INFINITY};
    }
}

delay_time_t delay_time_max(delay_time_t a, delay_time_t b) {
    return {std::max(a.rise, b.rise), std::max(a.fall, b.fall)};
}

delay_time_t delay_time_min(delay_time_t a, delay_time_t b) {
    return {std::min(a.rise, b.rise), std::min(a.fall, b.fall)};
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
        double output_load = delay_settings(fanout)->load;
        if (!delay_given(output_load))
            output_load = network->default_delay ? network->default_delay->default_terminal.load
                                                 : DELAY_NOT_SET;
        if (delay_given(output_load))
            load += output_load;
    }
    return load;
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
