// The library mode of phase assignment: whether the network is kept mapped,
// its inverter gate, the dual gates of nodes, and a node implemented
// inverted with gates.
#include <vector>

#include "io/io.h"
#include "phase/phase_internal.h"
#include "util/util.h"

namespace {

const char* const phase_lib_source = "phase/phase_lib";

int keep_mapped = 0;
lib_gate_t* inv_gate = nullptr;

// The first gate of least area of a class.
lib_gate_t* smallest_gate(lib_class_t* class_p) {
    lib_gate_t* best = nullptr;
    for (lsHandle_t* item = class_p->gates->first; item; item = item->next) {
        lib_gate_t* gate = (lib_gate_t*)item->data;
        if (!best || lib_gate_area(gate) < lib_gate_area(best))
            best = gate;
    }
    return best;
}

// 1 when every internal node is bound to a gate.
int all_bound(network_t* network) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_INTERNAL && !lib_gate_of(node)) {
            lsFinish(gen);
            return 0;
        }
    }
    return 1;
}

} // namespace

void phase_lib_setup(network_t* network) {
    keep_mapped = 0;
    inv_gate = nullptr;
    library_t* library = lib_get_library();
    if (!library || !all_bound(network))
        return;
    network_t* inverter = read_eqn_string("f = a';");
    lib_class_t* class_p = inverter ? lib_get_class(inverter, library) : nullptr;
    if (inverter)
        network_free(inverter);
    if (!class_p || !(inv_gate = smallest_gate(class_p)))
        return;
    keep_mapped = 1;
}

int phase_keep_mapped() { return keep_mapped; }

lib_gate_t* phase_inv_gate() { return inv_gate; }

lib_gate_t* phase_dual_gate(node_t* node) {
    lib_class_t* dual = lib_class_dual(lib_gate_class(lib_gate_of(node)));
    if (!dual)
        return nullptr;
    lib_gate_t* gate = smallest_gate(dual);
    if (!gate)
        fail(phase_lib_source, __LINE__, "Error, dual class is empty\n");
    return gate;
}

void phase_lib_node_invert(network_t* network, node_t* node) {
    lib_gate_t* dual = phase_dual_gate(node);
    char* inv_pin = lib_gate_pin_name(inv_gate, 0, 1);

    /* an inverter on every fanin */
    std::vector<node_t*> inverters;
    std::vector<char*> formals;
    for (int i = 0; i < node->nin; i++) {
        node_t* inverter = node_alloc();
        node_t* fanin = node->fanin[i];
        lib_set_gate(inverter, inv_gate, &inv_pin, &fanin, 1);
        network_add_node(network, inverter);
        inverters.push_back(inverter);
        formals.push_back(lib_gate_pin_name(dual, i, 1));
    }

    /* the dual gate over them, and the node an inverter of it */
    node_t* complement = node_alloc();
    lib_set_gate(complement, dual, formals.data(), inverters.data(), (int)inverters.size());
    network_add_node(network, complement);
    lib_set_gate(node, inv_gate, &inv_pin, &complement, 1);
}
