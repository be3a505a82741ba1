// Area recovery after buffering: every gate is downsized to the smallest
// version of its class that keeps the network's worst slack, and the gate
// listing of the nodes that drive more than their pins allow.
#include <algorithm>
#include <vector>

#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"

namespace {

double min_of(delay_time_t t) { return std::min(t.rise, t.fall); }

// A network default, or 0 when it is not given.
double default_or_zero(network_t* network, delay_param_t code) {
    double value = delay_get_default_parameter(network, code);
    return value == DELAY_NOT_SET ? 0.0 : value;
}

// The arrival at a fanin's output when it drives `load`.
delay_time_t fanin_arrival_with_load(node_t* fanin, double load) {
    // A primary input has no gate to simulate, so its drive is scaled linearly by the load: an
    // arrival of 1 with a drive of 0.2 and a load of 3 gives 1.6.
    if (fanin->type == NODE_PI) {
        network_t* network = fanin->network;
        delay_time_t arrival, drive;
        if (!delay_get_pi_arrival_time(fanin, &arrival))
            arrival = {default_or_zero(network, DELAY_DEFAULT_ARRIVAL_RISE),
                       default_or_zero(network, DELAY_DEFAULT_ARRIVAL_FALL)};
        if (!delay_get_pi_drive(fanin, &drive))
            drive = {default_or_zero(network, DELAY_DEFAULT_DRIVE_RISE),
                     default_or_zero(network, DELAY_DEFAULT_DRIVE_FALL)};
        return {arrival.rise + drive.rise * load, arrival.fall + drive.fall * load};
    }
    // Without a library gate there are no pin records to work with, so the traced arrival is used
    // and the changed load has no effect.
    if (!lib_gate_of(fanin))
        return delay_arrival_time(fanin);
    int count = node_num_fanin(fanin);
    std::vector<delay_time_t> arrivals(count);
    // These point into arrivals, which has its full size from the start and so does not move.
    std::vector<delay_time_t*> arrival_ptrs(count);
    std::vector<delay_pin_t*> pins(count);
    for (int j = 0; j < count; j++) {
        arrivals[j] = delay_arrival_time(node_get_fanin(fanin, j));
        arrival_ptrs[j] = &arrivals[j];
        pins[j] = lib_get_pin_delay(fanin, j);
    }
    return delay_map_simulate(count, arrival_ptrs.data(), pins.data(), load);
}

// A gate of a node's class with the timing it gives.
struct gate_score {
    // The defaults describe a losing entry: no version, a very poor slack and a large area. A
    // candidate that violates keeps them and so does not displace a real one.
    int version = -1;
    delay_time_t slack = {-10000.0, -10000.0};
    double area = 10000.0;
};

// The better of the best so far and a candidate, against worst slack w.
bool takes_place(const gate_score& best, const gate_score& candidate, double w) {
    // While the best misses w, only more slack counts, whatever the area. Once the best meets w, a
    // candidate must meet it too and be smaller. With w = -2, a best of slack -5 and area 3 gives
    // way to slack -1 and area 4, which then gives way to slack -1.5 and area 2.
    if (min_of(best.slack) <= w - BUF_EPSILON)
        return min_of(candidate.slack) >= min_of(best.slack) + BUF_EPSILON;
    return min_of(candidate.slack) > w - BUF_EPSILON && candidate.area < best.area;
}

// The version of the node's gate to keep; -1 when none qualifies.
int choose_version(node_t* node, lib_gate_t* gate, double w) {
    gate_score best;
    delay_time_t required = delay_required_time(node);
    // Versions are numbered from 0 and the first null ends the class. The node's present gate is
    // scored along with the others, so keeping it is a possible outcome.
    for (int k = 0;; k++) {
        lib_gate_t* version = buf_get_gate_version(gate, k);
        if (!version)
            break;
        int violation = 0;
        delay_time_t arrival = buf_get_new_arrival_time(node, version, w, &violation);
        gate_score candidate;
        candidate.version = k;
        if (!violation) {
            // The required time at the output does not depend on the version, so only the arrival
            // is estimated anew for each one.
            candidate.slack = {required.rise - arrival.rise, required.fall - arrival.fall};
            candidate.area = lib_gate_area(version);
        }
        if (takes_place(best, candidate, w))
            best = candidate;
    }
    return best.version;
}

} // namespace

