// The delay records of nodes and networks: the node daemons that make, copy,
// invalidate and free node records, records made on demand, pin arrays, and
// the copy and release of a network's record.
#include "array/array.h"
#include "delay/delay_internal.h"
#include "util/util.h"
#include "util/util_pool.h"

namespace {

constexpr delay_time_t not_given = {DELAY_NOT_SET, DELAY_NOT_SET};

// Every node carries a record: they come from a pool of their own.
util_pool_t node_record_pool = util_pool_of(sizeof(delay_node_t));

// The computed times start at 0.0, not at DELAY_NOT_SET, so a query before any analysis reads
// zeros. Settings stay null until delay_settings is asked for them.
delay_node_t* new_node_record() {
    delay_node_t* record = (delay_node_t*)util_pool_alloc(&node_record_pool);
    record->arrival = record->required = record->slack = {0.0, 0.0};
    // DELAY_MODEL_UNKNOWN as the tag marks the pin array as stale; delay_dup relies on this to
    // decide whether the pins are worth copying.
    record->pin_tag = DELAY_MODEL_UNKNOWN;
    record->pin_count = 0;
    record->pins = nullptr;
    record->settings = nullptr;
    record->load = 0.0;
    record->synch_clock_name = nullptr;
    record->synch_edge = 0;
    record->synch_side = 0;
    record->trace_stamp = 0;
    record->trace_position = 0;
    record->trace_pins = nullptr;
    return record;
}

// Each pin record is an allocation of its own, so the records go first, while the array still
// leads to them.
void free_pins(delay_node_t* record) {
    for (int i = 0; i < record->pin_count; i++)
        FREE(record->pins[i]);
    FREE(record->pins);
    record->pin_count = 0;
}

} // namespace

const delay_pin_t delay_unit_pin = {{1.0, 1.0}, {0.0, 0.0},     DELAY_PHASE_NONINVERTING,
                                    1.0,        DELAY_INFINITY, {0.0, 0.0}};
// The delay grows with the load: at load 3.0, delay_at_load gives 3.0 * 0.2 + 1.0 = 1.6 per edge,
// where the unit pin above gives 1.0 at any load.
const delay_pin_t delay_unit_fanout_pin = {{1.0, 1.0}, {0.2, 0.2},     DELAY_PHASE_NONINVERTING,
                                           1.0,        DELAY_INFINITY, {0.0, 0.0}};
// Unlike a record from delay_pin_clear, this one has a phase, so a node completed from it comes
// out non-inverting.
const delay_pin_t delay_unspecified_terminal = {
    not_given, not_given, DELAY_PHASE_NONINVERTING, DELAY_NOT_SET, DELAY_NOT_SET, not_given};

void delay_pin_clear(delay_pin_t* pin) {
    *pin = {not_given, not_given, DELAY_PHASE_NOT_GIVEN, DELAY_NOT_SET, DELAY_NOT_SET, not_given};
}

// The caller owns the copy. Null passes through, which lets delay_dup copy the settings of a node
// that has none.
delay_pin_t* delay_pin_dup(const delay_pin_t* pin) {
    if (!pin)
        return nullptr;
    delay_pin_t* copy = ALLOC(delay_pin_t, 1);
    *copy = *pin;
    return copy;
}

/* node daemons */

void delay_alloc(node_t* node) { node->delay_slot = new_node_record(); }

// Releases what the record owns before the record itself goes back to its pool. The slot is then
// nulled, so a second call does nothing and delay_node_record can make a fresh record later.
void delay_free(node_t* node) {
    delay_node_t* record = (delay_node_t*)node->delay_slot;
    if (!record)
        return;
    FREE(record->settings);
    free_pins(record);
    FREE(record->synch_clock_name);
    util_pool_free(&node_record_pool, record);
    node->delay_slot = nullptr;
}

