// The settings of primary inputs and outputs: the terminal queries, the pin
// record accessors, handing the inputs' settings to a caller, and copying
// an output's constraints from its driver.
#include "clock/clock.h"
#include "delay/delay_internal.h"
#include "util/util.h"

namespace {

// The settings of a node of the given type, made when missing; null for a
// node of another type.
delay_pin_t* terminal_settings(node_t* node, node_type_t type) {
    return node->type == type ? delay_settings(node) : nullptr;
}

} // namespace

// Both edges must be given, otherwise the result is 0 and `*arrival` is left untouched; the other
// terminal queries behave the same way. Only the node's own settings count: a default arrival of
// the network is not reported here.
int delay_get_pi_arrival_time(node_t* node, delay_time_t* arrival) {
    delay_pin_t* settings = terminal_settings(node, NODE_PI);
    if (!settings || !delay_pair_given(settings->user_time))
        return 0;
    *arrival = settings->user_time;
    return 1;
}

int delay_get_pi_drive(node_t* node, delay_time_t* drive) {
    delay_pin_t* settings = terminal_settings(node, NODE_PI);
    if (!settings || !delay_pair_given(settings->drive))
        return 0;
    *drive = settings->drive;
    return 1;
}

int delay_get_pi_load_limit(node_t* node, double* load) {
    delay_pin_t* settings = terminal_settings(node, NODE_PI);
    if (!settings || !delay_given(settings->max_load))
        return 0;
    *load = settings->max_load;
    return 1;
}

int delay_get_po_required_time(node_t* node, delay_time_t* required) {
    delay_pin_t* settings = terminal_settings(node, NODE_PO);
    if (!settings || !delay_pair_given(settings->user_time))
        return 0;
    *required = settings->user_time;
    return 1;
}

int delay_get_po_load(node_t* node, double* load) {
    delay_pin_t* settings = terminal_settings(node, NODE_PO);
    if (!settings || !delay_given(settings->load))
        return 0;
    *load = settings->load;
    return 1;
}

// These four accessors return the field as stored, so a record that has not been completed can
// yield DELAY_NOT_SET.
double delay_get_load(delay_pin_t* pin) { return pin->load; }

double delay_get_load_limit(delay_pin_t* pin) { return pin->max_load; }

delay_time_t delay_get_drive(delay_pin_t* pin) { return pin->drive; }

delay_time_t delay_get_block(delay_pin_t* pin) { return pin->block; }

// Works on a copy and reads the slot directly, so the node is not changed and gets no record or
// settings from being asked. `user_time` is not completed: when not given, it stays DELAY_NOT_SET
// in the result.
delay_pin_t delay_complete_settings(node_t* node) {
    delay_node_t* record = (delay_node_t*)node->delay_slot;
    delay_pin_t pin = record && record->settings ? *record->settings : delay_unspecified_terminal;
    network_t* network = node->network;
    const delay_pin_t& defaults = network && network->default_delay
                                      ? network->default_delay->default_terminal
                                      : delay_unspecified_terminal;

    /* block, drive and load: the default, else 0.0 */
    auto complete = [](double& value, double default_value) {
        // A given 0.0 counts as given and wins over the default. With a default load of 2.0, an
        // open load becomes 2.0; with no default it becomes 0.0.
        if (!delay_given(value))
            value = delay_given(default_value) ? default_value : 0.0;
    };
    // Each edge is completed by itself, so a rise from the node can stand beside a fall from the
    // defaults.
    complete(pin.block.rise, defaults.block.rise);
    complete(pin.block.fall, defaults.block.fall);
    complete(pin.drive.rise, defaults.drive.rise);
    complete(pin.drive.fall, defaults.drive.fall);
    complete(pin.load, defaults.load);

    /* max load: the default, else infinity */
    if (!delay_given(pin.max_load))
        pin.max_load = delay_given(defaults.max_load) ? defaults.max_load : DELAY_INFINITY;

    /* phase: the default's, else non-inverting */
    if (pin.phase == DELAY_PHASE_NOT_GIVEN)
        pin.phase =
            defaults.phase != DELAY_PHASE_NOT_GIVEN ? defaults.phase : DELAY_PHASE_NONINVERTING;
    return pin;
}

// Hands the settings over instead of copying them: the caller owns the array and every record in
// it, and the inputs are left without settings. Entries follow the order of foreach_primary_input,
// with null for an input that had no settings.
delay_pin_t** delay_giveaway_pin_delay(network_t* network) {
    int count = network_num_pi(network);
    delay_pin_t** pins = ALLOC(delay_pin_t*, count);
    lsGen_t* gen;
    node_t* input;
    int i = 0;
    foreach_primary_input(network, gen, input) {
        delay_node_t* record = (delay_node_t*)input->delay_slot;
        pins[i] = nullptr;
        if (record && record->settings) {
            *record->settings = delay_complete_settings(input);
            pins[i] = record->settings;
            // Without this, delay_free would later release a record that now belongs to the
            // caller. It comes after the completion, which still reads the settings through the
            // node.
            record->settings = nullptr;
        }
        // Advances for inputs without settings too, so that position i in the array stays the i-th
        // primary input.
        i++;
    }
    return pins;
}

// Copies only the load, the user time and the clock edge; the output's drive, block, load limit
// and phase remain its own. Nodes that are not primary outputs are left alone.
void delay_copy_terminal_constraints(node_t* node) {
    if (node->type != NODE_PO)
        return;
    node_t* driver = node_get_fanin(node, 0);
    delay_pin_t* from = delay_settings(driver);
    delay_pin_t* to = delay_settings(node);
    // Copied even when the driver's values are not given, which wipes the output's own. After
    // that, delay_output_load falls back on the network's default load.
    to->load = from->load;
    to->user_time = from->user_time;

    /* a synchronising edge of a clock the driver's network knows */
    delay_node_t* source = delay_node_record(driver);
    delay_node_t* record = delay_node_record(node);
    // The clock is looked up by name in the driver's network, not the output's. If the driver has
    // no clock name, no network or an unknown clock, the output keeps the edge it had.
    if (source->synch_clock_name && driver->network &&
        clock_get_by_name(driver->network, source->synch_clock_name)) {
        FREE(record->synch_clock_name);
        // The output needs its own string, since delay_free releases the name with each record.
        record->synch_clock_name = util_strsav(source->synch_clock_name);
        record->synch_edge = source->synch_edge;
        record->synch_side = source->synch_side;
    }
}
