// Chains of registers built into a network rebuilt from a retiming graph,
// the binding of its nodes to library gates, and the removal of the
// temporary nodes of the graph construction.
#include <cstring>
#include <utility>
#include <vector>

#include "error/error.h"
#include "latch/latch.h"
#include "list/list_ahead.h"
#include "map/map.h"
#include "network/network.h"
#include "network/network_build.h"
#include "quor.h"
#include "retime/retime_internal.h"
#include "util/util.h"

namespace {

// The latch whose input is the node, or null.
latch_t* latch_of_input(node_t* node) {
    if (node->type != NODE_PO)
        return nullptr;
    latch_t* latch = latch_from_node(node);
    return latch && latch->latch_input == node ? latch : nullptr;
}

// A register among the node's fanouts holding `value` at reset: a latch
// input, or (mapped) a flip-flop node in front of one.
latch_t* shared_register(node_t* node, lib_gate_t* flip_flop, int value) {
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) {
        latch_t* latch = latch_of_input(fanout);
        if (!latch && flip_flop && fanout->type == NODE_INTERNAL &&
            lib_gate_of(fanout) == flip_flop && node_num_fanout(fanout) > 0)
            latch = latch_of_input(node_get_fanout(fanout, 0));
        if (latch && latch->initial_value == value) {
            lsFinish(gen);
            return latch;
        }
    }
    return nullptr;
}

// The first latch hung on the node (as re_rebuild_t notes them) holding
// `value` at reset, or null.
latch_t* hung_register(const re_rebuild_t& rebuild, node_t* node, int value) {
    long slot = (long)node->id - rebuild.hung_base;
    if (slot < 0 || slot >= (long)rebuild.hung_first.size())
        return nullptr;
    for (int at = rebuild.hung_first[slot]; at >= 0; at = rebuild.hung[at].next)
        if (rebuild.hung[at].latch->initial_value == value)
            return rebuild.hung[at].latch;
    return nullptr;
}

// Notes a latch just hung on the node.
void note_hung(re_rebuild_t& rebuild, node_t* node, latch_t* latch) {
    long slot = (long)node->id - rebuild.hung_base;
    if (slot >= (long)rebuild.hung_first.size()) {
        rebuild.hung_first.resize(slot + 1, -1);
        rebuild.hung_last.resize(slot + 1, -1);
    }
    int at = (int)rebuild.hung.size();
    rebuild.hung.push_back({latch, -1});
    if (rebuild.hung_last[slot] >= 0)
        rebuild.hung[rebuild.hung_last[slot]].next = at;
    else
        rebuild.hung_first[slot] = at;
    rebuild.hung_last[slot] = at;
}

// A new node bound to the flip-flop gate reading `input`: the buffer in
// front of a latch. The binding gives the node its function and its input,
// so no buffer function is made first only to be replaced; should the
// binding fail, the node is a plain buffer. Its one reader stays the latch
// input made next (chains go on from the latch output, sharing looks past
// it), so the mapped clean-up leaves it as it is and need not look at it.
node_t* add_flip_flop_node(network_t* network, node_t* input, lib_gate_t* flip_flop,
                           re_rebuild_t& rebuild) {
    node_t* node = node_alloc();
    network_add_node(network, node);
    node_t* function = rebuild.bindings.function(flip_flop);
    if (function && function->nin == 1) {
        node_t** fanins = ALLOC(node_t*, 1);
        fanins[0] = input;
        re_bind_in_pin_order(node, flip_flop, function, fanins);
        return node;
    }
    char* formal = lib_gate_num_in(flip_flop) > 0 ? lib_gate_pin_name(flip_flop, 0, 1) : nullptr;
    if (!lib_set_gate(node, flip_flop, &formal, &input, 1)) {
        fprintf(quorerr, "%s", error_string());
        node_t* buffer = node_literal(input, 1);
        node_replace(node, buffer);
    }
    return node;
}

} // namespace