// Any record the copy already has, such as one from the alloc daemon, is freed first, or it would
// be lost when the slot is overwritten. If the source has no record, the copy is left without one
// too, and gets it on demand.
void delay_dup(node_t* old, node_t* copy) {
    delay_node_t* source = (delay_node_t*)old->delay_slot;
    delay_free(copy);
    if (!source)
        return;
    // The assignment copies the owned pointers along with the plain values. The pins, settings and
    // clock name must therefore be replaced below, or delay_free would release the same memory for
    // both nodes.
    delay_node_t* record = new_node_record();
    *record = *source;

    /* stale pins are not copied */
    if (source->pin_tag == DELAY_MODEL_UNKNOWN) {
        record->pin_count = 0;
        record->pins = nullptr;
    } else if (source->pin_count > 0) {
        record->pins = ALLOC(delay_pin_t*, source->pin_count);
        for (int i = 0; i < source->pin_count; i++)
            record->pins[i] = delay_pin_dup(source->pins[i]);
    }
    record->trace_stamp = 0;
    record->trace_position = 0;
    record->trace_pins = nullptr;
    record->settings = delay_pin_dup(source->settings);
    record->synch_clock_name =
        source->synch_clock_name ? util_strsav(source->synch_clock_name) : nullptr;
    copy->delay_slot = record;
}

// Only the tag and the trace pointer are reset. The pin array keeps its size and records for
// reuse, and the settings, load and times stay as they were.
void delay_invalid(node_t* node) {
    if (!node->delay_slot)
        return;
    delay_node_t* record = (delay_node_t*)node->delay_slot;
    record->pin_tag = DELAY_MODEL_UNKNOWN;
    record->trace_pins = nullptr;
}

/* records on demand */

delay_pin_t* delay_settings(node_t* node) {
    delay_node_t* record = delay_node_record(node);
    if (!record->settings) {
        record->settings = ALLOC(delay_pin_t, 1);
        delay_pin_clear(record->settings);
    }
    return record->settings;
}

// Growing from 2 pins to 4 keeps positions 0 and 1 and clears 2 and 3; shrinking from 4 to 1 frees
// positions 1 to 3.
void delay_size_pins(delay_node_t* record, int count) {
    if (count == record->pin_count)
        return;
    record->trace_pins = nullptr;
    // Dropped records are freed before REALLOC, which would cut off the part of the array that
    // leads to them.
    for (int i = count; i < record->pin_count; i++)
        FREE(record->pins[i]);
    if (count == 0) {
        FREE(record->pins);
    } else {
        record->pins = REALLOC(delay_pin_t*, record->pins, count);
        for (int i = record->pin_count; i < count; i++) {
            record->pins[i] = ALLOC(delay_pin_t, 1);
            delay_pin_clear(record->pins[i]);
        }
    }
    // Updated last, because both loops above compare against the old count.
    record->pin_count = count;
}

void delay_resize_pins(node_t* node, int count) { delay_size_pins(delay_node_record(node), count); }

/* the network record */

void delay_network_alloc(network_t* network) {
    delay_network_t* record = ALLOC(delay_network_t, 1);
    record->default_arrival = not_given;
    record->default_required = not_given;
    record->wire_load_slope = DELAY_NOT_SET;
    record->wire_load_count = 0;
    record->wire_loads = nullptr;
    record->default_terminal = delay_unspecified_terminal;
    network->default_delay = record;
}

delay_network_t* delay_network_record(network_t* network) {
    if (!network->default_delay)
        delay_network_alloc(network);
    return network->default_delay;
}

void delay_network_free(network_t* network) {
    delay_network_t* record = network->default_delay;
    if (!record)
        return;
    if (record->wire_loads)
        array_free(record->wire_loads);
    FREE(record);
    network->default_delay = nullptr;
}

// The target's own record is released even when the source has none, so the target then has no
// defaults at all. The wire-load array is duplicated, as delay_network_free frees it for each
// network.
void delay_network_dup(network_t* to, network_t* from) {
    delay_network_free(to);
    if (!from->default_delay)
        return;
    delay_network_t* record = ALLOC(delay_network_t, 1);
    *record = *from->default_delay;
    if (record->wire_loads)
        record->wire_loads = array_dup(record->wire_loads);
    to->default_delay = record;
}
