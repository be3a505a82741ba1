// The virtual network of an annotated network: every gate node drives the
// pins of the gate nodes that bind it, kept in its gate links. Building the
// links, removal of dead nodes, wires and buffers, flattening of inverter
// trees, reconnection of sinks, required times written into links, and the
// debug listing.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

#include "map/fanout_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

map_options_t virtual_network::global = DEFAULT_OPTIONS;

// The links of a node as a list (a walk may not run while the tables change).
std::vector<gate_link_t> gate_links_of(node_t* node) {
    std::vector<gate_link_t> links;
    gate_link_t link;
    for (int more = gate_link_first(node, &link); more; more = gate_link_next(node, &link))
        links.push_back(link);
    return links;
}

namespace {

map_t* record(node_t* node) { return map_record_of(node); }

void put_link(node_t* source, node_t* sink, int pin, double load, delay_time_t required) {
    gate_link_t link = {sink, pin, load, required};
    gate_link_put(source, &link);
}

void delete_link(node_t* source, node_t* sink, int pin) {
    gate_link_t link = {sink, pin, 0.0, ZERO_DELAY};
    gate_link_remove(source, &link);
}

int is_internal_gate_node(node_t* node) {
    return (node->type == NODE_INTERNAL || node->type == NODE_UNASSIGNED) && record(node)->gate;
}

// The node's annotation cleared: no gate, no binding, no links.
void clear_annotation(node_t* node) {
    map_t* r = record(node);
    r->load = 0.0;
    r->required = MINUS_INFINITY;
    r->gate = nullptr;
    r->ninputs = 0;
    FREE(r->fanin_binding);
    gate_link_delete_all(node);
}


// Every sink of node reconnected to source.
void reconnect_sinks(node_t* node, node_t* source) {
    for (gate_link_t& link : gate_links_of(node))
        virtual_network_add_to_gate_link(source, &link);
}

void do_remove_wires(node_t* node) {
    map_t* r = record(node);
    if (!r || !r->gate || strcmp(lib_gate_name(r->gate), "**wire**") != 0)
        return;
    node_t* source = r->fanin_binding[0];
    reconnect_sinks(node, source);
    if (node->type != NODE_INTERNAL)
        return;
    for (int j = 0; j < r->ninputs; j++)
        delete_link(r->fanin_binding[j], node, j);
    clear_annotation(node);
}

// Bypasses a combinational buffer node: its sinks and its network fanouts
// go to its fanin, and the node leaves the network.
void remove_buffers(node_t* node) {
    map_t* r = record(node);
    if (node_function(node) != FUNC_BUF || !r || !r->gate || r->gate->type != 4)
        return;
    node_t* fanin = node->fanin[0];
    delete_link(fanin, node, 0);
    reconnect_sinks(node, fanin);
    for (node_t* fanout : node_fanouts(node))
        node_patch_fanin(fanout, node, fanin);
    network_delete_node(node->network, node);
}

int is_sequential_gate(lib_gate_t* gate) { return gate && gate->type != 4 && gate->type != 6; }

int has_gate(node_t* node) { return record(node) && record(node)->gate; }

// Step 2: among the inverter fanouts, the first, replaced by a later one
// when it has no gate or the later one roots a gate of several inputs.
node_t* choose_complement(node_t* source) {
    node_t* chosen = nullptr;
    for (node_t* fanout : node_fanouts(source)) {
        if (node_function(fanout) != FUNC_INV)
            continue;
        if (!chosen || !has_gate(chosen) || (has_gate(fanout) && lib_gate_num_in(record(fanout)->gate) >= 2))
            chosen = fanout;
    }
    return chosen;
}

// Step 3: the inverters below an inverter, the sets alternating by level.
void extract_local_virtual_network_rec(node_t* inverter, int level, std::vector<node_t*>* sets) {
    for (node_t* fanout : node_fanouts(inverter)) {
        if (node_function(fanout) != FUNC_INV || !has_gate(fanout))
            continue;
        std::vector<node_t*>& set = sets[level % 2];
        if (std::find(set.begin(), set.end(), fanout) == set.end())
            set.push_back(fanout);
        extract_local_virtual_network_rec(fanout, level + 1, sets);
    }
}

int contains(const std::vector<node_t*>& set, node_t* node) {
    return std::find(set.begin(), set.end(), node) != set.end();
}

// Step 5: a representative without sinks of its own phase.
int is_idle(node_t* node, const std::vector<node_t*>& opposite) {
    if (!node || !record(node)->gate_link || gate_link_is_empty(node))
        return 1;
    for (gate_link_t& link : gate_links_of(node))
        if (!contains(opposite, link.sink))
            return 0;
    return 1;
}

// node becomes an inverter of driver bound to the default inverter.
void bind_default_inverter(node_t* node, node_t* driver) {
    map_t* r = record(node);
    r->gate = lib_get_default_inverter();
    FREE(r->fanin_binding);
    r->fanin_binding = ALLOC(node_t*, 1);
    r->fanin_binding[0] = driver;
    r->ninputs = 1;
    put_link(driver, node, 0, 0.0, MINUS_INFINITY);
}

void do_flatten(node_t* source) {
    node_function_t function = node_function(source);
    switch (function) {
    case FUNC_PI:
    case FUNC_AND:
    case FUNC_OR:
    case FUNC_COMPLEX:
        break;
    case FUNC_BUF:
    case FUNC_INV:
    case FUNC_PO:
    case FUNC_ZERO:
    case FUNC_ONE:
    case FUNC_UNDEFINED:
        return;
    default:
        fail("map/virtual_network", __LINE__, "unexpected node function");
    }
    /* 1: sources feeding sequential gates stay as they are */
    for (node_t* fanout : node_fanouts(source))
        if (record(fanout) && is_sequential_gate(record(fanout)->gate))
            return;

    /* 2: the complement inverter */
    node_t* complement = choose_complement(source);
    record(source)->complement_node = complement;
    if (!complement)
        return;

    /* 3: the inverter tree by polarity (0 positive, 1 negative) */
    std::vector<node_t*> sets[2];
    for (node_t* fanout : node_fanouts(source)) {
        if (node_function(fanout) != FUNC_INV)
            continue;
        if (has_gate(fanout) && !contains(sets[1], fanout))
            sets[1].push_back(fanout);
        extract_local_virtual_network_rec(fanout, 0, sets);
    }
    sets[1].erase(std::remove(sets[1].begin(), sets[1].end(), complement), sets[1].end());

    /* 4: sinks reconnected to the representative of their phase */
    for (node_t* node : sets[0])
        if (!contains(sets[1], node))
            reconnect_sinks(node, source);
    for (node_t* node : sets[1])
        if (!contains(sets[0], node))
            reconnect_sinks(node, complement);

    /* 5-6: both phases available */
    if (!has_gate(complement) && !is_idle(complement, sets[0])) {
        bind_default_inverter(complement, source);
    } else if (has_gate(complement) && lib_gate_num_in(record(complement)->gate) > 1 && !has_gate(source) &&
               source->type != NODE_PI && !is_idle(source, sets[1])) {
        bind_default_inverter(source, complement);
    }

    /* 7: the inverters of the tree leave the virtual network */
    for (int k = 0; k < 2; k++)
        for (node_t* node : sets[k])
            virtual_network_remove_node(node, 1);
}

} // namespace

