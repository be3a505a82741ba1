// The command constraints: the network's default timing values and wire
// loads, then the settings of named primary inputs and outputs.
#include <cstdio>

#include "array/array.h"
#include "command/command.h"
#include "delay/delay_internal.h"
#include "quor.h"

namespace {

// Prints the timing constraints of a network: the defaults, then the wire loads, then a line for
// each listed terminal. com_constraints sets that order, while print_defaults and print_settings
// fetch the values from the delay package. Everything these two fetch ends in print_value, which
// writes a number or UNSET. DELAY_NOT_SET is the marker that links them, standing in for a value
// when a query reports nothing.
void print_value(double value) {
    if (delay_given(value))
        fprintf(quorout, "%5.2f ", value);
    else
        fprintf(quorout, "UNSET ");
}

// Both halves, or "UNSET " twice unless the query found them.
void print_pair(int given, delay_time_t time) {
    print_value(given ? time.rise : DELAY_NOT_SET);
    print_value(given ? time.fall : DELAY_NOT_SET);
}

// Rise comes before fall in each pair. The output does not mark which is which, so the order of
// these calls must stay in step with the labels around them.
void print_defaults(network_t* network) {
    auto value = [network](delay_param_t code) {
        print_value(delay_get_default_parameter(network, code));
    };
    fprintf(quorout, "Default settings:\n\t\tinput arrival=( ");
    value(DELAY_DEFAULT_ARRIVAL_RISE);
    value(DELAY_DEFAULT_ARRIVAL_FALL);
    fprintf(quorout, ")\n\t\tinput drive=( ");
    value(DELAY_DEFAULT_DRIVE_RISE);
    value(DELAY_DEFAULT_DRIVE_FALL);
    fprintf(quorout, ")\n\t\tmax input load=");
    value(DELAY_DEFAULT_MAX_INPUT_LOAD);
    fprintf(quorout, "\n\t\toutput load=");
    value(DELAY_DEFAULT_OUTPUT_LOAD);
    fprintf(quorout, "\n\t\toutput required=( ");
    value(DELAY_DEFAULT_REQUIRED_RISE);
    value(DELAY_DEFAULT_REQUIRED_FALL);
    fprintf(quorout, ")\n");
}

// A node that passes neither test prints nothing, so internal nodes in the list are passed over
// silently.
void print_settings(network_t* network, node_t* node) {
    delay_time_t time = {DELAY_NOT_SET, DELAY_NOT_SET};
    double load = DELAY_NOT_SET;
    if (node->type == NODE_PI && network_is_real_pi(network, node)) {
        fprintf(quorout, "Settings for input %s:\tarrival=( ", node_name(node));
        print_pair(delay_get_pi_arrival_time(node, &time), time);
        fprintf(quorout, ")\tdrive=( ");
        print_pair(delay_get_pi_drive(node, &time), time);
        fprintf(quorout, ")\tmax input load=");
        // The condition runs the query before load is read, so load is already filled in when it
        // is chosen; a zero return selects the marker instead.
        print_value(delay_get_pi_load_limit(node, &load) ? load : DELAY_NOT_SET);
        fprintf(quorout, "\n");
    } else if (node->type == NODE_PO && network_is_real_po(network, node)) {
        fprintf(quorout, "Settings for output %s:\tload=", node_name(node));
        print_value(delay_get_po_load(node, &load) ? load : DELAY_NOT_SET);
        fprintf(quorout, "\trequired=( ");
        print_pair(delay_get_po_required_time(node, &time), time);
        fprintf(quorout, ")\n");
    }
}

} // namespace

int com_constraints(network_t** network, int argc, char** argv) {
    /* the defaults and the wire loads */
    fprintf(quorout, "\t\tA setting of %s means value not specified\n", "UNSET ");
    print_defaults(*network);
    delay_print_wire_loads(*network, quorout);

    /* the named inputs and outputs (every node when none is named) */
    array_t* nodes = com_get_true_nodes(*network, argc, argv);
    for (int i = 0; i < array_length(nodes); i++)
        print_settings(*network, array_item(node_t*, nodes, i));
    array_free(nodes);
    return 0;
}
