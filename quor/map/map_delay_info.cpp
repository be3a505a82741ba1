// The delay settings of a mapping run: the terminal defaults taken from the
// network or the default inverter (announced), the fanout delay model, the
// table of estimated loads by fanout count, and required times at the
// inputs of a gate.
#include <cmath>

#include "map/map_delay_internal.h"
#include "network/network.h"
#include "quor.h"

namespace {

constexpr int FANOUT_LOAD_ENTRIES = 20;

// Network defaults and terminal parameters that the ignore_pipo option
// clears.
constexpr delay_param_t cleared_defaults[] = {
    DELAY_DEFAULT_DRIVE_RISE,   DELAY_DEFAULT_DRIVE_FALL,    DELAY_DEFAULT_ARRIVAL_RISE,
    DELAY_DEFAULT_ARRIVAL_FALL, DELAY_DEFAULT_REQUIRED_RISE, DELAY_DEFAULT_REQUIRED_FALL,
    DELAY_DEFAULT_OUTPUT_LOAD,  DELAY_ADD_WIRE_LOAD,         DELAY_WIRE_LOAD_SLOPE,
};
constexpr delay_param_t cleared_input_parameters[] = {
    DELAY_DRIVE_RISE,   DELAY_DRIVE_FALL,     DELAY_ARRIVAL_RISE,
    DELAY_ARRIVAL_FALL, DELAY_MAX_INPUT_LOAD,
};
constexpr delay_param_t cleared_output_parameters[] = {
    DELAY_REQUIRED_RISE,
    DELAY_REQUIRED_FALL,
    DELAY_OUTPUT_LOAD,
};

// Step 1: the settings start from the default inverter's first pin.
void start_settings(network_t* network, map_options_t* options) {
    map_current_network = network;
    pipo::global = *options;
    pipo_settings = DEFAULT_PIPO_SETTINGS;
    pipo_settings.default_inverter = lib_get_default_inverter();
    if (!pipo_settings.default_inverter || lib_gate_num_in(pipo_settings.default_inverter) < 1)
        return;
    delay_pin_t* pin = pipo_settings.default_inverter->delay_info[0];
    pipo_settings.pi_drive = delay_get_drive(pin);
    pipo_settings.po_load = delay_get_load(pin);
    pipo_settings.pi_load_limit = delay_get_load_limit(pin);
}

// Step 2: the network's own settings are ignored.
void clear_network_settings(network_t* network) {
    for (delay_param_t code : cleared_defaults)
        delay_set_default_parameter(network, code, DELAY_NOT_SET);
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) {
        for (delay_param_t code : cleared_input_parameters)
            delay_set_parameter(node, code, DELAY_NOT_SET);
    }
    foreach_primary_output(network, gen, node) {
        for (delay_param_t code : cleared_output_parameters)
            delay_set_parameter(node, code, DELAY_NOT_SET);
    }
}

void announce(const char* name) {
    fprintf(quorerr, "WARNING: uses as primary %s the value ", name);
}

// Step 3 for a rise/fall pair: the network's pair replaces the setting, or
// the setting becomes the network's pair. 1 when the network gave none.
int settle_pair(network_t* network, delay_param_t rise_code, delay_param_t fall_code,
                delay_time_t* setting, const char* name) {
    delay_time_t given = {delay_get_default_parameter(network, rise_code),
                          delay_get_default_parameter(network, fall_code)};
    if (given.rise != DELAY_NOT_SET && given.fall != DELAY_NOT_SET) {
        *setting = given;
        return 0;
    }
    delay_set_default_parameter(network, rise_code, setting->rise);
    delay_set_default_parameter(network, fall_code, setting->fall);
    if (!pipo::global.no_warning) {
        announce(name);
        fprintf(quorerr, "(%2.2f,%2.2f)\n", setting->rise, setting->fall);
    }
    return 1;
}

