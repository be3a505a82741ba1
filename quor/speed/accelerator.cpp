// The library accelerator: pin data of the library's smallest inverter and
// 2-input NOR gate, which time the 1- and 2-input nodes in place of their
// own pin delays.
#include "map/map.h"
#include "speed/speed_internal.h"

void speed_set_delay_data(speed_options_t* options, int library_accl) {
    options->library_accl = library_accl;
    if (options->model != DELAY_MODEL_MAPPED)
        return;

    /* the first pins of the smallest inverter and 2-input NOR gate */
    library_t* library = lib_get_library();
    lib_gate_t* inverter = library ? speed_smallest_gate(library, "f=!a;") : nullptr;
    lib_gate_t* nor = library ? speed_smallest_gate(library, "f=!(a+b);") : nullptr;
    options->inv_pin = inverter ? *inverter->delay_info[0] : delay_pin_t{};
    options->nor_pin = nor ? *nor->delay_info[0] : delay_pin_t{};

    /* the input load of one fanout */
    options->pin_load = -1.0;
    if (inverter && options->inv_pin.load > options->pin_load)
        options->pin_load = options->inv_pin.load;
    if (nor && options->nor_pin.load > options->pin_load)
        options->pin_load = options->nor_pin.load;

    /* without both gates the nodes keep their own pin delays */
    if (!inverter || !nor)
        options->library_accl = 0;
}

void speed_set_library_accl(speed_options_t* options, int on) { options->library_accl = on; }

int speed_get_library_accl(speed_options_t* options) { return options->library_accl; }

delay_time_t speed_delay_node_pin(node_t* node, int pin, speed_options_t* options) {
    int fanins = node_num_fanin(node);
    if (options->model != DELAY_MODEL_MAPPED || !options->library_accl || fanins > 2)
        return delay_node_pin(node, pin, options->model);
    if (fanins == 0)
        return {0.0, 0.0};

    /* the cached gate driving the wire load and the fanout pins */
    const delay_pin_t& p = fanins == 2 ? options->nor_pin : options->inv_pin;
    int fanouts = node_num_fanout(node);
    double load = compute_wire_load(node_network(node), fanouts) + fanouts * options->pin_load;
    return {p.block.rise + p.drive.rise * load, p.block.fall + p.drive.fall * load};
}
