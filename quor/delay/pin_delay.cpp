// The pin delay records of the delay models: terminal records of primary
// inputs and outputs, gate-input records of internal nodes, and the phase
// of an input under the unit models.
#include "delay/delay_internal.h"
#include "map/map.h"
#include "util/util.h"

namespace {

// The records handed out for terminals and for unit-model gate inputs; each
// call of the same kind overwrites its buffer.
delay_pin_t terminal_buffer;
delay_pin_t gate_input_buffer;

// The phase of a fanin in the node's function.
int unit_phase(node_t* node, int pin) {
    switch (node_input_phase(node, node_get_fanin(node, pin))) {
    case PHASE_POS_UNATE:
        return DELAY_PHASE_NONINVERTING;
    case PHASE_NEG_UNATE:
        return DELAY_PHASE_INVERTING;
    default:
        return DELAY_PHASE_NEITHER;
    }
}

// Unit-fanout terminal: a primary input's own drive pair when both halves
// are given, else each given half of the default drive.
delay_pin_t* unit_fanout_terminal(node_t* node) {
    terminal_buffer = delay_unit_fanout_pin;
    delay_pin_t* settings = delay_settings(node);
    if (node->type == NODE_PI && delay_pair_given(settings->drive)) {
        terminal_buffer.drive = settings->drive;
        return &terminal_buffer;
    }
    network_t* network = node->network;
    if (network && network->default_delay) {
        delay_time_t drive = network->default_delay->default_terminal.drive;
        if (delay_given(drive.rise))
            terminal_buffer.drive.rise = drive.rise;
        if (delay_given(drive.fall))
            terminal_buffer.drive.fall = drive.fall;
    }
    return &terminal_buffer;
}

delay_pin_t* terminal_pin(node_t* node, delay_model_t model) {
    switch (model) {
    case DELAY_MODEL_UNIT:
        terminal_buffer = delay_unit_pin;
        return &terminal_buffer;
    case DELAY_MODEL_UNIT_FANOUT:
        return unit_fanout_terminal(node);
    case DELAY_MODEL_LIBRARY:
    case DELAY_MODEL_MAPPED:
    case DELAY_MODEL_TDC:
        terminal_buffer = delay_complete_settings(node);
        return &terminal_buffer;
    default:
        fail(delay_file, __LINE__, "io_delay: bad model");
    }
}

// The pin record of the gate bound to the node.
delay_pin_t* library_pin(node_t* node, int pin) {
    delay_pin_t* record = lib_gate_of(node) ? lib_get_pin_delay(node, pin) : nullptr;
    if (!record)
        delay_error(std::string("cannot use library model: node '") + node_name(node) +
                    "' not mapped\n");
    return record;
}

delay_pin_t* gate_input_pin(node_t* node, int pin, delay_model_t model) {
    switch (model) {
    case DELAY_MODEL_UNIT:
    case DELAY_MODEL_UNIT_FANOUT: {
        gate_input_buffer = delay_unit_model_pin(model, unit_phase(node, pin));
        return &gate_input_buffer;
    }
    case DELAY_MODEL_LIBRARY:
        return library_pin(node, pin);
    case DELAY_MODEL_MAPPED: {
        if (lib_gate_of(node))
            return library_pin(node, pin);
        node_get_fanin(node, pin);
        delay_node_t* record = delay_node_record(node);
        if (record->pin_tag != DELAY_MODEL_MAPPED)
            delay_derive_mapped_pins(node);
        return record->pins[pin];
    }
    case DELAY_MODEL_TDC: {
        node_get_fanin(node, pin);
        delay_node_t* record = delay_node_record(node);
        if (record->pin_tag != DELAY_MODEL_TDC) {
            delay_size_pins(record, node->nin);
            compute_tdc_params(node, 2);
            record->pin_tag = DELAY_MODEL_TDC;
        }
        return record->pins[pin];
    }
    default:
        delay_error("get_pin_delay: bad model type");
    }
}

} // namespace

delay_pin_t delay_unit_model_pin(delay_model_t model, int phase) {
    delay_pin_t record = model == DELAY_MODEL_UNIT ? delay_unit_pin : delay_unit_fanout_pin;
    record.phase = phase;
    return record;
}

delay_pin_t* get_pin_delay(node_t* node, int pin, delay_model_t model) {
    if (node->type == NODE_PI || node->type == NODE_PO)
        return terminal_pin(node, model);
    return gate_input_pin(node, pin, model);
}
