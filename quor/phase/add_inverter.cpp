// Inverter insertion: the positive uses of a node all read it through one
// inverter, and the command add_inverter.
#include <vector>

#include "command/command.h"
#include "phase/phase_internal.h"
#include "quor.h"

namespace {

// g = q node + r becomes q (inverter)' + r; 0 when g does not use the
// node's positive phase.
// Whether some cube of g reads the node's positive literal at the node's
// first fanin position: the quotient below is 0 exactly when none does.
bool reads_positive_phase(node_t* node, node_t* g) {
    int position = node_get_fanin_index(g, node);
    if (position < 0)
        return false;
    /* the variable's two parts read 2: the positive part alone */
    int word = (2 * position) / 32 + 1, shift = (2 * position) % 32;
    for (int c = 0; c < g->F->count; c++)
        if (((sf_set(g->F, c)[word] >> shift) & 3u) == 2u)
            return true;
    return false;
}

int route_through_inverter(network_t* network, node_t* node, node_t* g, node_t** inverter) {
    /* most fanouts read only the complement: no division needed */
    if (g->F && !reads_positive_phase(node, g))
        return 0;

    node_t* literal = node_literal(node, 1);
    node_t* r;
    node_t* q = node_div(g, literal, &r);
    node_free(literal);
    if (node_function(q) == FUNC_ZERO) {
        node_free(q);
        node_free(r);
        return 0;
    }

    /* the inverter, made on first need */
    if (!*inverter) {
        *inverter = node_literal(node, 0);
        network_add_node(network, *inverter);
    }

    /* q times the inverter's complement, plus r */
    node_t* through = node_literal(*inverter, 0);
    node_t* product = node_and(q, through);
    node_replace(g, node_or(product, r));
    node_free(through);
    node_free(product);
    node_free(q);
    node_free(r);
    return 1;
}

int com_add_inv(network_t** network, int argc, char** argv) {
    if (argc == 1) {
        add_inv_network(*network);
        return 0;
    }
    array_t* nodes = com_get_nodes(*network, argc, argv);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node->type != NODE_PO)
            add_inv_node(*network, node);
    }
    array_free(nodes);
    return 0;
}

} // namespace

int add_inv_node(network_t* network, node_t* node) {
    /* the fanouts as they are now (the changes move fanout records), and
       the first inverter among them */
    std::vector<node_t*> fanouts = node_fanouts(node);
    node_t* inverter = nullptr;
    for (std::size_t i = 0; !inverter && i < fanouts.size(); i++)
        if (node_function(fanouts[i]) == FUNC_INV)
            inverter = fanouts[i];

    int changed = 0;
    for (node_t* g : fanouts)
        if (g->type != NODE_PO && route_through_inverter(network, node, g, &inverter))
            changed = 1;
    return changed;
}

void add_inv_network(network_t* network) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++)
        add_inv_node(network, array_item(node_t*, order, i));
    array_free(order);
}

void phase_register_add_inverter() { com_add_command("add_inverter", com_add_inv, 1); }
