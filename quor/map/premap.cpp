// Premapping of a subject graph: constants merged, every node bound to a
// base gate of the library without changing its function, the graph timed
// with the library delay model, and the records made ready for covering.
#include <algorithm>
#include <vector>

#include "error/error.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "util/util.h"
#include "util/util_small_buffer.h"

namespace {

constexpr const char* premap_file = "map/premap";

// The gates premapping binds subject nodes to.
struct base_gates_t {
    lib_gate_t* two_input; // NAND or NOR gate
    bool bindable;         // two_input has the subject graph's own form
    lib_gate_t* inverter;
    lib_gate_t* zero;
    lib_gate_t* one;
};

// The base gates, or false with the message of the first one missing. The
// two-input gate is the library's own form when it has one; otherwise the
// first gate found serves for timing only.
bool find_base_gates(library_t* library, base_gates_t* gates) {
    const char* own_form = library->nand_flag ? "f=!(a*b);" : "f=!(a+b);";
    gates->two_input = choose_smallest_gate(library, own_form);
    gates->bindable = gates->two_input != nullptr;
    for (const char* equation : {"f=!(a*b);", "f=!(a+b);", "f=a*b;", "f=a+b;"}) {
        if (gates->two_input)
            break;
        gates->two_input = choose_smallest_gate(library, equation);
    }
    if (!gates->two_input) {
        error_append("library error: cannot find 2-input nand-gate\n");
        return false;
    }
    gates->inverter = choose_smallest_gate(library, "f=!a;");
    if (!gates->inverter) {
        error_append("library error: cannot find inverter\n");
        return false;
    }
    gates->zero = choose_smallest_gate(library, "f=0;");
    if (!gates->zero) {
        error_append("library error: cannot find constant 0 cell\n");
        return false;
    }
    gates->one = choose_smallest_gate(library, "f=1;");
    if (!gates->one) {
        error_append("library error: cannot find constant 1 cell\n");
        return false;
    }
    return true;
}

// Binds the gate to the node, its fanins on the gate's pins in order.
void bind_gate(node_t* node, lib_gate_t* gate) {
    int count = node_num_fanin(node);
    util_small_buffer_t<char*, 4> formals(count);
    util_small_buffer_t<node_t*, 4> actuals(count);
    for (int i = 0; i < count; i++) {
        formals[i] = lib_gate_pin_name(gate, i, 1);
        actuals[i] = node_get_fanin(node, i);
    }
    if (!lib_set_gate(node, gate, formals.data(), actuals.data(), count))
        fail(premap_file, __LINE__, "lib_set_gate cannot fail");
}

// Records the gate for timing only: the node keeps its function.
void record_gate(node_t* node, lib_gate_t* gate) {
    map_t* record = map_record_of(node);
    record->gate = gate;
    record->ninputs = node_num_fanin(node);
    record->fanin_binding = nodevec_dup(node->fanin, node->nin);
}

void bind_node(node_t* node, const base_gates_t& gates) {
    switch (node_num_fanin(node)) {
    case 0:
        bind_gate(node, node_function(node) == FUNC_ZERO ? gates.zero : gates.one);
        break;
    case 1:
        bind_gate(node, gates.inverter);
        break;
    case 2:
        if (gates.bindable)
            bind_gate(node, gates.two_input);
        else
            record_gate(node, gates.two_input);
        break;
    default:
        fail(premap_file, __LINE__, "node with more than two fanins in premapping");
    }
}

// A constant node: bound to its constant cell, it is covered already and
// the covering never visits it.
bool is_constant_cell(node_t* node) {
    return node_type(node) == NODE_INTERNAL && node_num_fanin(node) == 0;
}

// Costs, arrivals, loads and critical flags from the timing. Inputs and
// constants are where the covers start: an input costs nothing, a constant
// the area of its cell, and both arrive when the timing says; every other
// node is left uncovered until the covering reaches it.
void prepare_record(node_t* node) {
    map_t* record = map_record_of(node);
    if (node_type(node) == NODE_PI) {
        record->cost = 0.0;
        record->arrival = delay_arrival_time(node);
    } else if (is_constant_cell(node)) {
        record->cost = lib_gate_area(record->gate);
        record->arrival = delay_arrival_time(node);
    } else {
        record->cost = -1.0;
        record->arrival = PLUS_INFINITY;
    }
    record->load = delay_load(node);
    delay_time_t slack = delay_slack_time(node);
    record->critical = treemap::global_thresh > std::min(slack.rise, slack.fall) ? 1 : 0;
}

// The nodes of the network whose function is the constant, in list order.
std::vector<node_t*> constant_nodes(network_t* network, node_function_t constant) {
    std::vector<node_t*> nodes;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_INTERNAL && node_function(node) == constant)
            nodes.push_back(node);
    }
    return nodes;
}

} // namespace

void patch_constant_cells(network_t* network) {
    for (node_function_t constant : {FUNC_ZERO, FUNC_ONE}) {
        std::vector<node_t*> nodes = constant_nodes(network, constant);
        for (size_t i = 1; i < nodes.size(); i++) {
            for (node_t* fanout : node_fanouts(nodes[i]))
                node_patch_fanin(fanout, nodes[i], nodes[0]);
            network_delete_node(network, nodes[i]);
        }
    }
}

int do_tree_premap(network_t* network, library_t* library) {
    /* 1: fresh records */
    map_setup_network(network);

    /* 2: the base gates */
    base_gates_t gates;
    if (!find_base_gates(library, &gates))
        return 0;

    /* 3: every internal node bound by its fanin count */
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_INTERNAL)
            bind_node(node, gates);
    }

    /* 4: the timing of the subject graph */
    if (!delay_trace(network, DELAY_MODEL_LIBRARY))
        return 0;

    /* 5: costs, arrivals, loads and critical flags */
    foreach_node(network, gen, node) prepare_record(node);
    return 1;
}