// Estimates the node's arrival as if it were bound to the given gate, without changing the
// network. *violation is set when the swap would push a fanin's slack below the threshold.
delay_time_t buf_get_new_arrival_time(node_t* node, lib_gate_t* gate, double threshold,
                                      int* violation) {
    *violation = 0;
    lib_gate_t* current = lib_gate_of(node);
    // The traced arrival already describes the present gate, so there is nothing to estimate and
    // no violation is raised.
    if (gate == current)
        return delay_arrival_time(node);

    int count = node_num_fanin(node);
    std::vector<delay_time_t> arrivals(count);
    std::vector<delay_time_t*> arrival_ptrs(count);
    std::vector<delay_pin_t*> pins(count);
    delay_time_t node_required = delay_required_time(node);
    double node_load = delay_load(node);
    for (int i = 0; i < count; i++) {
        node_t* fanin = node_get_fanin(node, i);
        delay_pin_t* pin = gate->delay_info[i];
        // Each fanin sees the old pin's load exchanged for the new one: a load of 5 with an old
        // pin of 3 and a new pin of 2 becomes 4.
        double load = delay_load(fanin) + pin->load - current->delay_info[i]->load;
        arrivals[i] = fanin_arrival_with_load(fanin, load);
        arrival_ptrs[i] = &arrivals[i];
        pins[i] = pin;

        delay_time_t through = node_required;
        sp_subtract_delay(pin->phase, pin->block, pin->drive, node_load, &through);
        // The fanin's traced required time stays as a bound, because its other fanouts still have
        // their demands.
        delay_time_t required = buf_earlier(delay_required_time(fanin), through);
        delay_time_t slack = {required.rise - arrivals[i].rise, required.fall - arrivals[i].fall};
        // The loop goes on after a violation, since the simulation below needs the arrival at
        // every pin.
        if (min_of(slack) < threshold)
            *violation = 1;
    }
    return delay_map_simulate(count, arrival_ptrs.data(), pins.data(), node_load);
}

// Works greedily, one node at a time, and returns 1 if any gate was exchanged. A network that is
// not mapped is left alone.
int speed_buffer_recover_area(network_t* network, buf_options_t* options) {
    if (!lib_network_is_mapped(network))
        return 0;
    double w;
    sp_minimum_slack(network, &w);
    int changed = 0;
    for (node_t* node : sp_nodes_from_input(network)) {
        lib_gate_t* gate = lib_gate_of(node);
        if (node->type != NODE_INTERNAL || !gate)
            continue;
        int version = choose_version(node, gate, w);
        lib_gate_t* chosen = version < 0 ? nullptr : buf_get_gate_version(gate, version);
        if (!chosen || chosen == gate)
            continue;
        sp_replace_lib_gate(node, gate, chosen);
        // The next choice reads arrivals, required times and loads from the trace, so both the
        // trace and w are renewed after each exchange and before the next node is scored.
        delay_trace(network, options->model);
        sp_minimum_slack(network, &w);
        changed = 1;
    }
    return changed;
}

// Compares the load at the node's output with the limit in each input pin's record. A load equal
// to the limit is allowed, and a node without a gate has no violation.
int sp_max_load_violation(node_t* node) {
    lib_gate_t* gate = lib_gate_of(node);
    if (!gate)
        return 0;
    double load = delay_load(node);
    /* a gate without pin records (the mapper's wire) has no limit */
    for (int i = 0; i < node_num_fanin(node); i++)
        if (gate->delay_info[i] && load > delay_get_load_limit(gate->delay_info[i]))
            return 1;
    return 0;
}

int sp_satisfy_max_load(network_t* network, buf_options_t* options) {
    (void)options;
    // Gathered before printing so that the heading appears once, and only if there is something to
    // list. The gates stay as they are.
    std::vector<node_t*> violating;
    for (node_t* node : sp_nodes_from_input(network))
        if (node->type == NODE_INTERNAL && sp_max_load_violation(node))
            violating.push_back(node);
    if (!violating.empty()) {
        fprintf(quorout, "Ensuring that max_load constraints are met\n");
        for (node_t* node : violating)
            fprintf(quorout, "Node %s\n", node_name(node));
    }
    return 0;
}
