// Library gates of buffered nodes: binding and rebinding gates, the
// versions of a gate within its class, and buffering units turned into
// chains of bound nodes.
#include <algorithm>
#include <vector>

#include "error/error.h"
#include "map/map.h"
#include "network/network.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// Binds `gate` to `node`, pin i of `names_of` taken by the node's fanin i.
void bind_by_pins(node_t* node, lib_gate_t* names_of, lib_gate_t* gate) {
    int count = node_num_fanin(node);
    std::vector<char*> formals(count + 1);
    std::vector<node_t*> actuals(count + 1);
    for (int i = 0; i < count; i++) {
        formals[i] = lib_gate_pin_name(names_of, i, 1);
        actuals[i] = node_get_fanin(node, i);
    }
    lib_set_gate(node, gate, formals.data(), actuals.data(), count);
}

void mark_bound(node_t* node, lib_gate_t* gate) {
    buffer_t* buffer = buffer_of(node);
    buffer->kind = BUF_KIND_GATE;
    buffer->impl = gate;
    buffer->pin = 0;
}

} // namespace

void buf_add_implementation(node_t* node, lib_gate_t* gate) {
    bind_by_pins(node, gate, gate);
    mark_bound(node, gate);
}

void sp_replace_lib_gate(node_t* node, lib_gate_t* old_gate, lib_gate_t* new_gate) {
    bind_by_pins(node, old_gate, new_gate);
}

lib_gate_t* buf_get_gate_version(lib_gate_t* gate, int k) {
    lib_gate_t* version = nullptr;
    lsGen_t* gen = lib_gen_gates(lib_gate_class(gate));
    lsGeneric data;
    for (int i = 0; lsNext(gen, &data, nullptr) == LS_OK; i++) {
        if (i == k) {
            version = (lib_gate_t*)data;
            break;
        }
    }
    lsFinish(gen);
    return version;
}

void sp_set_inverter(node_t* node, node_t* fanin, lib_gate_t* gate) {
    char* formal = lib_gate_pin_name(gate, 0, 1);
    lib_set_gate(node, gate, &formal, &fanin, 1);
}

void sp_implement_buffer_chain(network_t* network, node_t* node) {
    buffer_t* buffer = buffer_of(node);
    if (node->type == NODE_PI || buffer->kind != BUF_KIND_IMPL)
        return;
    buf_impl_t* impl = (buf_impl_t*)buffer->impl;
    if (impl->num_gates < 1 || !impl->gates[0])
        return;

    /* the first gate on the node itself */
    sp_set_inverter(node, node_get_fanin(node, 0), impl->gates[0]);
    mark_bound(node, impl->gates[0]);
    if (impl->num_gates == 1)
        return;

    /* the rest of the chain behind it, taking over its fanouts */
    std::vector<node_t*> fanouts = node_fanouts(node);
    node_t* last = node;
    for (int i = 1; i < impl->num_gates; i++) {
        node_t* next = node_literal(last, 1);
        network_add_node(network, next);
        sp_set_inverter(next, last, impl->gates[i]);
        mark_bound(next, impl->gates[i]);
        last = next;
    }
    for (node_t* fanout : fanouts)
        node_patch_fanin(fanout, node, last);
}

int buf_load_constraint_met(node_t* node) {
    if (!node)
        return 1;
    buffer_t* buffer = buffer_of(node);
    if (buffer->kind == BUF_KIND_GATE) {
        lib_gate_t* gate = (lib_gate_t*)buffer->impl;
        return buffer->load < delay_get_load_limit(gate->delay_info[std::max(buffer->pin, 0)]);
    }
    if (buffer->kind == BUF_KIND_IMPL)
        return buffer->load < ((buf_impl_t*)buffer->impl)->max_load;
    return 1;
}
