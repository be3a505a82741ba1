// The mapped delay model for a node bound to no gate: each input gets the
// delay, drive and load it shows when the node alone is mapped onto the
// current gate library.
#include <string>

#include "delay/delay_internal.h"
#include "map/map.h"

network_t* (*delay_mapper)(network_t*, library_t*, double, int, int) = map_network;

namespace {

// The node alone, mapped with the given covering mode; a delay error (the
// mapper's message in the error buffer) when the mapper gives none.
network_t* map_node_alone(node_t* node, library_t* library, double mode) {
    network_t* alone = network_create_from_node(node);
    network_t* mapped = delay_mapper(alone, library, mode, 1, 0);
    network_free(alone);
    if (!mapped)
        delay_error();
    return mapped;
}

// Every primary input of the mapped network at the given arrival.
void set_input_arrivals(network_t* network, double time) {
    for (lsHandle_t* item = network->pi->first; item; item = item->next) {
        node_t* input = (node_t*)item->data;
        delay_set_parameter(input, DELAY_ARRIVAL_RISE, time);
        delay_set_parameter(input, DELAY_ARRIVAL_FALL, time);
    }
}

// The fanin position of the node named like the input of the mapped
// network (by long name, or by the name in use with `by_node_name`).
int fanin_named(node_t* node, node_t* input, bool by_node_name) {
    std::string name = by_node_name ? node_name(input) : node_long_name(input);
    for (int i = 0; i < node->nin; i++) {
        node_t* fanin = node->fanin[i];
        if (name == (by_node_name ? node_name(fanin) : node_long_name(fanin)))
            return i;
    }
    delay_error("Severe internal error in mapped delay model");
}

// The record of one input: its phase in the node, then the arrival at the
// mapped output and the output's drive with that input alone switching at
// time 0, and the load it drives in the mapped network.
void time_one_input(node_t* node, network_t* mapped, node_t* input, bool by_node_name) {
    int pin = fanin_named(node, input, by_node_name);
    delay_pin_t* record = delay_node_record(node)->pins[pin];
    record->phase = delay_cover_phase(node, node->fanin[pin]);

    delay_set_parameter(input, DELAY_ARRIVAL_RISE, 0.0);
    delay_set_parameter(input, DELAY_ARRIVAL_FALL, 0.0);
    delay_trace(mapped, DELAY_MODEL_LIBRARY);
    node_t* output = network_get_po(mapped, 0);
    record->block = delay_arrival_time(output);
    record->drive = get_pin_delay(output, 0, DELAY_MODEL_LIBRARY)->drive;
    record->load = delay_load(input);
    delay_set_parameter(input, DELAY_ARRIVAL_RISE, -DELAY_INFINITY);
    delay_set_parameter(input, DELAY_ARRIVAL_FALL, -DELAY_INFINITY);
}

// Steps shared by the derivation and the decomposition: the node's pin
// records from its mapped one-node network, which is returned.
network_t* derive_from_mapping(node_t* node, double mode, bool by_node_name) {
    delay_node_t* record = delay_node_record(node);
    delay_size_pins(record, node->nin);
    library_t* library = lib_get_library();
    if (!library)
        delay_error("Mapped Delay model: no current library\n");

    network_t* mapped = map_node_alone(node, library, mode);
    set_input_arrivals(mapped, -DELAY_INFINITY);
    for (lsHandle_t* item = mapped->pi->first; item; item = item->next)
        time_one_input(node, mapped, (node_t*)item->data, by_node_name);
    return mapped;
}

} // namespace

void delay_derive_mapped_pins(node_t* node) {
    network_free(derive_from_mapping(node, 0.0, false));
    delay_node_record(node)->pin_tag = DELAY_MODEL_MAPPED;
}

network_t* delay_generate_decomposition(node_t* node, double mode) {
    return derive_from_mapping(node, mode, true);
}

int delay_cover_phase(node_t* node, node_t* fanin) {
    node_t *positive, *negative, *rest;
    node_algebraic_cofactor(node, fanin, &positive, &negative, &rest);
    int phase = node_function(negative) == FUNC_ZERO   ? DELAY_PHASE_NONINVERTING
                : node_function(positive) == FUNC_ZERO ? DELAY_PHASE_INVERTING
                                                       : DELAY_PHASE_NEITHER;
    node_free(positive);
    node_free(negative);
    node_free(rest);
    return phase;
}
