// The last resort of repowering: a complex gate that no version of its class
// helps is replaced by its function mapped alone onto the library for delay.
#include <algorithm>

#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// The gate bound to the node that the mapped network's output reads, or
// null when that node is not a gate (a wire of an input).
lib_gate_t* top_gate_of(network_t* mapped) {
    node_t* top = node_get_fanin(network_get_po(mapped, 0), 0);
    return top->type == NODE_INTERNAL ? lib_gate_of(top) : nullptr;
}

// The pin record that the mapping of the driver alone gave its input `pin`.
delay_pin_t decomposition_pin(node_t* driver, int pin) {
    delay_node_t* record = (delay_node_t*)driver->delay_slot;
    return *record->pins[pin];
}

// The inverter node becomes the inverter of the choice, timed at its input.
void bind_inverter(buf_options_t* options, node_t* inv_node, const buf_inverter_choice_t& choice) {
    buf_impl_t* inverter = options->buffers[choice.index];
    buffer_t* buffer = buffer_of(inv_node);
    if (lib_gate_t* gate = inverter->gates[0]) {
        sp_set_inverter(inv_node, node_get_fanin(inv_node, 0), gate);
        buffer->kind = BUF_KIND_GATE;
        buffer->impl = gate;
    } else {
        buffer->kind = BUF_KIND_IMPL;
        buffer->impl = inverter;
    }
    buffer->pin = 0;
    buffer->required = choice.required;
}

// The mapped network's gates become new nodes of the network feeding the
// driver, which takes over the function and the gate of the top one.
void splice_in(network_t* network, node_t* driver, network_t* mapped) {
    st_table_t* gates = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* copies = network_and_node_to_array(mapped, driver, gates);
    node_t* top = array_item(node_t*, copies, 1);

    /* from the inputs towards the top: the terminals' copies are dropped,
       the others are added under fresh names and bound to their gates */
    for (int i = array_length(copies) - 1; i >= 0; i--) {
        node_t* copy = array_item(node_t*, copies, i);
        if (copy == top)
            continue;
        if (copy->type != NODE_INTERNAL) {
            node_free(copy);
            continue;
        }
        char* gate;
        st_lookup(gates, (char*)copy, &gate);
        node_name_free(copy->name);
        node_name_free(copy->short_name);
        network_add_node(network, copy);
        buf_add_implementation(copy, (lib_gate_t*)gate);
    }

    /* the driver becomes the top gate */
    char* top_gate;
    st_lookup(gates, (char*)top, &top_gate);
    node_replace(driver, top);
    buf_add_implementation(driver, (lib_gate_t*)top_gate);
    array_free(copies);
    st_free_table(gates);
}

} // namespace

int sp_repower_by_decomposition(network_t* network, buf_options_t* options,
                                buf_fanout_data_t* data, delay_time_t pos_required,
                                double pos_load, const buf_inverter_choice_t& choice,
                                delay_time_t cur, delay_time_t* saving) {
    /* only a gate of a library is decomposed */
    node_t* driver = data->node;
    lib_gate_t* gate = lib_gate_of(driver);
    if (!gate || !lib_get_library())
        return 0;
    buffer_t* buffer = buffer_of(driver);

    /* the driver's function mapped alone for delay; the mapping sets the
       driver's pin records, and its own gate is dropped meanwhile */
    network_t* mapped = delay_generate_decomposition(driver, 1.0);
    map_invalid(driver);
    delay_pin_t pin = decomposition_pin(driver, std::max(buffer->pin, 0));

    /* the decomposition driving the fanouts, with the inverter choice */
    delay_time_t output = buf_earlier(pos_required, choice.required);
    delay_time_t input =
        buf_version_input_required(pin, output, pos_load + choice.load, buffer->prev_drive);
    if (!top_gate_of(mapped) || !buf_later_by_eps(input, cur) || pin.load >= data->max_ip_load) {
        buf_add_implementation(driver, gate);
        network_free(mapped);
        return 0;
    }

    /* the decomposition replaces the driver */
    if (data->inv_node && choice.index >= 0)
        bind_inverter(options, data->inv_node, choice);
    splice_in(network, driver, mapped);
    network_free(mapped);
    *saving = {input.rise - cur.rise, input.fall - cur.fall};
    if (options->debug > 10)
        fprintf(quorout, "Saving achieved %7.3f:%-7.3f\n", saving->rise, saving->fall);
    return 1;
}
