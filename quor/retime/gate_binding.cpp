// Binding the nodes of a rebuilt network to library gates whose function
// reads the gate's inputs in pin order: the pins are matched once per gate
// instead of by name for every node.
#include "map/map.h"
#include "network/network.h"
#include "retime/retime_internal.h"

namespace {

// The node computing the gate's function when it reads exactly the gate's
// inputs, in pin order, and the gate has no feedback pin; else null.
node_t* function_in_pin_order(lib_gate_t* gate) {
    if (!gate || gate->latch_pin >= 0 || network_num_po(gate->network) < 1)
        return nullptr;
    node_t* function = node_get_fanin(network_get_po(gate->network, 0), 0);
    if (function->nin != network_num_pi(gate->network))
        return nullptr;
    for (int i = 0; i < function->nin; i++)
        if (function->fanin[i] != network_get_pi(gate->network, i))
            return nullptr;
    return function;
}

} // namespace

node_t* re_gate_bindings_t::function(lib_gate_t* gate) {
    for (const known_t& known : known_)
        if (known.gate == gate)
            return known.function;
    known_.push_back(known_t{gate, function_in_pin_order(gate)});
    return known_.back().function;
}

void re_bind_in_pin_order(node_t* node, lib_gate_t* gate, node_t* function, node_t** fanins) {
    set_family_t* cover = sf_save(function->F);
    if (fanins) {
        node_replace_internal(node, fanins, function->nin, cover);
    } else {
        /* the inputs stay where they are, with their fanout records */
        if (node->F)
            sf_free(node->F);
        node->F = cover;
        node_invalid(node);
        node->fanin_changed = 1;
    }
    map_alloc(node);
    map_record_of(node)->gate = gate;
}
