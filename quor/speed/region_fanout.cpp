// Fanout regions: a node alone, its fanins as inputs and one output per
// fanout pin; the load limit of a region input; and the dual region, which
// is never built.
#include <algorithm>
#include <vector>

#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// The smaller edge of the slack of the wire into `pin` of `sink` from its
// driver: required time at the wire minus the driver's arrival.
double wire_slack(node_t* sink, int pin, node_t* driver, delay_model_t model) {
    delay_time_t required;
    if (!delay_wire_required_time(sink, pin, model, &required))
        required = {10000.0, 10000.0};
    delay_time_t arrival = delay_arrival_time(driver);
    return std::min(required.rise - arrival.rise, required.fall - arrival.fall);
}

void set_pair(node_t* node, delay_param_t rise, delay_param_t fall, delay_time_t value) {
    delay_set_parameter(node, rise, value.rise);
    delay_set_parameter(node, fall, value.fall);
}

double unset_as_zero(double value) { return value == DELAY_NOT_SET ? 0.0 : value; }

} // namespace

double nsp_get_load_limit(node_t* node, int pin, speed_options_t* options) {
    node_t* driver = node_get_fanin(node, pin);
    double load = get_pin_delay(node, pin, options->model)->load;
    if (node_num_fanout(driver) == 1)
        return load * 10000;

    /* the extra load that keeps the other fanouts from becoming more
       critical than this pin */
    double drive = -10000.0;
    for (int i = 0; i < std::max(node_num_fanin(driver), driver->type == NODE_PI ? 1 : 0); i++) {
        delay_time_t d = get_pin_delay(driver, i, options->model)->drive;
        drive = std::max(drive, std::max(d.rise, d.fall));
    }
    double slack = wire_slack(node, pin, driver, options->model);
    double others = 10000.0;
    lsGen_t* gen;
    node_t* fanout;
    int fanout_pin;
    foreach_fanout_pin(driver, gen, fanout, fanout_pin) {
        if (fanout == node && fanout_pin == pin)
            continue;
        others = std::min(others, wire_slack(fanout, fanout_pin, driver, options->model));
    }
    if (others - slack <= 0)
        return load + 1e-6;
    return load + (others - slack) / drive;
}

network_t* buf_get_fanout_network(node_t* node, speed_options_t* options) {
    delay_model_t model = options->model;
    network_t* region = network_alloc();
    delay_network_dup(region, node_network(node));
    node_t* copy = node_dup(node);

    /* an input per fanin position */
    for (int i = 0; i < node_num_fanin(node); i++) {
        node_t* driver = node_get_fanin(node, i);
        node_t* input = node_alloc();
        input->name =
            util_strsav(sp_terminal_name(node_long_name(driver), SP_INPUT_MARK, i).c_str());
        network_add_primary_input(region, input);
        set_pair(input, DELAY_DRIVE_RISE, DELAY_DRIVE_FALL, get_pin_delay(driver, 0, model)->drive);
        delay_set_parameter(input, DELAY_MAX_INPUT_LOAD, nsp_get_load_limit(node, i, options));
        set_pair(input, DELAY_ARRIVAL_RISE, DELAY_ARRIVAL_FALL, {1000.0, 1000.0});
        copy->fanin[i] = input;
    }

    /* the node itself */
    if (node->type == NODE_PI) {
        network_add_primary_input(region, copy);
        delay_time_t drive;
        if (!delay_get_pi_drive(node, &drive)) {
            network_t* source = node_network(node);
            drive = {unset_as_zero(delay_get_default_parameter(source, DELAY_DEFAULT_DRIVE_RISE)),
                     unset_as_zero(delay_get_default_parameter(source, DELAY_DEFAULT_DRIVE_FALL))};
            set_pair(copy, DELAY_DRIVE_RISE, DELAY_DRIVE_FALL, drive);
        }
    } else {
        network_add_node(region, copy);
        if (lib_gate_of(node))
            buf_add_implementation(copy, lib_gate_of(node));
    }

    /* an output per fanout pin, "sink%pin" */
    std::vector<std::pair<node_t*, int>> pins;
    lsGen_t* gen;
    node_t* sink;
    int pin;
    foreach_fanout_pin(node, gen, sink, pin) pins.push_back({sink, pin});
    for (const auto& [sink_node, sink_pin] : pins) {
        node_t* output = network_add_fake_primary_output(region, copy);
        network_change_node_name(
            region, output,
            util_strsav(sp_terminal_name(node_long_name(sink_node), SP_OUTPUT_MARK, sink_pin).c_str()));
        delay_time_t required;
        if (delay_wire_required_time(sink_node, sink_pin, model, &required))
            set_pair(output, DELAY_REQUIRED_RISE, DELAY_REQUIRED_FALL, required);
        delay_set_parameter(output, DELAY_OUTPUT_LOAD, get_pin_delay(sink_node, sink_pin, model)->load);
    }
    return region;
}

network_t* nsp_get_dual_network(node_t*, speed_options_t*) {
    fprintf(quorout, "Cannot yet get the dual network\n");
    return nullptr;
}
