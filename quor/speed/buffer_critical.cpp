// The critical window of the buffering, the defaults of unspecified primary
// input drives and output loads, and the check that a new gate version
// does not hurt the gate's other inputs.
#include <algorithm>

#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"

// Sets the slack at or below which buf_critical calls a node critical, taken from the worst edge
// over the primary outputs. A worst slack of -3 with an epsilon of 0.5 gives -2.5, so nodes within
// 0.5 of the worst are included.
void set_buf_thresh(network_t* network, buf_options_t* options) {
    double smallest = BUF_LARGE_REQ_TIME;
    lsGen_t* gen;
    node_t* po;
    foreach_primary_output(network, gen, po) {
        delay_time_t slack = delay_slack_time(po);
        smallest = std::min(smallest, std::min(slack.rise, slack.fall));
    }
    // If even the worst slack is positive, the threshold drops to -1, which keeps nodes with small
    // positive slack out of the window. A worst slack of exactly 0 still opens a window of
    // epsilon.
    options->crit_slack = smallest > 0.0 ? -1.0 : smallest + options->epsilon;
}

int buf_critical(node_t* node, buf_options_t* options) {
    // One edge at or below the threshold is enough.
    delay_time_t slack = delay_slack_time(node);
    return options->crit_slack >= slack.rise || options->crit_slack >= slack.fall;
}

// Both tables are created here and handed to the caller. Their keys are the nodes whose values
// were filled in, which tells assumed values from given ones.
void buf_set_pipo_defaults(network_t* network, buf_options_t* options, st_table_t** po_table,
                           st_table_t** pi_table) {
    *po_table = st_init_table(st_ptrcmp, st_ptrhash);
    *pi_table = st_init_table(st_ptrcmp, st_ptrhash);

    /* the defaults: the second-smallest inverter, or the only one */
    double load = 1.0;
    delay_time_t drive = sp_unit_fanout_drive;
    if (options->model == DELAY_MODEL_MAPPED && options->num_inverters > 0) {
        // With 4 inverters this picks index 2, and with a single one index 0.
        int index = options->num_inverters - (options->num_inverters >= 2 ? 2 : 1);
        load = options->buffers[index]->load;
        drive = options->buffers[index]->drive;
    }

    lsGen_t* gen;
    node_t* node;
    foreach_primary_output(network, gen, node) {
        // A negative parameter means that no value was given.
        if (delay_get_parameter(node, DELAY_OUTPUT_LOAD) < 0.0) {
            delay_set_parameter(node, DELAY_OUTPUT_LOAD, load);
            st_insert(*po_table, (char*)node, nullptr);
        }
    }
    if (options->warn_defaults)
        fprintf(quorout, "WARNING: Unspecified primary output loads assumed to be %6.4f\n", load);

    foreach_primary_input(network, gen, node) {
        // If either edge is missing, both are overwritten, so a drive never mixes a given edge
        // with an assumed one.
        if (delay_get_parameter(node, DELAY_DRIVE_RISE) < 0.0 ||
            delay_get_parameter(node, DELAY_DRIVE_FALL) < 0.0) {
            delay_set_parameter(node, DELAY_DRIVE_RISE, drive.rise);
            delay_set_parameter(node, DELAY_DRIVE_FALL, drive.fall);
            st_insert(*pi_table, (char*)node, nullptr);
        }
    }
    if (options->warn_defaults && (*pi_table)->num_entries > 0)
        fprintf(quorout,
                "WARNING: Unspecified primary input drive assumed to be  (%6.4f:%6.4f)\n",
                drive.rise, drive.fall);
}

// Compares the smallest slack over all inputs before and after the swap, not pin by pin. Old
// slacks of 1 and 4 against new ones of 2 and 2 pass, although the second input loses. With a
// single input there is no other input to hurt.
int buf_failed_slack_test(node_t* node, buf_options_t* options, int version,
                          delay_time_t required, double load) {
    lib_gate_t* gate = lib_gate_of(node);
    if (!gate || node_num_fanin(node) == 1)
        return 0;
    lib_gate_t* replacement = buf_get_gate_version(gate, version);
    if (!replacement)
        return 0;

    double old_slack = BUF_LARGE_REQ_TIME;
    double new_slack = BUF_LARGE_REQ_TIME;
    for (int i = 0; i < node_num_fanin(node); i++) {
        // The same arrival serves both sides of the comparison, so the effect of the new pin loads
        // on the fanins' own delay is not counted.
        delay_time_t arrival = delay_arrival_time(node_get_fanin(node, i));
        delay_time_t wire;
        delay_wire_required_time(node, i, options->model, &wire);
        old_slack = std::min(old_slack, std::min(wire.rise - arrival.rise, wire.fall - arrival.fall));
        delay_pin_t* pin = replacement->delay_info[i];
        // A fresh copy for each pin, because the subtraction rewrites the time in place.
        delay_time_t moved = required;
        sp_subtract_delay(pin->phase, pin->block, pin->drive, load, &moved);
        new_slack = std::min(new_slack, std::min(moved.rise - arrival.rise, moved.fall - arrival.fall));
    }
    if (new_slack >= old_slack)
        return 0;
    if (options->debug > 10) {
        fprintf(quorout, "WARNING: slack increase at other input\n");
        fprintf(quorout, "\tNode %s, gate %s, R=%.3f:%.3f, L=%.3f\n", node_name(node),
                lib_gate_name(replacement), required.rise, required.fall, load);
    }
    return 1;
}
