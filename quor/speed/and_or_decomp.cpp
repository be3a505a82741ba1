// Decomposition of a node into 2-input AND/OR logic that combines the
// earliest-arriving inputs first, and the removal of buffers and inverters.
#include <algorithm>
#include <vector>

#include "network/network.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

void update_arrival(node_t* node, speed_options_t* options) {
    delay_time_t arrival;
    speed_single_level_update(node, options, &arrival);
}

// A copy of the node's function under a new name, added to the network.
node_t* add_unnamed_copy(network_t* network, node_t* node) {
    node_t* copy = node_dup(node);
    node_name_free(copy->name);
    node_name_free(copy->short_name);
    network_add_node(network, copy);
    return copy;
}

} // namespace

int speed_and_decomp(network_t* network, node_t* node, speed_options_t* options, int invert) {
    /* a constant is only complemented */
    if (node_num_literal(node) == 0) {
        if (invert)
            node_replace(node, node_not(node));
        update_arrival(node, options);
        return 1;
    }

    /* the two earliest inputs meet in a gate of their own, until two are left */
    if (node_num_literal(node) > 2)
        speed_and_tree(network, node, options);
    int literals = node_num_literal(node);

    if (invert) {
        if (literals == 2) {
            /* the AND moves into a new node; this one becomes its inverter */
            node_t* gate = add_unnamed_copy(network, node);
            update_arrival(gate, options);
            node_replace(node, node_literal(gate, 0));
        } else {
            node_replace(node, node_not(node));
        }
    }
    update_arrival(node, options);
    return 1;
}

int speed_and_or_decomp(network_t* network, node_t* node, speed_options_t* options) {
    if (node_num_cube(node) < 2) {
        if (!speed_and_decomp(network, node, options, 0))
            fail("speed/speed_or", 79, "Failed to decompose single cube");
        return 1;
    }

    /* a node per cube; the node becomes the AND of their complements */
    node_t* function = node_constant(1);
    for (int i = 0; i < node_num_cube(node); i++) {
        node_t* cube = speed_dec_node_cube(node, i);
        network_add_node(network, cube);
        node_t* literal = node_literal(cube, 0);
        node_t* product = node_and(function, literal);
        node_free(function);
        node_free(literal);
        function = product;
    }
    node_replace(node, function);

    /* each cube becomes an AND tree */
    std::vector<node_t*> cubes(node->fanin, node->fanin + node_num_fanin(node));
    for (node_t* cube : cubes)
        if (!speed_and_decomp(network, cube, options, 0))
            fail("speed/speed_or", 49, "Failed to decompose cube");

    /* without explicit inverters single literals are read directly */
    if (!options->add_inv) {
        for (node_t* cube : cubes) {
            if (node_num_fanin(cube) >= 2)
                continue;
            node_collapse(node, cube);
            if (node_num_fanout(cube) == 0)
                network_delete_node(network, cube);
        }
    }

    /* the complemented AND of complemented cubes is their OR */
    if (!speed_and_decomp(network, node, options, 1))
        fail("speed/speed_or", 75, "Failed to decompose node combining cubes ");
    return 1;
}

void speed_adjust_phase(network_t* network) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node->type != NODE_INTERNAL)
            continue;
        node_function_t function = node_function(node);
        if (function != FUNC_BUF && function != FUNC_INV)
            continue;
        for (node_t* fanout : node_fanouts(node))
            if (fanout->type != NODE_PO)
                node_collapse(fanout, node);
        if (node_num_fanout(node) == 0)
            network_delete_node(network, node);
    }
    array_free(order);
}
