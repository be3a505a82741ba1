// The timing constraints of a network written back as BLIF directives or
// SLIF attributes: the network defaults, the wire-load table, and the
// settings of real primary inputs and outputs with their synchronising
// edges.
#include <cstdio>

#include "clock/clock.h"
#include "delay/delay.h"
#include "io/io.h"
#include "network/network.h"
#include "util/util.h"

namespace {

bool given(double value) { return value != DELAY_NOT_SET; }

// " b r'clock" for the node's synchronising edge; nothing without one. The
// clock must have a node in the network.
void write_synch_edge(FILE* file, node_t* node, int short_names) {
    clock_edge_t edge;
    int side;
    if (!delay_get_synch_edge(node, &edge, &side))
        return;
    node_t* clock_node = network_find_node(node->network, clock_name(edge.clock));
    if (!clock_node)
        fail("io/write_util", 548, "Clock specified in sychronization edge is not in network");
    io_fprintf_break(file, " %c %c'%s", side == 0 ? 'b' : 'a',
                     edge.transition == CLOCK_RISE ? 'r' : 'f', io_name(clock_node, short_names));
}

// The default lines, each when its values are given.
void write_defaults(FILE* file, network_t* network, int slif, const char* prefix, char end) {
    if (!network->default_delay)
        return;
    auto value = [network](delay_param_t code) {
        return delay_get_default_parameter(network, code);
    };
    auto write_pair = [&](const char* word, delay_param_t rise, delay_param_t fall) {
        if (given(value(rise)) && given(value(fall)))
            io_fprintf_break(file, ".%s%s %4.2f %4.2f%c\n", prefix, word, value(rise), value(fall),
                             end);
    };
    auto write_one = [&](const char* line_prefix, const char* word, delay_param_t code) {
        if (given(value(code)))
            io_fprintf_break(file, ".%s%s %4.2f%c\n", line_prefix, word, value(code), end);
    };
    write_pair("input_arrival", DELAY_DEFAULT_ARRIVAL_RISE, DELAY_DEFAULT_ARRIVAL_FALL);
    write_pair("output_required", DELAY_DEFAULT_REQUIRED_RISE, DELAY_DEFAULT_REQUIRED_FALL);
    write_pair("input_drive", DELAY_DEFAULT_DRIVE_RISE, DELAY_DEFAULT_DRIVE_FALL);
    write_one(prefix, "output_load", DELAY_DEFAULT_OUTPUT_LOAD);
    write_one(prefix, "max_input_load", DELAY_DEFAULT_MAX_INPUT_LOAD);
    write_one(slif ? "global_attribute " : "", "wire_load_slope", DELAY_WIRE_LOAD_SLOPE);
}

// One two-number line of a terminal: its word, name and rise and fall times,
// the synchronising edge in BLIF, and the end.
void write_time_line(FILE* file, const char* prefix, const char* word, node_t* node,
                     const char* name, const delay_time_t& time, int slif, int short_names,
                     char end) {
    io_fprintf_break(file, ".%s%s %s %4.2f %4.2f", prefix, word, name, time.rise, time.fall);
    if (!slif)
        write_synch_edge(file, node, short_names);
    io_fprintf_break(file, "%c\n", end);
}

// The lines of every real primary input: arrival (with its edge in BLIF),
// drive and max input load.
void write_inputs(FILE* file, network_t* network, int slif, int short_names, const char* prefix,
                  char end) {
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input) {
        if (!network_is_real_pi(network, input))
            continue;
        const char* name = io_name(input, short_names);
        delay_time_t time;
        double load;
        if (delay_get_pi_arrival_time(input, &time)) {
            write_time_line(file, prefix, "input_arrival", input, name, time, slif, short_names,
                            end);
        }
        if (delay_get_pi_drive(input, &time))
            io_fprintf_break(file, ".%sinput_drive %s %4.2f %4.2f%c\n", prefix, name, time.rise,
                             time.fall, end);
        if (delay_get_pi_load_limit(input, &load))
            io_fprintf_break(file, ".%smax_input_load %s %4.2f%c\n", prefix, name, load, end);
    }
}

// The lines of every real primary output: required time (with its edge in
// BLIF) and load.
void write_outputs(FILE* file, network_t* network, int slif, int short_names, const char* prefix,
                   char end) {
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        if (!network_is_real_po(network, output))
            continue;
        const char* name = io_name(output, short_names);
        delay_time_t time;
        double load;
        if (delay_get_po_required_time(output, &time)) {
            write_time_line(file, prefix, "output_required", output, name, time, slif, short_names,
                            end);
        }
        if (delay_get_po_load(output, &load))
            io_fprintf_break(file, ".%soutput_load %s %4.2f%c\n", prefix, name, load, end);
    }
}

} // namespace

void write_blif_slif_delay(FILE* file, network_t* network, int slif, int short_names) {
    /* the form: SLIF declares its attribute types first */
    if (slif) {
        io_fprintf_break(file, ".type input_arrival %%f %%f ;\n");
        io_fprintf_break(file, ".type output_required %%f %%f ;\n");
        io_fprintf_break(file, ".type input_drive %%f %%f ;\n");
        io_fprintf_break(file, ".type output_load %%f ;\n");
    }
    const char* network_prefix = slif ? "global_attribute " : "default_";
    const char* node_prefix = slif ? "attribute " : "";
    char end = slif ? ';' : ' ';

    /* the defaults, then (BLIF) the wire-load table */
    write_defaults(file, network, slif, network_prefix, end);
    if (!slif)
        delay_print_blif_wire_loads(network, file);

    /* the settings of the real inputs and outputs */
    write_inputs(file, network, slif, short_names, node_prefix, end);
    write_outputs(file, network, slif, short_names, node_prefix, end);
}
