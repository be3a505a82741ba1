// Building the mapped network from an annotated subject graph: copies of the
// terminals with their timing settings, and a node per chosen match bound to
// the match's gate.
#include <cstring>
#include <vector>

#include "astg/astg.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "util/util.h"

namespace {

constexpr const char* build_file = "map/build_network";

// A copy of a terminal for the new network, its record without gate or
// binding.
node_t* terminal_copy(node_t* node) {
    node_t* copy = node_dup(node);
    map_t* record = map_record_of(copy);
    if (record) {
        record->gate = nullptr;
        FREE(record->fanin_binding);
        record->ninputs = 0;
    }
    map_record_of(node)->mapped_node = copy;
    return copy;
}

void copy_input_settings(node_t* from, node_t* to) {
    delay_time_t time;
    if (delay_get_pi_drive(from, &time)) {
        delay_set_parameter(to, DELAY_DRIVE_RISE, time.rise);
        delay_set_parameter(to, DELAY_DRIVE_FALL, time.fall);
    }
    if (delay_get_pi_arrival_time(from, &time)) {
        delay_set_parameter(to, DELAY_ARRIVAL_RISE, time.rise);
        delay_set_parameter(to, DELAY_ARRIVAL_FALL, time.fall);
    }
}

void copy_output_settings(node_t* from, node_t* to) {
    delay_time_t time;
    if (delay_get_po_required_time(from, &time)) {
        delay_set_parameter(to, DELAY_REQUIRED_RISE, time.rise);
        delay_set_parameter(to, DELAY_REQUIRED_FALL, time.fall);
    }
    double load;
    if (delay_get_po_load(from, &load))
        delay_set_parameter(to, DELAY_OUTPUT_LOAD, load);
}

// The node of the new network implementing the match chosen at `node`.
node_t* build_network_recur(network_t* mapped, node_t* node) {
    map_t* record = map_record_of(node);
    if (record->mapped_node)
        return record->mapped_node;
    lib_gate_t* gate = record->gate;
    if (strcmp(gate->name, "**wire**") == 0) {
        record->mapped_node = build_network_recur(mapped, record->fanin_binding[0]);
        return record->mapped_node;
    }

    /* the gate over the nodes built for its inputs */
    node_t* built = node_alloc();
    built->name = util_strsav(node->name);
    if (node->short_name)
        built->short_name = util_strsav(node->short_name);
    std::vector<char*> formals;
    std::vector<node_t*> actuals;
    for (int i = 0; i < record->ninputs; i++) {
        actuals.push_back(build_network_recur(mapped, record->fanin_binding[i]));
        formals.push_back(lib_gate_pin_name(gate, i, 1));
    }
    if (!lib_set_gate(built, gate, formals.data(), actuals.data(), record->ninputs))
        fail(build_file, __LINE__, "lib_set_gate cannot fail");
    network_add_node(mapped, built);
    record->mapped_node = built;
    return built;
}

} // namespace

network_t* map_build_network(network_t* network) {
    /* 1: nothing built yet */
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (map_t* record = map_record_of(node))
            record->mapped_node = nullptr;
    }

    /* 2: the network with its name, delay defaults and asynchronous graph */
    network_t* mapped = network_alloc();
    network_set_name(mapped, network_name(network));
    delay_network_dup(mapped, network);
    mapped->astg = astg_dup(network->astg);

    /* 3: the inputs */
    foreach_primary_input(network, gen, node) {
        node_t* copy = terminal_copy(node);
        network_add_primary_input(mapped, copy);
        copy_input_settings(node, copy);
    }

    /* 4, 5: the outputs, each over the cover of the node feeding it */
    foreach_primary_output(network, gen, node) {
        node_t* copy = terminal_copy(node);
        node_t** fanin = ALLOC(node_t*, 1);
        fanin[0] = build_network_recur(mapped, map_po_get_fanin(node));
        node_replace_internal(copy, fanin, 1, node->F ? sf_save(node->F) : nullptr);
        network_add_node(mapped, copy);
        copy_output_settings(node, copy);
    }
    return mapped;
}
