// A node copied into a network of its own with its timing environment, and
// the nodes of such a network copied back out as new nodes that read the
// original network.
#include "map/map.h"
#include "network/network.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

constexpr const char* SUBNETWORK_FILE = "speed/sp_network";

void copy_parameter(node_t* from, node_t* to, delay_param_t code) {
    delay_set_parameter(to, code, delay_get_parameter(from, code));
}

// Copies of the network's nodes, every node after all of its fanouts, each
// remembered in its original's copy field (and its gate entered in `gates`).
array_t* copy_nodes(network_t* network, st_table_t* gates) {
    array_t* order = network_dfs_from_input(network);
    array_t* copies = array_make(node_t*, array_length(order));
    for (int i = 0; i < array_length(order); i++) {
        node_t* original = array_item(node_t*, order, i);
        node_t* copy = node_dup(original);
        original->copy = copy;
        if (gates)
            st_insert(gates, (char*)copy, (char*)lib_gate_of(original));
        array_store_last(node_t*, copies, copy);
    }
    array_free(order);
    return copies;
}

} // namespace

int speed_delay_parameters_dup(node_t* from, node_t* to, speed_options_t* options,
                               int use_speed_arrivals) {
    /* the terminal's drive and load limit */
    copy_parameter(from, to, DELAY_BLOCK_RISE);
    copy_parameter(from, to, DELAY_DRIVE_RISE);
    copy_parameter(from, to, DELAY_BLOCK_FALL);
    copy_parameter(from, to, DELAY_DRIVE_FALL);
    copy_parameter(from, to, DELAY_MAX_INPUT_LOAD);

    /* an output drives what the node drove; an input arrives when it did */
    if (to->type == NODE_PO)
        delay_set_parameter(to, DELAY_OUTPUT_LOAD, delay_load(from));
    if (to->type == NODE_PI) {
        delay_time_t arrival;
        if (use_speed_arrivals)
            speed_delay_arrival_time(from, options, &arrival);
        else
            arrival = delay_arrival_time(from);
        delay_set_parameter(to, DELAY_ARRIVAL_RISE, arrival.rise);
        delay_set_parameter(to, DELAY_ARRIVAL_FALL, arrival.fall);
    }
    return 1;
}

network_t* speed_network_create_from_node(node_t* node, speed_options_t* options,
                                          int use_speed_arrivals) {
    network_t* sub = network_create_from_node(node);
    lsGen_t* gen;
    node_t* terminal;
    foreach_primary_output(sub, gen, terminal) {
        if (!speed_delay_parameters_dup(node, terminal, options, use_speed_arrivals))
            fail(SUBNETWORK_FILE, 69, "Duplication of output parameters ");
    }
    foreach_primary_input(sub, gen, terminal) {
        node_t* fanin = name_to_node(node, terminal->name);
        if (fanin && !speed_delay_parameters_dup(fanin, terminal, options, use_speed_arrivals))
            fail(SUBNETWORK_FILE, 77, "Duplication of input parameters ");
    }
    return sub;
}

array_t* network_and_node_to_array(network_t* subnetwork, node_t* node, st_table_t* gates) {
    array_t* copies = copy_nodes(subnetwork, gates);

    /* the copies read each other, and the node's fanins for the inputs */
    for (int i = 0; i < array_length(copies); i++) {
        node_t* copy = array_item(node_t*, copies, i);
        for (int j = 0; j < copy->nin; j++) {
            node_t* fanin = copy->fanin[j];
            if (fanin->type == NODE_PI) {
                copy->fanin[j] = name_to_node(node, fanin->name);
                if (!copy->fanin[j])
                    fail(SUBNETWORK_FILE, 153, "Failed to retrieve the original node");
            } else {
                copy->fanin[j] = fanin->copy;
            }
        }
    }
    return copies;
}

array_t* network_to_array(network_t* network) {
    array_t* copies = copy_nodes(network, nullptr);
    for (int i = 0; i < array_length(copies); i++) {
        node_t* copy = array_item(node_t*, copies, i);
        for (int j = 0; j < copy->nin; j++)
            copy->fanin[j] = copy->fanin[j]->copy;
    }
    for (int i = 0; i < array_length(copies); i++)
        fanin_add_fanout(array_item(node_t*, copies, i));
    return copies;
}
