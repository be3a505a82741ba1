// The minimum-delay timing trace: the earliest time a change can reach every
// node, with the per-node decomposition of the mapped model and the search
// for the latest output.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "array/array.h"
#include "astg/astg_internal.h"
#include "delay/delay.h"
#include "error/error.h"
#include "map/map.h"
#include "network/network.h"
#include "node/node.h"

network_t* (*min_delay_mapper)(network_t*, library_t*, double, int, int) = map_network;

namespace {

delay_node_t* record_of(node_t* node) {
    if (!node->delay_slot)
        delay_alloc(node);
    return (delay_node_t*)node->delay_slot;
}

bool both_given(delay_time_t time) {
    return time.rise != DELAY_NOT_SET && time.fall != DELAY_NOT_SET;
}

// The pin record of a node's input under the model, the model checked first.
delay_pin_t* pin_record(node_t* node, int pin, int model) {
    if (model > DELAY_MODEL_MAPPED)
        delay_analysis_error("compute_delay: bad model type");
    return get_pin_delay(node, pin, (delay_model_t)model);
}

// Load times drive plus the block, per edge.
delay_time_t pin_delay(const delay_pin_t* pin, double load) {
    return {load * pin->drive.rise + pin->block.rise, load * pin->drive.fall + pin->block.fall};
}

// A node order, released also when a delay error ends the trace.
using node_order = std::unique_ptr<array_t, void (*)(array_t*)>;

// Calls `visit` with every fanout of the node and its pin, in list order;
// the list is read directly, so a delay error may leave the walk.
template <typename Visit> void for_each_fanout_pin(node_t* node, Visit visit) {
    for (lsHandle_t* item = node->fanout->first; item; item = item->next) {
        fanout_t* record = (fanout_t*)item->data;
        visit(record->fanout, record->pin);
    }
}

// The wire load plus the input load of every fanout pin.
void set_load(node_t* node, int model) {
    double load = compute_wire_load(node->network, node_num_fanout(node));
    for_each_fanout_pin(node, [&](node_t* fanout, int pin) {
        load += pin_record(fanout, pin, model)->load;
    });
    record_of(node)->load = load;
}

// A primary input's given arrival, else the network default, else 0.0, plus
// its drive at its load.
void set_input_arrival(node_t* node, int model) {
    delay_node_t* record = record_of(node);
    delay_network_t* defaults = node->network->default_delay;
    delay_time_t base = {0.0, 0.0};
    delay_time_t given;
    if (delay_get_pi_arrival_time(node, &given))
        base = given;
    else if (both_given(defaults->default_arrival))
        base = defaults->default_arrival;
    delay_pin_t* pin = pin_record(node, 0, model);
    record->arrival = {base.rise + record->load * pin->drive.rise,
                       base.fall + record->load * pin->drive.fall};
}

// The earliest arrival over the inputs of an internal node, each paired by
// its pin's phase.
void set_gate_arrival(node_t* node, int model) {
    delay_node_t* record = record_of(node);
    delay_time_t arrival = {DELAY_INFINITY, DELAY_INFINITY};
    for (int j = 0; j < node->nin; j++) {
        node_t* fanin = node_get_fanin(node, j);
        if (!fanin)
            break;
        delay_pin_t* pin = pin_record(node, j, model);
        delay_time_t delay = pin_delay(pin, record->load);
        delay_time_t input = record_of(fanin)->arrival;
        if (pin->phase == DELAY_PHASE_NOT_GIVEN)
            delay_analysis_error("set_arrival_time: bad pin phase\n");
        if (pin->phase == DELAY_PHASE_INVERTING || pin->phase == DELAY_PHASE_NEITHER) {
            arrival.rise = std::min(arrival.rise, input.fall + delay.rise);
            arrival.fall = std::min(arrival.fall, input.rise + delay.fall);
        }
        if (pin->phase == DELAY_PHASE_NONINVERTING || pin->phase == DELAY_PHASE_NEITHER) {
            arrival.rise = std::min(arrival.rise, input.rise + delay.rise);
            arrival.fall = std::min(arrival.fall, input.fall + delay.fall);
        }
    }
    record->arrival = arrival;
}

// A primary output's given required time, else the default, else `latest`;
// any other node's the earliest its fanouts allow, from +infinity.
void set_required(node_t* node, int model, double latest) {
    delay_node_t* record = record_of(node);
    if (node->type == NODE_PO) {
        delay_network_t* defaults = node->network->default_delay;
        delay_time_t given;
        if (delay_get_po_required_time(node, &given))
            record->required = given;
        else if (both_given(defaults->default_required))
            record->required = defaults->default_required;
        else
            record->required = {latest, latest};
        return;
    }
    delay_time_t required = {DELAY_INFINITY, DELAY_INFINITY};
    for_each_fanout_pin(node, [&](node_t* fanout, int pin) {
        delay_time_t later = record_of(fanout)->required;
        if (fanout->type == NODE_PO) {
            required.rise = std::min(required.rise, later.rise);
            required.fall = std::min(required.fall, later.fall);
            return;
        }
        delay_pin_t* pin_rec = pin_record(fanout, pin, model);
        if (pin_rec->phase == DELAY_PHASE_NOT_GIVEN)
            delay_analysis_error("set_required_time: bad pin phase\n");
        delay_time_t delay = pin_delay(pin_rec, record_of(fanout)->load);
        if (pin_rec->phase == DELAY_PHASE_INVERTING || pin_rec->phase == DELAY_PHASE_NEITHER) {
            required.fall = std::min(required.fall, later.rise - delay.rise);
            required.rise = std::min(required.rise, later.fall - delay.fall);
        }
        if (pin_rec->phase == DELAY_PHASE_NONINVERTING || pin_rec->phase == DELAY_PHASE_NEITHER) {
            required.rise = std::min(required.rise, later.rise - delay.rise);
            required.fall = std::min(required.fall, later.fall - delay.fall);
        }
    });
    record->required = required;
}

// `order` is the network's depth-first order, found here when null.
void min_trace(network_t* network, int model, array_t* order) {
    if (!network->default_delay)
        delay_network_alloc(network);

    /* loads, in node list order (read directly: a delay error may leave
       the walk) */
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        set_load((node_t*)item->data, model);

    /* earliest arrivals, each node after its fanins */
    node_order own(order ? nullptr : network_dfs(network), array_free);
    array_t* forward = order ? order : own.get();
    node_t* node;
    for (int i = 0; i < array_length(forward); i++) {
        node = array_item(node_t*, forward, i);
        if (node->type == NODE_PI)
            set_input_arrival(node, model);
        else if (node->type == NODE_PO)
            record_of(node)->arrival = record_of(node_get_fanin(node, 0))->arrival;
        else
            set_gate_arrival(node, model);
    }

    /* the latest output edge, then required times, each node after its
       fanouts: the same order backwards */
    double latest = -DELAY_INFINITY;
    lsGen_t* gen;
    foreach_primary_output(network, gen, node) {
        delay_time_t arrival = record_of(node)->arrival;
        latest = std::max(latest, std::max(arrival.rise, arrival.fall));
    }
    for (int i = array_length(forward) - 1; i >= 0; i--)
        set_required(array_item(node_t*, forward, i), model, latest);

    /* slacks */
    foreach_node(network, gen, node) {
        delay_node_t* record = record_of(node);
        record->slack = {record->required.rise - record->arrival.rise,
                         record->required.fall - record->arrival.fall};
    }
}

void set_input_times(node_t* input, double time) {
    delay_set_parameter(input, DELAY_ARRIVAL_RISE, time);
    delay_set_parameter(input, DELAY_ARRIVAL_FALL, time);
}

// The fanin of the node named like the mapped network's input, by the name
// in use; -1 for none.
int fanin_named(node_t* node, node_t* input) {
    for (int i = 0; i < node->nin; i++)
        if (strcmp(node_name(node->fanin[i]), node_name(input)) == 0)
            return i;
    return -1;
}

// The node's pin records from its mapped network: per input, its phase,
// the output arrival and drive with that input alone changing at 0.0, and
// its load. 0 with the reason in the error buffer.
int time_inputs(node_t* node, network_t* mapped) {
    lsGen_t* gen;
    node_t* output;
    node_t* input;
    foreach_primary_output(mapped, gen, output) {
        delay_set_parameter(output, DELAY_OUTPUT_LOAD, 0.0);
    }
    foreach_primary_input(mapped, gen, input) {
        set_input_times(input, DELAY_INFINITY);
    }
    for (int k = 0; k < network_num_pi(mapped); k++) {
        input = network_get_pi(mapped, k);
        int index = fanin_named(node, input);
        if (index < 0) {
            error_append("Severe internal error in mapped delay model");
            return 0;
        }
        delay_pin_t* record = record_of(node)->pins[index];
        record->phase = delay_cover_phase(node, node->fanin[index]);
        set_input_times(input, 0.0);
        if (!bwd_min_delay_trace(mapped, DELAY_MODEL_LIBRARY))
            return 0;
        foreach_primary_output(mapped, gen, output) {
            record->block = record_of(output)->arrival;
            record->drive = get_pin_delay(output, 0, DELAY_MODEL_LIBRARY)->drive;
        }
        record->load = record_of(input)->load;
        set_input_times(input, DELAY_INFINITY);
    }
    return 1;
}

} // namespace

int bwd_min_delay_trace(network_t* network, int model) {
    error_init();
    return delay_run_analysis([&] { min_trace(network, model, nullptr); });
}

int bwd_min_delay_trace_in_order(network_t* network, int model, array_t** order) {
    error_init();
    return delay_run_analysis([&] {
        if (!*order)
            *order = network_dfs(network);
        min_trace(network, model, *order);
    });
}

network_t* min_delay_generate_decomposition(node_t* node, double mode) {
    /* one pin record per fanin */
    delay_resize_pins(node, node->nin);
    library_t* library = lib_get_library();
    if (!library) {
        error_append("Mapped Delay model: no current library\n");
        return nullptr;
    }

    /* the node alone, mapped */
    network_t* alone = network_create_from_node(node);
    network_t* mapped = min_delay_mapper(alone, library, mode, 1, 0);
    network_free(alone);
    if (!mapped)
        return nullptr;

    /* the delay through each input */
    if (!time_inputs(node, mapped)) {
        network_free(mapped);
        return nullptr;
    }
    return mapped;
}
