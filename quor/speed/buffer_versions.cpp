// The versions of a buffered driver (the gates or buffering units that may
// replace it, as pin records with their areas) and the change of a driver
// to one of them.
#include <algorithm>

#include "map/map.h"
#include "speed/speed_internal.h"
#include "util/util.h"

// Presents a buffering unit as a pin record, so that units and library gates can be timed by the
// same code. Fields not copied here stay zero.
delay_pin_t buf_unit_pin(buf_impl_t* impl) {
    delay_pin_t pin{};
    pin.phase = impl->phase;
    pin.block = impl->block;
    pin.drive = impl->drive;
    pin.load = impl->load;
    pin.max_load = impl->max_load;
    return pin;
}

namespace {

// Index in the options' buffers of the first unit of the phase of `impl`,
// and the number of units of that phase.
int first_unit_of_phase(buf_options_t* options, buf_impl_t* impl, int* count) {
    // The options list the inverters first and the non-inverting units after them, and num_buffers
    // counts both. With 3 inverters among 5 units the non-inverting ones start at index 3 and
    // number 2, so version 1 is unit 4.
    if (impl->phase == DELAY_PHASE_INVERTING) {
        *count = options->num_inverters;
        return 0;
    }
    *count = options->num_buffers - options->num_inverters;
    return options->num_inverters;
}

} // namespace

// The two arrays run in parallel and are allocated here for the caller to free. An index into them
// is the version number that buf_driver_in_version and buf_set_driver_version take, so all three
// must number the versions alike.
delay_pin_t* sp_get_versions_of_node(node_t* node, buf_options_t* options, int* count,
                                     double** areas) {
    delay_pin_t* versions = nullptr;
    buffer_t* buffer = buffer_of(node);
    if (node->type == NODE_PI || buffer->kind == BUF_KIND_NONE) {
        /* a terminal, or a node outside the buffering: itself only */
        *count = 1;
        versions = ALLOC(delay_pin_t, 1);
        *areas = ALLOC(double, 1);
        versions[0] = *get_pin_delay(node, 0, options->model);
        (*areas)[0] = node->type == NODE_PI ? 0.0 : lib_get_gate_area(node);
        return versions;
    }
    if (buffer->kind == BUF_KIND_IMPL) {
        int first = first_unit_of_phase(options, (buf_impl_t*)buffer->impl, count);
        // At least one element is allocated even when the count is 0, which avoids a request for
        // zero bytes; the count still tells the caller that there are no versions.
        versions = ALLOC(delay_pin_t, std::max(*count, 1));
        *areas = ALLOC(double, std::max(*count, 1));
        for (int k = 0; k < *count; k++) {
            versions[k] = buf_unit_pin(options->buffers[first + k]);
            (*areas)[k] = options->buffers[first + k]->area;
        }
        return versions;
    }

    /* every gate of the class, timed at the node's pin */
    lib_gate_t* gate = (lib_gate_t*)buffer->impl;
    lsList_t* gates = lib_gate_class(gate)->gates;
    *count = lsLength(gates);
    versions = ALLOC(delay_pin_t, std::max(*count, 1));
    *areas = ALLOC(double, std::max(*count, 1));
    int k = 0;
    for (lsHandle_t* item = gates->first; item; item = item->next, k++) {
        lib_gate_t* version = (lib_gate_t*)item->data;
        // A negative pin number is read as pin 0, so it cannot index before the delay table.
        versions[k] = *version->delay_info[std::max(buffer->pin, 0)];
        (*areas)[k] = lib_gate_area(version);
    }
    return versions;
}

// True for the root of the buffering while bit 0 of the transformations is clear: that driver must
// keep its gate and is judged by its present pin alone.
int buf_versions_are_own_pin(buf_options_t* options, buf_fanout_data_t* data) {
    return data->node == data->root && !(options->transformations & 1);
}

