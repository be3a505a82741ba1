// A one-output network rebuilt from the BDD of its output's driver, with
// the inputs of each tdc group collapsed into the multiplexers of the
// group's last member.
#include <cstdint>
#include <string>
#include <vector>

#include "delay/delay_internal.h"
#include "delay/tdc_internal.h"
#include "ntbdd/ntbdd.h"
#include "util/util.h"

namespace {

// Collapses every fanout of the input that has a fanout into that
// fanout's first fanout.
void collapse_readers(node_t* input) {
    std::vector<node_t*> readers;
    for (int i = 0; i < node_num_fanout(input); i++)
        readers.push_back(node_get_fanout(input, i));
    for (node_t* reader : readers)
        if (node_num_fanout(reader) > 0)
            node_collapse(node_get_fanout(reader, 0), reader);
}

void copy_pair(node_t* from, node_t* to, delay_param_t rise, delay_param_t fall) {
    double r = delay_get_parameter(from, rise), f = delay_get_parameter(from, fall);
    if (!delay_given(r) || !delay_given(f))
        return;
    delay_set_parameter(to, rise, r);
    delay_set_parameter(to, fall, f);
}

// The arrival and drive of the inputs, the required time and load of the
// outputs, for every terminal found by name in the new network.
void copy_terminal_settings(network_t* from, network_t* to) {
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(from, gen, node) {
        node_t* copy = network_find_node(to, node->name);
        if (!copy)
            continue;
        copy_pair(node, copy, DELAY_ARRIVAL_RISE, DELAY_ARRIVAL_FALL);
        copy_pair(node, copy, DELAY_DRIVE_RISE, DELAY_DRIVE_FALL);
    }
    foreach_primary_output(from, gen, node) {
        node_t* copy = network_find_node(to, node->name);
        if (!copy)
            continue;
        copy_pair(node, copy, DELAY_REQUIRED_RISE, DELAY_REQUIRED_FALL);
        double load = delay_get_parameter(node, DELAY_OUTPUT_LOAD);
        if (delay_given(load))
            delay_set_parameter(copy, DELAY_OUTPUT_LOAD, load);
    }
}

// The BDD of a driver without fanins: a constant, or an input standing
// for itself as the only variable.
void driver_alone_bdd(tdc_state_t* state, node_t* driver, array_t* names) {
    state->manager = ntbdd_start_manager(1);
    if (!state->manager)
        return;
    if (driver->type == NODE_PI) {
        st_insert(state->leaves, (const char*)driver, (char*)(intptr_t)0);
        array_store(char*, names, 0, (char*)node_name(driver));
    }
    state->bdd = ntbdd_node_to_bdd(driver, state->manager, state->leaves);
}

} // namespace

network_t* tdc_factor_network(network_t* network) {
    /* step 1: arrival times under the model */
    delay_trace(network, DELAY_MODEL_TDC);

    /* step 2: the first output's driver, ordered and grouped */
    node_t* output = network_get_po(network, 0);
    node_t* driver = node_get_fanin(output, 0);
    tdc_state_t state;
    state.mode = 2;
    tdc_sort_inputs(&state, driver);
    tdc_group_inputs(&state);

    /* step 3: the BDD as a network, its variables named after the fanins */
    int n = driver->nin;
    array_t* names = array_make(char*, n);
    for (int k = 0; k < n; k++)
        array_store(char*, names, state.index[k], (char*)node_name(driver->fanin[state.order[k]]));
    if (n == 0)
        driver_alone_bdd(&state, driver, names);
    if (!state.bdd) {
        array_free(names);
        tdc_release(&state);
        return nullptr;
    }
    network_t* rebuilt = ntbdd_bdd_single_to_network(state.bdd, "bdd_out", names);
    array_free(names);

    /* step 4: every group's inputs but its last folded into their readers */
    for (const tdc_group_t& group : state.groups)
        for (int k = group.first; k < group.last; k++) {
            node_t* input = network_find_node(rebuilt, node_name(driver->fanin[state.order[k]]));
            if (input)
                collapse_readers(input);
        }

    /* step 5: swept, the output renamed, the wire-load slope copied */
    network_sweep(rebuilt);
    network_change_node_name(rebuilt, network_get_po(rebuilt, 0), util_strsav(output->name));
    delay_set_default_parameter(rebuilt, DELAY_WIRE_LOAD_SLOPE,
                                delay_get_default_parameter(network, DELAY_WIRE_LOAD_SLOPE));

    /* step 6 */
    copy_terminal_settings(network, rebuilt);

    /* step 7 */
    tdc_release(&state);
    return rebuilt;
}
