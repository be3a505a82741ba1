// The wire load of a node by its fanout count, from the network's wire-load
// table and slope, and the table printed for the user and as BLIF and SLIF
// lines.
#include "array/array.h"
#include "delay/delay_internal.h"
#include "io/io.h"

double compute_wire_load(network_t* network, int fanout_count) {
    /* no fanouts, no network */
    if (fanout_count == 0 || !network)
        return 0.0;
    if (fanout_count < 0)
        delay_error("compute_wire_load: node with non-positive fanout");
    if (!network->default_delay) {
        delay_network_alloc(network);
        return 0.0;
    }

    /* within the table */
    delay_network_t* record = network->default_delay;
    int count = record->wire_load_count;
    if (fanout_count <= count)
        return array_item(double, record->wire_loads, fanout_count - 1);

    /* beyond it: the slope, else the last entries extrapolated */
    if (record->wire_load_slope > 0.0)
        return record->wire_load_slope * fanout_count;
    if (count == 0)
        return 0.0;
    double last = array_item(double, record->wire_loads, count - 1);
    if (count == 1)
        return last;
    double before = array_item(double, record->wire_loads, count - 2);
    return last * (fanout_count - count + 1) - before * (fanout_count - count);
}

void delay_print_wire_loads(network_t* network, FILE* stream) {
    delay_network_t* record = delay_network_record(network);
    fprintf(stream, "\t\twire_load slope= ");
    if (delay_given(record->wire_load_slope))
        fprintf(stream, "%5.3f\n", record->wire_load_slope);
    else
        fprintf(stream, "UNSET \n");
    if (record->wire_load_count < 1)
        return;
    fprintf(stream, "\t\tfanout(wire_load)=");
    for (int i = 1; i <= record->wire_load_count; i++)
        fprintf(stream, "  %d(%5.3f)", i, array_item(double, record->wire_loads, i - 1));
    fprintf(stream, "\n");
}

namespace {

// The keyword, then " %4.2f" for every entry and a newline, through the
// line-breaking writer; nothing without a table.
void print_netlist_wire_loads(network_t* network, FILE* stream, const char* keyword) {
    delay_network_t* record = network->default_delay;
    if (!record || !record->wire_loads)
        return;
    io_fputs_break(stream, keyword);
    for (int i = 0; i < record->wire_load_count; i++)
        io_fprintf_break(stream, " %4.2f", array_item(double, record->wire_loads, i));
    io_fputc_break(stream, '\n');
}

} // namespace

void delay_print_blif_wire_loads(network_t* network, FILE* stream) {
    print_netlist_wire_loads(network, stream, ".wire");
}

void delay_print_slif_wire_loads(network_t* network, FILE* stream) {
    print_netlist_wire_loads(network, stream, ".global_attribute wire");
}
