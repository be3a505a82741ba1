// Binding the nodes of a rebuilt network to library gates whose function
// reads the gate's inputs in pin order: the pins are matched once per gate
// instead of by name for every node.
#include <cstring>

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

// 1 when the covers hold the same sets in the same order.
bool same_cover(const set_family_t* A, const set_family_t* B) {
    return A->count == B->count && A->sf_size == B->sf_size && A->set_words == B->set_words &&
           A->active_sets == B->active_sets &&
           memcmp(A->data, B->data, sizeof(unsigned int) * (std::size_t)A->count * A->set_words) ==
               0;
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
    if (fanins) {
        node_replace_internal(node, fanins, function->nin, sf_save(function->F));
    } else {
        /* the inputs stay where they are, with their fanout records; a
           cover that is the function's already (a copy of a node bound so)
           is kept */
        if (!node->F || !same_cover(node->F, function->F)) {
            if (node->F)
                sf_free(node->F);
            node->F = sf_save(function->F);
        }
        node_invalid(node);
        node->fanin_changed = 1;
    }
    map_alloc(node);
    map_record_of(node)->gate = gate;
}