void virtual_network_add_to_gate_link(node_t* source, gate_link_t* link) {
    node_t* sink = link->sink;
    map_t* r = record(sink);
    if (sink->type == NODE_PO) {
        if (!r->fanin_binding || r->ninputs < 1) {
            FREE(r->fanin_binding);
            r->fanin_binding = ALLOC(node_t*, 1);
            r->ninputs = 1;
        }
        r->fanin_binding[0] = source;
    } else {
        r->fanin_binding[link->pin] = source;
    }
    gate_link_put(source, link);
}

void virtual_network_remove_node(node_t* node, int recursive) {
    if (!is_internal_gate_node(node))
        return;
    map_t* r = record(node);
    for (int j = 0; j < r->ninputs; j++) {
        node_t* binding = r->fanin_binding[j];
        delete_link(binding, node, j);
        if (recursive && gate_link_is_empty(binding) && is_internal_gate_node(binding))
            virtual_network_remove_node(binding, 1);
    }
    clear_annotation(node);
}

void virtual_network_setup_gate_links(network_t* network, map_options_t options) {
    virtual_network::global = options;
    /* 1: no links anywhere */
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        gate_link_free(node);
        gate_link_init(node);
    }

    /* 2: every node after its fanouts */
    array_t* order = network_dfs_from_input(network);
    std::vector<node_t*> dead;
    for (int i = 0; i < array_length(order); i++) {
        node = array_item(node_t*, order, i);
        map_t* r = record(node);
        if (node->type == NODE_PO) {
            put_link(map_po_get_fanin(node), node, -1, 0.0, MINUS_INFINITY);
        } else if (!r->gate) {
            continue;
        } else if (!gate_link_is_empty(node)) {
            for (int j = 0; j < r->ninputs; j++)
                put_link(r->fanin_binding[j], node, j, 0.0, MINUS_INFINITY);
        } else {
            dead.push_back(node);
        }
    }
    array_free(order);

    /* 3: the dead gate nodes */
    for (node_t* n : dead)
        virtual_network_remove_node(n, 1);
}

