// Node and network delay parameters by code, and delay models by name.
#include <cstring>

#include "array/array.h"
#include "delay/delay_internal.h"
#include "util/util.h"

namespace {

// The settings field of a node parameter; null for a code that is none.
double* node_field(delay_pin_t* settings, delay_param_t code) {
    switch (code) {
    case DELAY_BLOCK_RISE:
        return &settings->block.rise;
    case DELAY_BLOCK_FALL:
        return &settings->block.fall;
    case DELAY_DRIVE_RISE:
        return &settings->drive.rise;
    case DELAY_DRIVE_FALL:
        return &settings->drive.fall;
    // Both load codes share one field, so on any node setting the output load also replaces the
    // input load, and the reverse.
    case DELAY_OUTPUT_LOAD:
    case DELAY_INPUT_LOAD:
        return &settings->load;
    case DELAY_MAX_INPUT_LOAD:
        return &settings->max_load;
    // Arrival and required times share `user_time`. The node's type decides its meaning:
    // delay_get_pi_arrival_time reads it as an arrival, delay_get_po_required_time as a required
    // time.
    case DELAY_ARRIVAL_RISE:
    case DELAY_REQUIRED_RISE:
        return &settings->user_time.rise;
    case DELAY_ARRIVAL_FALL:
    case DELAY_REQUIRED_FALL:
        return &settings->user_time.fall;
    // DELAY_PHASE also ends here with null, since the phase is no double; both callers deal with
    // that code before they ask for a field.
    default:
        return nullptr;
    }
}

// The field of a network parameter other than 12; null for any other code.
double* network_field(delay_network_t* record, delay_param_t code) {
    switch (code) {
    case DELAY_WIRE_LOAD_SLOPE:
        return &record->wire_load_slope;
    // Default drive, load and load limit live in `default_terminal`, where delay_complete_settings
    // looks for what a node leaves open. The default arrival and required times are kept outside
    // it, so that completion does not fill in a node's `user_time`.
    case DELAY_DEFAULT_DRIVE_RISE:
        return &record->default_terminal.drive.rise;
    case DELAY_DEFAULT_DRIVE_FALL:
        return &record->default_terminal.drive.fall;
    case DELAY_DEFAULT_OUTPUT_LOAD:
        return &record->default_terminal.load;
    case DELAY_DEFAULT_ARRIVAL_RISE:
        return &record->default_arrival.rise;
    case DELAY_DEFAULT_ARRIVAL_FALL:
        return &record->default_arrival.fall;
    case DELAY_DEFAULT_REQUIRED_RISE:
        return &record->default_required.rise;
    case DELAY_DEFAULT_REQUIRED_FALL:
        return &record->default_required.fall;
    case DELAY_DEFAULT_MAX_INPUT_LOAD:
        return &record->default_terminal.max_load;
    default:
        return nullptr;
    }
}

} // namespace

// Stores the value as it comes, with no range check, so DELAY_NOT_SET makes a parameter not given
// again. Rise and fall are separate codes, yet the terminal queries want both: on a fresh primary
// input, setting DELAY_ARRIVAL_RISE to 3.0 alone still makes delay_get_pi_arrival_time return 0
// until the fall is set too.
void delay_set_parameter(node_t* node, delay_param_t code, double value) {
    delay_pin_t* settings = delay_settings(node);
    if (code == DELAY_PHASE) {
        // The phase arrives as a double code and is kept as an enum value; a number other than the
        // three codes stops the program instead of being rounded to one.
        if (value == DELAY_PHASE_VALUE_INVERTING)
            settings->phase = DELAY_PHASE_INVERTING;
        else if (value == DELAY_PHASE_VALUE_NONINVERTING)
            settings->phase = DELAY_PHASE_NONINVERTING;
        else if (value == DELAY_PHASE_VALUE_NEITHER)
            settings->phase = DELAY_PHASE_NEITHER;
        else
            fail(delay_file, __LINE__, "bad phase in delay_set_parameter");
        return;
    }
    double* field = node_field(settings, code);
    if (!field)
        fail(delay_file, __LINE__, "bad enum value in delay_set_parameter");
    *field = value;
}

// Returns the node's own setting without looking at the network's defaults, so a parameter that
// was not given comes back as DELAY_NOT_SET. Asking also creates the settings when the node has
// none.
double delay_get_parameter(node_t* node, delay_param_t code) {
    delay_pin_t* settings = delay_settings(node);
    if (code == DELAY_PHASE) {
        switch (settings->phase) {
        case DELAY_PHASE_INVERTING:
            return DELAY_PHASE_VALUE_INVERTING;
        case DELAY_PHASE_NONINVERTING:
            return DELAY_PHASE_VALUE_NONINVERTING;
        case DELAY_PHASE_NEITHER:
            return DELAY_PHASE_VALUE_NEITHER;
        // Settings fresh from delay_pin_clear have DELAY_PHASE_NOT_GIVEN and end here: unlike the
        // other parameters, a phase has to be set before it can be read.
        default:
            fail(delay_file, __LINE__, "bad phase value in delay_get_parameter");
        }
    }
    double* field = node_field(settings, code);
    if (!field)
        fail(delay_file, __LINE__, "bad enum in delay_get_parameter");
    return *field;
}

void delay_set_default_parameter(network_t* network, delay_param_t code, double value) {
    delay_network_t* record = delay_network_record(network);

    /* the wire-load table: append, or empty it with a negative value */
    if (code == DELAY_ADD_WIRE_LOAD) {
        // Zero is a valid entry and is appended; only values below it empty the table. The calls
        // 1.0, 1.5, -1.0, 2.0 leave a table holding just 2.0.
        if (value < 0.0) {
            if (record->wire_loads)
                array_free(record->wire_loads);
            record->wire_loads = nullptr;
            record->wire_load_count = 0;
            return;
        }
        if (!record->wire_loads)
            record->wire_loads = array_make(double, 10);
        // The order of the calls is the order of the entries, and `wire_load_count` must grow with
        // every store to stay in step with the array.
        array_store_last(double, record->wire_loads, value);
        record->wire_load_count++;
        return;
    }

    double* field = network_field(record, code);
    if (!field)
        fail(delay_file, __LINE__, "bad param in delay_set_default_parameter");
    *field = value;
}

// The wire-load table has no single field, so asking for DELAY_ADD_WIRE_LOAD fails like an unknown
// code. A network without a record gets one here, with its values not given.
double delay_get_default_parameter(network_t* network, delay_param_t code) {
    double* field = network_field(delay_network_record(network), code);
    if (!field)
        fail(delay_file, __LINE__, "bad param in delay_get_global_parameter");
    return *field;
}

delay_model_t delay_get_model_from_name(const char* name) {
    static const struct {
        const char* name;
        delay_model_t model;
    } models[] = {{"unit", DELAY_MODEL_UNIT},
                  {"unit-fanout", DELAY_MODEL_UNIT_FANOUT},
                  {"library", DELAY_MODEL_LIBRARY},
                  {"mapped", DELAY_MODEL_MAPPED},
                  {"tdc", DELAY_MODEL_TDC}};
    // Names must match exactly, including case and the hyphen in unit-fanout; a null name matches
    // no entry and gives DELAY_MODEL_UNKNOWN.
    for (const auto& entry : models)
        if (name && strcmp(name, entry.name) == 0)
            return entry.model;
    return DELAY_MODEL_UNKNOWN;
}
