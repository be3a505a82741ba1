// Terminal timing settings of a mapping run: the arrival, drive and load
// limit of primary inputs and the required time and load of primary
// outputs, each the terminal's own setting or the run's default; pin phases
// and the wire load of a fanout count.
#include <cstdio>

#include "map/map_internal.h"
#include "quor.h"

const pipo_settings_t DEFAULT_PIPO_SETTINGS = {};

network_t* map_current_network = nullptr;
pipo_settings_t pipo_settings = DEFAULT_PIPO_SETTINGS;
map_options_t pipo::global = DEFAULT_OPTIONS;

delay_time_t pipo_get_pi_arrival(node_t* node) {
    delay_time_t arrival;
    return delay_get_pi_arrival_time(node, &arrival) ? arrival : pipo_settings.pi_arrival;
}

delay_time_t pipo_get_pi_drive(node_t* node) {
    delay_time_t drive;
    return delay_get_pi_drive(node, &drive) ? drive : pipo_settings.pi_drive;
}

double pipo_get_pi_load_limit(node_t* node) {
    double limit;
    return delay_get_pi_load_limit(node, &limit) ? limit : pipo_settings.pi_load_limit;
}

delay_time_t pipo_get_po_required(node_t* node) {
    delay_time_t required;
    return delay_get_po_required_time(node, &required) ? required : pipo_settings.po_required;
}

double pipo_get_po_load(node_t* node) {
    double load;
    return delay_get_po_load(node, &load) ? load : pipo_settings.po_load;
}

void pipo_set_default_po_required(delay_time_t required) {
    if (!pipo_settings.po_required_missing)
        return;

    /* the new default, announced */
    pipo_settings.po_required = required;
    if (!pipo::global.no_warning) {
        fprintf(quorerr, "WARNING: uses as primary %s the value ", "output required");
        fprintf(quorerr, "(%2.2f,%2.2f)\n", required.rise, required.fall);
    }

    /* kept as the network's defaults */
    delay_set_default_parameter(map_current_network, DELAY_DEFAULT_REQUIRED_RISE, required.rise);
    delay_set_default_parameter(map_current_network, DELAY_DEFAULT_REQUIRED_FALL, required.fall);
}

int delay_get_polarity(delay_pin_t* pin) { return pin->phase; }

double map_compute_wire_load(int count) { return compute_wire_load(map_current_network, count); }
