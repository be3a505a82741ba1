// The library-model minimum-delay trace over flat per-node arrays, for the
// many traces of one network that differ only in their terminal settings:
// each gives one target's arrival over its fanin cone.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "array/array.h"
#include "astg/astg_internal.h"
#include "delay/delay.h"
#include "network/network.h"
#include "node/node.h"

namespace {

// One summand of a node's load: a fanout pin's fixed input load, or the
// load of the primary output `output` (a node number), read per trace.
struct load_term_t {
    double value;
    int output;
};

// Node numbers by node, in an open-addressed table twice the node count.
struct node_numbers_t {
    std::vector<std::pair<node_t*, int>> slots; // empty: null node
    size_t mask;
};

size_t home_slot(const node_numbers_t& numbers, node_t* node) {
    return (size_t)(((uintptr_t)node >> 4) * 0x9E3779B97F4A7C15ull >> 32) & numbers.mask;
}

void numbers_init(node_numbers_t& numbers, int count) {
    size_t size = 16;
    while (size < 2 * (size_t)count)
        size <<= 1;
    numbers.slots.assign(size, {nullptr, -1});
    numbers.mask = size - 1;
}

// False when the node has a number already.
bool numbers_add(node_numbers_t& numbers, node_t* node, int number) {
    size_t i = home_slot(numbers, node);
    for (; numbers.slots[i].first; i = (i + 1) & numbers.mask)
        if (numbers.slots[i].first == node)
            return false;
    numbers.slots[i] = {node, number};
    return true;
}

// The node's number, -1 for none.
int number_of(const node_numbers_t& numbers, node_t* node) {
    for (size_t i = home_slot(numbers, node); numbers.slots[i].first; i = (i + 1) & numbers.mask)
        if (numbers.slots[i].first == node)
            return numbers.slots[i].second;
    return -1;
}

// What the delay through a gate input needs of its pin record.
struct flat_pin_t {
    delay_time_t block;
    delay_time_t drive;
};

} // namespace

struct bwd_flat_trace_t {
    network_t* network;
    /* the nodes by number (their place in the depth-first order) */
    std::vector<node_t*> nodes;
    std::vector<node_type_t> type;
    std::vector<delay_node_t*> records;
    node_numbers_t number;
    std::vector<int> outputs; // in primary output order
    /* loads: fixed, except for the nodes that drive primary outputs */
    std::vector<double> load;
    std::vector<double> wire_load;
    std::vector<int> output_drivers;
    std::vector<int> term_start; // per entry of output_drivers, into terms
    std::vector<load_term_t> terms;
    std::vector<double> output_load; // by node number, outputs only
    /* the fanins of node i at fanin_start[i] .. fanin_start[i + 1] - 1,
       each with its pin record and delay at the node's load (gates only) */
    std::vector<int> fanin_start;
    std::vector<int> fanin;
    std::vector<flat_pin_t> pin;
    std::vector<int> phase;
    std::vector<double> input_load;
    std::vector<delay_time_t> pin_delay;
    /* the fanouts in list order, each with its slot in `fanin` (-1 for an
       output) */
    std::vector<int> fanout_start;
    std::vector<int> fanout;
    std::vector<int> fanout_slot;
    /* each traced output's transitive fanins in order, by node number */
    std::unordered_map<int, std::vector<int>> cones;
    /* results of the last trace */
    std::vector<delay_time_t> arrival;
    std::vector<delay_time_t> required;
    bool traced;
};