void re_add_register_chain(network_t* network, node_t* source, node_t** fanins, int position,
                           int count, lib_gate_t* flip_flop, int* initial_values,
                           re_rebuild_t& rebuild) {
    node_t* current = source;
    int k = 0;

    /* follow the registers already there while their values agree */
    bool noted = rebuild.hung_base >= 0 && !flip_flop && (long)current->id >= rebuild.hung_base;
    while (k < count) {
        latch_t* latch = noted ? hung_register(rebuild, current, initial_values[k])
                               : shared_register(current, flip_flop, initial_values[k]);
        if (!latch)
            break;
        current = latch->latch_output;
        k++;
    }

    /* the rest of the chain, each register a latch (behind a flip-flop node) */
    for (; k < count; k++) {
        if (flip_flop)
            current = add_flip_flop_node(network, current, flip_flop, rebuild);
        node_t* latch_input = network_add_fake_primary_output(network, current);
        node_t* latch_output = node_alloc();
        network_add_primary_input(network, latch_output);
        latch_t* latch = network_create_new_latch(network, latch_input, latch_output);
        latch->initial_value = latch->current_value = initial_values[k];
        latch->gate = flip_flop;
        if (noted)
            note_hung(rebuild, current, latch);
        current = latch_output;
    }
    fanins[position] = current;
}

void retime_add_latches_to_network(network_t* network, node_t* source, node_t** fanins, int position,
                                   int count, lib_gate_t* flip_flop, int* initial_values) {
    re_rebuild_t rebuild;
    re_add_register_chain(network, source, fanins, position, count, flip_flop, initial_values,
                          rebuild);
}

void retime_lib_set_gate(node_t* node, lib_gate_t* gate, int feedback_position) {
    /* a gate that reads its own output drives a latch read back at the pin */
    if (gate->latch_pin >= 0 && feedback_position >= 0 && feedback_position < node->nin) {
        network_t* network = node->network;
        node_t* feedback = node_alloc();
        network_add_primary_input(network, feedback);
        node_patch_fanin_index(node, feedback_position, feedback);
        node_t* latch_input = network_add_fake_primary_output(network, node);
        latch_t* latch;
        network_create_latch(network, &latch, latch_input, feedback);
        latch->gate = gate;
        latch->synch_type = gate->type;
    }

    /* the pins in order, matched to the fanins in order (on the stack for
       the usual small gates: a binding is made for every register) */
    int count = lib_gate_num_in(gate);
    constexpr int SMALL = 8;
    char* small_formals[SMALL] = {};
    node_t* small_actuals[SMALL] = {};
    std::vector<char*> large_formals;
    std::vector<node_t*> large_actuals;
    char** formals = small_formals;
    node_t** actuals = small_actuals;
    if (count > SMALL) {
        large_formals.resize(count);
        formals = large_formals.data();
    }
    if (node->nin > SMALL) {
        large_actuals.resize(node->nin);
        actuals = large_actuals.data();
    }
    for (int i = 0; i < count; i++)
        formals[i] = lib_gate_pin_name(gate, i, 1);
    for (int i = 0; i < node->nin; i++)
        actuals[i] = node->fanin[i];
    if (node->nin == 0)
        actuals[0] = nullptr;
    if (!lib_set_gate(node, gate, formals, actuals, node->nin))
        fprintf(quorerr, "%s", error_string());
}

void re_delete_temp_nodes(network_t* network) {
    /* the walk over the node list asks for the records a little ahead and
       for their names a little less far */
    std::vector<node_t*> temporaries;
    lsAhead_t<node_t> records(network->nodes, 16), names(network->nodes, 8);
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        if (node_t* ahead = records.step())
            __builtin_prefetch(&ahead->name);
        if (node_t* ahead = names.step())
            __builtin_prefetch(ahead->name);
        node_t* node = (node_t*)item->data;
        if (node->type == NODE_INTERNAL && node->name && strchr(node->name, ' '))
            temporaries.push_back(node);
    }

    /* every reader reads the first fanin instead */
    lsGen_t* gen;
    for (node_t* temporary : temporaries) {
        node_t* fanin = temporary->nin > 0 ? temporary->fanin[0] : nullptr;
        if (!fanin)
            continue;
        std::vector<std::pair<node_t*, int>> readers;
        node_t* fanout;
        int pin;
        foreach_fanout_pin(temporary, gen, fanout, pin) readers.emplace_back(fanout, pin);
        for (auto [reader, position] : readers)
            node_patch_fanin_index(reader, position, fanin);
        network_delete_node(network, temporary);
    }
}
