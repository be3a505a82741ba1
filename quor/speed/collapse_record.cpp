// The record that carries one chosen region through the restructuring
// engine, and the correction of a region's output arrival for an inverter
// at its root.
#include <vector>

#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// Region inputs feed region nodes of names the source no longer has: their
// load is the region's own, and the input's arrival is lowered by what that
// load costs its driver.
void correct_input_arrivals(collapse_record_t* record, network_t* source) {
    delay_model_t model = record->options->model;
    lsGen_t* gen;
    node_t* old_input;
    foreach_primary_input(record->old_network, gen, old_input) {
        node_t* input = network_find_node(record->network, node_long_name(old_input));
        // Both the copy and the source network must have a node of this name; an input missing
        // from either keeps its arrival.
        node_t* driver = nsp_network_find_node(source, node_long_name(old_input));
        if (!input || !driver)
            continue;
        double load = 0.0;
        lsGen_t* pins;
        node_t* fanout;
        int pin;
        foreach_fanout_pin(old_input, pins, fanout, pin) {
            // Pins of fanouts whose names the source still has are left out of the sum.
            if (!nsp_network_find_node(source, node_long_name(fanout)))
                load += get_pin_delay(fanout, pin, model)->load;
        }
        delay_time_t drive = get_pin_delay(driver, 0, model)->drive;
        // A load of 2.0 on a drive of 0.3:0.2 costs 0.6:0.4, which is then taken off the input's
        // arrival.
        delay_time_t amount = {load * drive.rise, load * drive.fall};
        delay_set_parameter(input, DELAY_ARRIVAL_RISE,
                            delay_get_parameter(input, DELAY_ARRIVAL_RISE) - amount.rise);
        delay_set_parameter(input, DELAY_ARRIVAL_FALL,
                            delay_get_parameter(input, DELAY_ARRIVAL_FALL) - amount.fall);
        // For primary inputs the amount is also kept in the adjust table under the source node.
        // The table owns the allocated value, so an earlier one for the same node is freed before
        // it is replaced.
        if (driver->type == NODE_PI) {
            delay_time_t* stored = ALLOC(delay_time_t, 1);
            *stored = amount;
            char* previous;
            if (st_lookup(record->adjust, (char*)driver, &previous))
                FREE(previous);
            st_insert(record->adjust, (char*)driver, (char*)stored);
        }
    }
}

} // namespace

// The caller owns the result and releases it with nsp_free_collapse_record. The record keeps
// copies of the name and the region, but just borrows the node, the options and the
// transformation.
collapse_record_t* sp_create_collapse_record(node_t* node, weight_info_t* w,
                                             speed_options_t* options, local_trans_t* trans) {
    // ALLOC returns raw memory, so the assignment of an empty record is needed: it leaves names
    // null, which nsp_free_collapse_record relies on.
    collapse_record_t* record = ALLOC(collapse_record_t, 1);
    *record = collapse_record_t{};
    record->name = util_strsav(node_long_name(node));
    record->node = node;
    record->options = options;
    record->trans = trans;
    record->deltas = array_make(double, 0);
    record->adjust = st_init_table(st_ptrcmp, st_ptrhash);
    // The flag becomes 0 when new_speed_is_fanout_po returns 1, and new_speed_adjust_po_arrival
    // then leaves the arrival as it is.
    record->can_invert = 1 - new_speed_is_fanout_po(node);

    /* copies of the region of the transformation's type */
    network_t* region;
    if (trans->type == 1) {
        region = w->fanout_net;
    } else if (trans->type == 2) {
        region = w->dual_net;
        printf("Was rec->old set properly");
    } else {
        region = w->collapse_net;
        record->old_delay = delay_arrival_time(node);
    }
    record->network = speed_network_dup(region);
    if (record->network)
        network_set_name(record->network, node_long_name(node));
    // Copied before the arrivals are corrected, so old_network keeps the uncorrected ones while
    // the correction goes into network.
    record->old_network = speed_network_dup(record->network);

    if (trans->type != 1 && record->network)
        correct_input_arrivals(record, node_network(node));
    return record;
}

// Accepts null. The tables are walked before they are freed, because st_free_table does not
// release what their entries point to.
void nsp_free_collapse_record(collapse_record_t* record) {
    if (!record)
        return;
    network_free(record->network);
    network_free(record->old_network);
    array_free(record->deltas);
    // Only the values are freed here: the keys are nodes of the source network and belong to it.
    st_generator_t* walk = st_init_gen(record->adjust);
    char *key, *value;
    while (st_gen(walk, &key, &value))
        FREE(value);
    st_free_gen(walk);
    st_free_table(record->adjust);
    if (record->names) {
        /* the table owns copies of the terminal names */
        walk = st_init_gen(record->names);
        while (st_gen(walk, &key, &value))
            FREE(key);
        st_free_gen(walk);
        st_free_table(record->names);
    }
    FREE(record->name);
    FREE(record);
}

// Changes t in place, and only outside the mapped model, for a record that may be inverted and
// whose first output is fed by a node with a single fanin.
void new_speed_adjust_po_arrival(collapse_record_t* record, delay_model_t model, delay_time_t* t) {
    if (model == DELAY_MODEL_MAPPED)
        return;
    node_t* po = network_get_po(record->network, 0);
    node_t* root = node_get_fanin(po, 0);
    if (!record->can_invert || node_num_fanin(root) != 1)
        return;
    // The delay attributed to that root node is taken off both edges: an arrival of 5.0:4.8 with a
    // saving of 1.0:0.8 becomes 4.0:4.0.
    delay_time_t saving = nsp_compute_delay_saving(po, root, model);
    t->rise -= saving.rise;
    t->fall -= saving.fall;
    if (record->options->debug > 1)
        fprintf(quorout, "\tINVERTER at the root adjusts %.2f:%-.2f\n", saving.rise, saving.fall);
}