namespace {

bool both_given(delay_time_t time) {
    return time.rise != DELAY_NOT_SET && time.fall != DELAY_NOT_SET;
}

// Load times drive plus the block, per edge.
delay_time_t delay_at_load(const flat_pin_t& pin, double load) {
    return {load * pin.drive.rise + pin.block.rise, load * pin.drive.fall + pin.block.fall};
}

/* ------------------------------------------------------------------------ */
/* Building                                                                  */
/* ------------------------------------------------------------------------ */

// Numbers the nodes by the order; false unless it holds every node once.
bool number_nodes(bwd_flat_trace_t& flat, network_t* network, array_t* order) {
    int count = array_length(order);
    if (count != lsLength(network->nodes))
        return false;
    numbers_init(flat.number, count);
    for (int i = 0; i < count; i++) {
        node_t* node = array_item(node_t*, order, i);
        if (!numbers_add(flat.number, node, i))
            return false;
        flat.nodes.push_back(node);
        flat.type.push_back(node->type);
    }
    lsGen_t* gen;
    node_t* node;
    foreach_primary_output(network, gen, node) {
        flat.outputs.push_back(number_of(flat.number, node));
    }
    return true;
}

// Every node's fanins with their pin records; false on a missing fanin or
// a gate pin without phase. A pin record may raise a delay error.
bool resolve_fanins(bwd_flat_trace_t& flat) {
    for (node_t* node : flat.nodes) {
        flat.fanin_start.push_back((int)flat.fanin.size());
        if (node->type == NODE_PI)
            continue;
        for (int j = 0; j < node->nin; j++) {
            int fanin = node->fanin[j] ? number_of(flat.number, node->fanin[j]) : -1;
            if (fanin < 0)
                return false;
            flat_pin_t pin = {};
            int phase = DELAY_PHASE_NOT_GIVEN;
            double input_load = 0.0;
            if (node->type != NODE_PO) {
                delay_pin_t* record = get_pin_delay(node, j, DELAY_MODEL_LIBRARY);
                if (record->phase == DELAY_PHASE_NOT_GIVEN)
                    return false;
                pin = {record->block, record->drive};
                phase = record->phase;
                input_load = record->load;
            }
            flat.fanin.push_back(fanin);
            flat.pin.push_back(pin);
            flat.phase.push_back(phase);
            flat.input_load.push_back(input_load);
        }
    }
    flat.fanin_start.push_back((int)flat.fanin.size());
    flat.pin_delay.resize(flat.fanin.size());
    return true;
}

// The slot of a fanout's pin in `fanin`.
int slot_of(const bwd_flat_trace_t& flat, int fanout, int pin) {
    return flat.fanin_start[fanout] + pin;
}

// Every node's fanouts, its wire load and the fixed part of its load; the
// nodes driving outputs keep their load terms in fanout order. False on a
// fanout outside the network.
bool resolve_fanouts(bwd_flat_trace_t& flat) {
    int count = (int)flat.nodes.size();
    flat.load.assign(count, 0.0);
    flat.wire_load.assign(count, 0.0);
    flat.output_load.assign(count, 0.0);
    for (int i = 0; i < count; i++) {
        node_t* node = flat.nodes[i];
        flat.fanout_start.push_back((int)flat.fanout.size());
        double load = compute_wire_load(flat.network, node_num_fanout(node));
        flat.wire_load[i] = load;
        int first = (int)flat.fanout.size();
        bool drives_output = false;
        for (lsHandle_t* item = node->fanout->first; item; item = item->next) {
            fanout_t* record = (fanout_t*)item->data;
            int fanout = number_of(flat.number, record->fanout);
            if (fanout < 0)
                return false;
            int slot = flat.type[fanout] == NODE_PO ? -1 : slot_of(flat, fanout, record->pin);
            flat.fanout.push_back(fanout);
            flat.fanout_slot.push_back(slot);
            if (slot < 0)
                drives_output = true;
            else
                load += flat.input_load[slot];
        }
        flat.load[i] = load;
        if (!drives_output)
            continue;

        /* a load summed anew per trace, in the same order */
        flat.output_drivers.push_back(i);
        flat.term_start.push_back((int)flat.terms.size());
        for (int f = first; f < (int)flat.fanout.size(); f++) {
            int slot = flat.fanout_slot[f];
            flat.terms.push_back(slot < 0 ? load_term_t{0.0, flat.fanout[f]}
                                          : load_term_t{flat.input_load[slot], -1});
        }
    }
    flat.fanout_start.push_back((int)flat.fanout.size());
    flat.term_start.push_back((int)flat.terms.size());
    return true;
}

// The delays through a gate's inputs at its current load.
void set_pin_delays(bwd_flat_trace_t& flat, int node) {
    if (flat.type[node] != NODE_INTERNAL)
        return;
    for (int k = flat.fanin_start[node]; k < flat.fanin_start[node + 1]; k++)
        flat.pin_delay[k] = delay_at_load(flat.pin[k], flat.load[node]);
}

/* ------------------------------------------------------------------------ */
/* One trace                                                                 */
/* ------------------------------------------------------------------------ */

// The loads of the nodes that drive outputs, summed in fanout order with
// the outputs' current loads, and the delays through their inputs.
void update_output_loads(bwd_flat_trace_t& flat) {
    for (int output : flat.outputs)
        flat.output_load[output] = get_pin_delay(flat.nodes[output], 0, DELAY_MODEL_LIBRARY)->load;
    for (size_t d = 0; d < flat.output_drivers.size(); d++) {
        int node = flat.output_drivers[d];
        double load = flat.wire_load[node];
        for (int t = flat.term_start[d]; t < flat.term_start[d + 1]; t++) {
            const load_term_t& term = flat.terms[t];
            load += term.output >= 0 ? flat.output_load[term.output] : term.value;
        }
        flat.load[node] = load;
        set_pin_delays(flat, node);
    }
}

// A primary input's given arrival, else the network default, else 0.0,
// plus its drive at its load.
delay_time_t input_arrival(const bwd_flat_trace_t& flat, int input) {
    node_t* node = flat.nodes[input];
    delay_time_t base = {0.0, 0.0};
    delay_time_t given;
    delay_time_t defaults = flat.network->default_delay->default_arrival;
    if (delay_get_pi_arrival_time(node, &given))
        base = given;
    else if (both_given(defaults))
        base = defaults;
    delay_time_t drive = get_pin_delay(node, 0, DELAY_MODEL_LIBRARY)->drive;
    double load = flat.load[input];
    return {base.rise + load * drive.rise, base.fall + load * drive.fall};
}

// The earliest arrival over a gate's inputs, each paired by its phase.
delay_time_t gate_arrival(const bwd_flat_trace_t& flat, int node) {
    delay_time_t arrival = {DELAY_INFINITY, DELAY_INFINITY};
    for (int k = flat.fanin_start[node]; k < flat.fanin_start[node + 1]; k++) {
        int phase = flat.phase[k];
        delay_time_t delay = flat.pin_delay[k];
        delay_time_t input = flat.arrival[flat.fanin[k]];
        if (phase == DELAY_PHASE_INVERTING || phase == DELAY_PHASE_NEITHER) {
            arrival.rise = std::min(arrival.rise, input.fall + delay.rise);
            arrival.fall = std::min(arrival.fall, input.rise + delay.fall);
        }
        if (phase == DELAY_PHASE_NONINVERTING || phase == DELAY_PHASE_NEITHER) {
            arrival.rise = std::min(arrival.rise, input.rise + delay.rise);
            arrival.fall = std::min(arrival.fall, input.fall + delay.fall);
        }
    }
    return arrival;
}

// A primary output's given required time, else the default, else `latest`.
delay_time_t output_required(const bwd_flat_trace_t& flat, int output, double latest) {
    delay_time_t given;
    delay_time_t defaults = flat.network->default_delay->default_required;
    if (delay_get_po_required_time(flat.nodes[output], &given))
        return given;
    if (both_given(defaults))
        return defaults;
    return {latest, latest};
}

// The earliest required time its fanouts allow a node, from +infinity.
delay_time_t inner_required(const bwd_flat_trace_t& flat, int node) {
    delay_time_t required = {DELAY_INFINITY, DELAY_INFINITY};
    for (int f = flat.fanout_start[node]; f < flat.fanout_start[node + 1]; f++) {
        delay_time_t later = flat.required[flat.fanout[f]];
        int slot = flat.fanout_slot[f];
        if (slot < 0) {
            required.rise = std::min(required.rise, later.rise);
            required.fall = std::min(required.fall, later.fall);
            continue;
        }
        int phase = flat.phase[slot];
        delay_time_t delay = flat.pin_delay[slot];
        if (phase == DELAY_PHASE_INVERTING || phase == DELAY_PHASE_NEITHER) {
            required.fall = std::min(required.fall, later.rise - delay.rise);
            required.rise = std::min(required.rise, later.fall - delay.fall);
        }
        if (phase == DELAY_PHASE_NONINVERTING || phase == DELAY_PHASE_NEITHER) {
            required.rise = std::min(required.rise, later.rise - delay.rise);
            required.fall = std::min(required.fall, later.fall - delay.fall);
        }
    }
    return required;
}

// The earliest arrival at a node from its fanins' arrivals.
delay_time_t arrival_of(const bwd_flat_trace_t& flat, int node) {
    switch (flat.type[node]) {
    case NODE_PI:
        return input_arrival(flat, node);
    case NODE_PO:
        return flat.arrival[flat.fanin[flat.fanin_start[node]]];
    default:
        return gate_arrival(flat, node);
    }
}

// The output's transitive fanins, itself included, in depth-first order.
const std::vector<int>& cone_of(bwd_flat_trace_t& flat, int output) {
    auto found = flat.cones.find(output);
    if (found != flat.cones.end())
        return found->second;
    std::vector<char> reached(flat.nodes.size(), 0);
    reached[output] = 1;
    for (int i = output; i >= 0; i--) {
        if (!reached[i])
            continue;
        for (int k = flat.fanin_start[i]; k < flat.fanin_start[i + 1]; k++)
            reached[flat.fanin[k]] = 1;
    }
    std::vector<int>& cone = flat.cones[output];
    for (int i = 0; i <= output; i++)
        if (reached[i])
            cone.push_back(i);
    return cone;
}

// A full trace: every node's arrival, then the required times from the
// latest output edge, each node after its fanouts.
void trace_all(bwd_flat_trace_t& flat) {
    update_output_loads(flat);
    int count = (int)flat.nodes.size();
    for (int i = 0; i < count; i++)
        flat.arrival[i] = arrival_of(flat, i);
    double latest = -DELAY_INFINITY;
    for (int output : flat.outputs)
        latest = std::max(latest, std::max(flat.arrival[output].rise, flat.arrival[output].fall));
    for (int i = count - 1; i >= 0; i--)
        flat.required[i] =
            flat.type[i] == NODE_PO ? output_required(flat, i, latest) : inner_required(flat, i);
}

} // namespace

