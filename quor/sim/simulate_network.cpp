// One input vector through a network: a node's value from its fanins'
// values by cofactoring, and every node of an order in turn.
#include "network/network.h"
#include "sim/sim_internal.h"
#include "util/util.h"

void simulate_node(node_t* node) {
    /* cofactor a copy by each fanin's literal in the phase of its value */
    node_t* cofactor = node_dup(node);
    node_t* fanin;
    int i;
    foreach_fanin(node, i, fanin) {
        node_t* literal = node_literal(fanin, sim_get_value(fanin));
        node_t* next = node_cofactor(cofactor, literal);
        node_free(literal);
        node_free(cofactor);
        cofactor = next;
        if (node_function(cofactor) == FUNC_ZERO)
            break;
    }

    /* what is left is a constant */
    sim_set_value(node, node_function(cofactor) == FUNC_ZERO ? 0 : 1);
    node_free(cofactor);
}

array_t* simulate_network(network_t* network, array_t* order, array_t* values) {
    if (array_length(values) != network_num_pi(network))
        fail(sim_interpret_file, 52, "network_simulate: too few input values supplied");

    /* inputs take the values in input-list order */
    lsGen_t* gen;
    node_t* node;
    int i = 0;
    foreach_primary_input(network, gen, node) sim_set_value(node, array_item(int, values, i++));

    /* internal nodes in the given order */
    for (i = 0; i < array_length(order); i++) {
        node = array_item(node_t*, order, i);
        if (node_type(node) == NODE_INTERNAL)
            simulate_node(node);
    }

    /* each output shows its driver's value */
    array_t* outputs = array_make(int, network_num_po(network));
    foreach_primary_output(network, gen, node)
        array_store_last(int, outputs, sim_get_value(node_get_fanin(node, 0)));
    return outputs;
}
