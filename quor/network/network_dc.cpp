// The external don't-care network: pairing its inputs and outputs with the
// network's by name, a copy of the network with every output ORed with its
// don't-care function, and the don't-care function of one output over the
// network's inputs.
#include "network/network.h"
#include "util/util.h"

namespace {

// The node of that long name and type in a network, or null.
node_t* find_of_type(network_t* network, const char* name, node_type_t type) {
    node_t* node = network_find_node(network, name);
    return node && node->type == type ? node : nullptr;
}

// The node a table maps a node to, or null.
node_t* mapped(st_table_t* table, node_t* node) {
    char* record;
    return st_lookup(table, reinterpret_cast<char*>(node), &record) ? (node_t*)record : nullptr;
}

// f AND g, and f OR g, releasing both operands.
node_t* and_releasing(node_t* f, node_t* g) {
    node_t* result = node_and(f, g);
    node_free(f);
    node_free(g);
    return result;
}

node_t* or_releasing(node_t* f, node_t* g) {
    node_t* result = node_or(f, g);
    node_free(f);
    node_free(g);
    return result;
}

// A new node computing source's cover over the nodes a table maps its
// fanins to: the OR of the cubes, each the AND of its literals. A pair
// reading 11 gives no literal, 10 the positive literal, any other pair the
// complemented one; a fanin the table does not map counts as constant 0.
node_t* sum_of_products(node_t* source, st_table_t* table) {
    node_t* sum = node_constant(0);
    if (!source->F)
        return sum;
    for (int c = 0; c < source->F->count; c++) {
        const unsigned int* cube = sf_set(source->F, c);
        node_t* product = node_constant(1);
        for (int i = 0; i < source->nin; i++) {
            unsigned int bits = node_variable_bits(cube, i);
            if (bits == 3)
                continue;
            int phase = bits == 2;
            if (node_t* input = mapped(table, source->fanin[i]))
                product = and_releasing(product, node_literal(input, phase));
            else if (phase)
                product = and_releasing(product, node_constant(0));
        }
        sum = or_releasing(sum, product);
    }
    return sum;
}

// A node with a function standing for a node of the copy: an input enters
// as its positive literal (a new node), any other node as itself.
node_t* as_function(node_t* node) { return node->type == NODE_PI ? node_literal(node, 1) : node; }

void release_temporary(node_t* function, node_t* node) {
    if (function != node)
        node_free(function);
}

// Gives every node of the don't-care network its counterpart in the copy,
// in depth-first order; returns the table of counterparts.
st_table_t* build_counterparts(network_t* copy, st_table_t* pairing) {
    st_table_t* counterpart = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* order = network_dfs(copy->dc_network);
    for (int k = 0; k < array_length(order); k++) {
        node_t* node = array_item(node_t*, order, k);
        node_t* mate = nullptr;
        if (node->type == NODE_PI) {
            /* the input of the same name; one the network lacks counts as 0 */
            mate = mapped(pairing, node);
            if (!mate && lsLength(node->fanout) > 0) {
                mate = node_constant(0);
                network_add_node(copy, mate);
            }
        } else if (node->type == NODE_PO) {
            mate = mapped(counterpart, node->fanin[0]);
        } else {
            /* the node's cover over the counterparts of its fanins */
            mate = sum_of_products(node, counterpart);
            network_add_node(copy, mate);
        }
        st_insert(counterpart, reinterpret_cast<char*>(node), reinterpret_cast<char*>(mate));
    }
    array_free(order);
    return counterpart;
}

} // namespace

st_table_t* attach_dcnetwork_to_network(network_t* network) {
    if (!network || !network->dc_network)
        return nullptr;
    network_t* dc = network->dc_network;
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);

    /* each output to the don't-care output of its name */
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* output = (node_t*)item->data;
        if (node_t* partner = find_of_type(dc, output->name, NODE_PO))
            st_insert(table, (char*)output, (char*)partner);
    }

    /* each don't-care input to the input of its name */
    for (lsHandle_t* item = dc->pi->first; item; item = item->next) {
        node_t* input = (node_t*)item->data;
        if (node_t* partner = find_of_type(network, input->name, NODE_PI))
            st_insert(table, (char*)input, (char*)partner);
    }
    return table;
}

network_t* or_net_dcnet(network_t* network) {
    network_t* copy = network_dup(network);
    st_table_t* pairing = attach_dcnetwork_to_network(copy);
    if (!pairing)
        return copy;
    st_table_t* counterpart = build_counterparts(copy, pairing);

    /* each output with a partner reads its driver OR its don't-care function */
    for (lsHandle_t* item = copy->po->first; item; item = item->next) {
        node_t* output = (node_t*)item->data;
        node_t* partner = mapped(pairing, output);
        if (!partner)
            continue;
        node_t* driver = output->fanin[0];
        node_t* dc_node = mapped(counterpart, partner);
        node_t* care = as_function(driver);
        node_t* dont_care = as_function(dc_node);
        node_t* sum = node_or(care, dont_care);
        release_temporary(care, driver);
        release_temporary(dont_care, dc_node);
        network_add_node(copy, sum);
        node_patch_fanin(output, driver, sum);
    }

    st_free_table(counterpart);
    st_free_table(pairing);
    return copy;
}

node_t* find_ex_dc(node_t* po, st_table_t* table) {
    node_t* partner = table ? mapped(table, po) : nullptr;
    if (!partner)
        return node_constant(0);
    node_t* driver = partner->fanin[0];

    /* a driver without a cover (a don't-care input itself) gives 0 */
    if (!driver->F)
        return node_constant(0);

    /* the driver's cover over the inputs paired with its fanins */
    return sum_of_products(driver, table);
}