void virtual_network_remove_wires(network_t* network) { bin_for_all_nodes_outputs_first(network, do_remove_wires); }

void virtual_network_flatten(network_t* network) {
    bin_for_all_nodes_inputs_first(network, remove_buffers);
    bin_for_all_nodes_inputs_first(network, do_flatten);
}

void virtual_network_update_link_required_times(node_t* node, delay_time_t* required) {
    map_t* r = record(node);
    if (node->type == NODE_PO) {
        if (node->nin == 0)
            return;
        gate_link_t link = {node, -1, 0.0, ZERO_DELAY};
        node_t* driver = map_po_get_fanin(node);
        gate_link_get(driver, &link);
        link.required = r->required;
        gate_link_put(driver, &link);
        return;
    }
    for (int i = 0; i < r->ninputs; i++) {
        gate_link_t link = {node, i, 0.0, ZERO_DELAY};
        gate_link_get(r->fanin_binding[i], &link);
        link.required = required[i];
        gate_link_put(r->fanin_binding[i], &link);
    }
}

void virtual_network_check(network_t* network) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        map_t* r = record(node);
        if (!r)
            continue;
        for (int j = 0; j < r->ninputs; j++)
            (void)r->fanin_binding[j];
        if (r->gate_link)
            gate_links_of(node);
    }
}

void fanout_print_node(node_t* node) {
    map_t* r = record(node);
    fprintf(quorout, "node: %s(0x%x)\n", node_name(node), (unsigned)(uintptr_t)node);
    fprintf(quorout, "l(%2.2f) ", r->load);
    fprintf(quorout, "a(%2.2f,%2.2f) ", r->arrival.rise, r->arrival.fall);
    fprintf(quorout, "r(%2.2f,%2.2f)\n", r->required.rise, r->required.fall);
    if (node->type == NODE_PI) {
        fprintf(quorout, "PI\n");
    } else if (node->type == NODE_PO) {
        fprintf(quorout, "PO\n");
    } else if (r->gate) {
        fprintf(quorout, "gate(%s) ", lib_gate_name(r->gate));
        for (int j = 0; j < r->ninputs; j++)
            fprintf(quorout, "%s(0x%x) ", node_name(r->fanin_binding[j]), (unsigned)(uintptr_t)r->fanin_binding[j]);
        fprintf(quorout, "\n");
    } else {
        fprintf(quorout, "no gate\n");
    }
    if (!r->gate_link) {
        fprintf(quorout, "no gate link\n");
        return;
    }
    if (gate_link_is_empty(node)) {
        fprintf(quorout, "empty gate link\n");
        return;
    }
    for (gate_link_t& link : gate_links_of(node)) {
        fprintf(quorout, "--> node: %s(0x%x) ", node_name(link.sink), (unsigned)(uintptr_t)link.sink);
        fprintf(quorout, "pin: %d ", link.pin);
        fprintf(quorout, "l(%2.2f) ", link.load);
        fprintf(quorout, "r(%2.2f,%2.2f)\n", link.required.rise, link.required.fall);
    }
}

void fanout_print_network(network_t* network) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node)
            fanout_print_node(node);
    }
}