bwd_flat_trace_t* bwd_flat_trace_build(network_t* network, array_t* order) {
    if (!network->default_delay)
        delay_network_alloc(network);
    std::unique_ptr<bwd_flat_trace_t> flat(new bwd_flat_trace_t());
    flat->network = network;
    flat->traced = false;

    /* the nodes with their fanins and fanouts, when every one fits */
    if (!number_nodes(*flat, network, order) || !resolve_fanins(*flat) || !resolve_fanouts(*flat))
        return nullptr;
    for (int i = 0; i < (int)flat->nodes.size(); i++)
        set_pin_delays(*flat, i);

    /* the delay records the results go to */
    for (node_t* node : flat->nodes) {
        if (!node->delay_slot)
            delay_alloc(node);
        flat->records.push_back((delay_node_t*)node->delay_slot);
    }
    flat->arrival.resize(flat->nodes.size());
    flat->required.resize(flat->nodes.size());
    return flat.release();
}

void bwd_flat_trace_free(bwd_flat_trace_t* flat) { delete flat; }

delay_time_t bwd_flat_trace_run(bwd_flat_trace_t* flat, node_t* target) {
    /* the target's arrival needs its fanins' alone, each after its own */
    update_output_loads(*flat);
    int output = number_of(flat->number, target);
    for (int node : cone_of(*flat, output))
        flat->arrival[node] = arrival_of(*flat, node);
    flat->traced = true;
    return flat->arrival[output];
}

void bwd_flat_trace_write_back(bwd_flat_trace_t* flat) {
    if (!flat->traced)
        return;
    trace_all(*flat);
    for (size_t i = 0; i < flat->nodes.size(); i++) {
        delay_node_t* record = flat->records[i];
        record->load = flat->load[i];
        record->arrival = flat->arrival[i];
        record->required = flat->required[i];
        record->slack = {record->required.rise - record->arrival.rise,
                         record->required.fall - record->arrival.fall};
    }
}
