// Delays, loads and fanout counts of network nodes seen through latches, the
// given times of terminals, and the flip-flop gate of the library.
#include <algorithm>
#include <utility>
#include <vector>

#include "clock/clock.h"
#include "delay/delay.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "retime/retime_internal.h"

// Reads timing and load figures for retiming off the network's nodes. The fanout queries hand
// shared helpers a test that finds the latch end behind a reader, either directly or through a
// node bound to the flip-flop gate. That gate is passed in by the caller, and null turns the
// second route off. Gate delay comes from simulating each pin in turn, and terminal times become
// single signed numbers relative to a clock edge.
const char* re_vertex_name(re_node_t* vertex) {
    return vertex->node ? node_name(vertex->node) : "REG_SHAR_NODE";
}

lib_gate_t* retime_flip_flop(int latch_type) {
    library_t* library = lib_get_library();
    if (!library)
        return nullptr;
    return lib_choose_smallest_latch(library, RETIME_DFF_EQUATION, latch_type);
}

int retime_is_flip_flop_node(node_t* node, lib_gate_t* flip_flop) {
    if (!flip_flop || node->type != NODE_INTERNAL || lib_gate_of(node) != flip_flop)
        return 0;
    // Fanout 0 is read below, so a node without readers must leave here.
    if (node_num_fanout(node) == 0)
        return 0;
    return network_latch_end(node_get_fanout(node, 0)) != nullptr;
}

node_t* retime_network_latch_end(node_t* node, lib_gate_t* flip_flop) {
    if (node_t* end = network_latch_end(node))
        return end;
    // The flip-flop node's own first reader leads to the latch, so one step further is enough.
    if (retime_is_flip_flop_node(node, flip_flop))
        return network_latch_end(node_get_fanout(node, 0));
    return nullptr;
}

double re_pin_load(node_t* fanout, int pin) {
    if (fanout->type == NODE_INTERNAL) {
        delay_pin_t* record = lib_get_pin_delay(fanout, pin);
        return record ? record->load : 0.0;
    }
    // An output with no load set counts as 0.0, as does a gate pin without a delay record.
    double load = 0.0;
    if (fanout->type == NODE_PO && delay_get_po_load(fanout, &load))
        return load;
    return 0.0;
}

double retime_get_gate_load(node_t* node, lib_gate_t* flip_flop) {
    return re_gate_load(
        node, [flip_flop](node_t* fanout) { return retime_network_latch_end(fanout, flip_flop); });
}

int retime_node_num_fanout(node_t* node) {
    return re_count_fanouts(
        node, [](node_t* fanout) { return retime_network_latch_end(fanout, nullptr); });
}

double retime_simulate_gate(lib_gate_t* gate, double load) {
    int inputs = lib_gate_num_in(gate);
    // Also the result for a gate without inputs, since the loop then never runs.
    double worst = -10000.0;
    std::vector<delay_time_t> arrivals(std::max(inputs, 0));
    std::vector<delay_time_t*> pointers(std::max(inputs, 0));
    for (int i = 0; i < inputs; i++)
        pointers[i] = &arrivals[i];

    /* one pin at a time arrives at 0, the others never */
    for (int pin = 0; pin < inputs; pin++) {
        for (int i = 0; i < inputs; i++)
            arrivals[i].rise = arrivals[i].fall = i == pin ? 0.0 : -10000.0;
        delay_time_t out = delay_map_simulate(inputs, pointers.data(), gate->delay_info, load);
        worst = std::max(worst, std::max(out.rise, out.fall));
    }
    return worst;
}

double retime_get_user_constraint(node_t* node) {
    clock_edge_t edge;
    int after_edge;
    if (!delay_get_synch_edge(node, &edge, &after_edge))
        return RETIME_NOT_SET;
    delay_time_t time;
    // The later transition counts for an arrival: rise 2 and fall 3 give 3 after the edge, but -2
    // before it.
    if (node->type == NODE_PI && delay_get_pi_arrival_time(node, &time))
        return after_edge ? std::max(time.rise, time.fall) : -std::min(time.rise, time.fall);
    // The tighter transition counts for a requirement: rise 2 and fall 3 give 2 after the edge, -3
    // before it.
    if (node->type == NODE_PO && delay_get_po_required_time(node, &time))
        return after_edge ? std::min(time.rise, time.fall) : -std::max(time.rise, time.fall);
    return RETIME_NOT_SET;
}