// Step 3 for a single value; `format` prints the announced value.
void settle_value(network_t* network, delay_param_t code, double* setting, const char* name,
                  const char* format) {
    double given = delay_get_default_parameter(network, code);
    if (given != DELAY_NOT_SET) {
        *setting = given;
        return;
    }
    delay_set_default_parameter(network, code, *setting);
    if (!pipo::global.no_warning) {
        announce(name);
        fprintf(quorerr, format, *setting);
    }
}

void settle_defaults(network_t* network) {
    settle_pair(network, DELAY_DEFAULT_DRIVE_RISE, DELAY_DEFAULT_DRIVE_FALL,
                &pipo_settings.pi_drive, "input drive");
    settle_pair(network, DELAY_DEFAULT_ARRIVAL_RISE, DELAY_DEFAULT_ARRIVAL_FALL,
                &pipo_settings.pi_arrival, "input arrival");
    settle_value(network, DELAY_DEFAULT_MAX_INPUT_LOAD, &pipo_settings.pi_load_limit,
                 "input max load limit", "(%2.2f)\n");
    pipo_settings.po_required_missing =
        settle_pair(network, DELAY_DEFAULT_REQUIRED_RISE, DELAY_DEFAULT_REQUIRED_FALL,
                    &pipo_settings.po_required, "output required");
    settle_value(network, DELAY_DEFAULT_OUTPUT_LOAD, &pipo_settings.po_load, "output load",
                 "%2.2f\n");
}

// The estimated load of `count` fanouts by the run's rule, from the default
// inverter's entry `buffer` of the fanout delay model. Rule 3 has no rule of
// its own and uses rule 2.
double estimated_fanout_load(int count, int buffer) {
    if (buffer < 0 || count <= 0)
        return 0.0;
    double load = fanout_delay_get_buffer_load(buffer);
    switch (pipo::global.load_estimation) {
    case 0:
        return 0.0;
    case 1:
        return load * count;
    default: {
        int copies = compute_best_number_of_inverters(buffer, buffer, load * count, count);
        return fmin(load * count, load * copies);
    }
    }
}

int default_inverter_entry() {
    return pipo_settings.default_inverter
               ? fanout_delay_get_buffer_index(pipo_settings.default_inverter)
               : -1;
}

} // namespace

void map_alloc_delay_info(network_t* network, map_options_t* options) {
    start_settings(network, options);
    if (options->ignore_pipo)
        clear_network_settings(network);
    settle_defaults(network);
    fanout_delay_init(options);

    /* estimated loads by fanout count */
    int buffer = default_inverter_entry();
    pipo_settings.fanout_loads[0] = 0.0;
    for (int k = 1; k < FANOUT_LOAD_ENTRIES; k++)
        pipo_settings.fanout_loads[k] = estimated_fanout_load(k, buffer);
}

void map_free_delay_info() { fanout_delay_end(); }

double map_compute_fanout_load_correction(int count) {
    if (count < 0)
        return 0.0;
    if (count < FANOUT_LOAD_ENTRIES)
        return pipo_settings.fanout_loads[count];
    return estimated_fanout_load(count, default_inverter_entry());
}

void delay_map_compute_required_times(int n, delay_pin_t** pins, delay_time_t required, double load,
                                      delay_time_t* result) {
    for (int i = n - 1; i >= 0; i--) {
        delay_pin_t* pin = pins[i];
        delay_time_t d = {pin->block.rise + pin->drive.rise * load,
                          pin->block.fall + pin->drive.fall * load};
        switch (pin->phase) {
        case DELAY_PHASE_NONINVERTING:
            result[i] = {required.rise - d.rise, required.fall - d.fall};
            break;
        case DELAY_PHASE_INVERTING:
            result[i] = {required.fall - d.fall, required.rise - d.rise};
            break;
        case DELAY_PHASE_NEITHER: {
            double both = fmin(required.rise - d.rise, required.fall - d.fall);
            result[i] = {both, both};
            break;
        }
        default:
            /* an input the output does not follow requires nothing */
            result[i] = PLUS_INFINITY;
            break;
        }
    }
}