// Gives one version in the same two-array form as sp_get_versions_of_node, also for the caller to
// free. A node that is neither a primary input, a buffering unit nor a mapped gate gets the unit
// fanout delay model and zero area.
delay_pin_t* buf_own_pin_version(node_t* node, buf_options_t* options, double** areas) {
    delay_pin_t* version = ALLOC(delay_pin_t, 1);
    *areas = ALLOC(double, 1);
    lib_gate_t* gate = lib_gate_of(node);
    buffer_t* buffer = buffer_of(node);
    if (node->type == NODE_PI) {
        *version = *get_pin_delay(node, 0, options->model);
        (*areas)[0] = 0.0;
    } else if (buffer->kind == BUF_KIND_IMPL) {
        *version = buf_unit_pin((buf_impl_t*)buffer->impl);
        (*areas)[0] = ((buf_impl_t*)buffer->impl)->area;
    } else if (gate) {
        *version = *gate->delay_info[std::max(buffer->pin, 0)];
        (*areas)[0] = lib_gate_area(gate);
    } else {
        *version = buffer_unit_fanout_delay_model;
        (*areas)[0] = 0.0;
    }
    return version;
}

// Drivers that cannot be exchanged, namely primary inputs and nodes outside the buffering, count
// as already in the version.
int buf_driver_in_version(buf_options_t* options, node_t* node, int version) {
    buffer_t* buffer = buffer_of(node);
    if (node->type == NODE_PI)
        return 1;
    if (buffer->kind == BUF_KIND_IMPL) {
        int count;
        int first = first_unit_of_phase(options, (buf_impl_t*)buffer->impl, &count);
        // The bound on version comes first, so that an index past this phase does not reach units
        // of the other phase or run off the list.
        return version < count && options->buffers[first + version] == buffer->impl;
    }
    if (buffer->kind == BUF_KIND_GATE)
        return buf_get_gate_version((lib_gate_t*)buffer->impl, version) == lib_gate_of(node);
    return 1;
}

// Does nothing for own-pin versions and primary inputs. A buffering unit is exchanged whatever
// rebind_gate says; a library gate is exchanged just when it is set.
void buf_set_driver_version(network_t* network, buf_options_t* options, node_t* node,
                            int version, int own_pin, int rebind_gate) {
    if (own_pin || node->type == NODE_PI)
        return;
    buffer_t* buffer = buffer_of(node);
    if (buffer->kind == BUF_KIND_IMPL) {
        int count;
        int first = first_unit_of_phase(options, (buf_impl_t*)buffer->impl, &count);
        // The pin is saved and put back around sp_implement_buffer_chain, so it survives whatever
        // that call does to the record.
        int pin = buffer->pin;
        buffer->impl = options->buffers[first + version];
        sp_implement_buffer_chain(network, node);
        buffer->pin = pin;
    } else if (buffer->kind == BUF_KIND_GATE && rebind_gate) {
        // The gate bound to the node takes precedence; the record's gate serves a node that has
        // none bound.
        lib_gate_t* gate = lib_gate_of(node) ? lib_gate_of(node) : (lib_gate_t*)buffer->impl;
        lib_gate_t* replacement = buf_get_gate_version(gate, version);
        sp_replace_lib_gate(node, gate, replacement);
        buffer->impl = replacement;
    }
}

// Makes a node a buffering unit with known surroundings. Kind and unit are set before
// sp_implement_buffer_chain, which receives only the node and must find the unit there; pin, load
// and times are written after it, so the call cannot overwrite them.
void buf_set_role_node(network_t* network, node_t* node, buf_impl_t* impl, double load,
                       delay_time_t required, delay_time_t prev_drive, int prev_phase) {
    buffer_t* buffer = buffer_of(node);
    buffer->kind = BUF_KIND_IMPL;
    buffer->impl = impl;
    sp_implement_buffer_chain(network, node);
    buffer->pin = 0;
    buffer->load = load;
    buffer->required = required;
    buffer->prev_drive = prev_drive;
    buffer->prev_phase = prev_phase;
}
