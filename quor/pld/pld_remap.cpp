// Rebuilding a node of one network inside another through a correspondence
// table, and splicing a one-output network or a node array into a node.
#include <cstdio>
#include <cstdlib>

#include "pld/pld_internal.h"

void pld_remap_init_corr(st_table_t* table, network_t* big, network_t* small) {
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(small, gen, input) {
        node_t* image = network_find_node(big, node_long_name(input));
        st_insert(table, (char*)input, (char*)image);
    }
}

namespace {

// The image of fanin i of n under the table, in the given phase.
node_t* image_literal(node_t* n, int i, st_table_t* table, int phase) {
    char* image = nullptr;
    st_lookup(table, (char*)node_get_fanin(n, i), &image);
    return node_literal((node_t*)image, phase);
}

// *into = *into op part; both operands are released.
void combine_into(node_t** into, node_t* part, node_t* (*op)(node_t*, node_t*)) {
    node_t* result = op(*into, part);
    node_free(*into);
    node_free(part);
    *into = result;
}

} // namespace

node_t* pld_remap_get_node(node_t* n, st_table_t* table) {
    node_t* result = node_constant(0);
    int nin = node_num_fanin(n);
    for (int c = node_num_cube(n) - 1; c >= 0; c--) {
        set_t cube = node_get_cube(n, c);
        node_t* product = node_constant(1);
        for (int i = 0; i < nin; i++) {
            unsigned int bits = pld_cube_literal(cube, i);
            if (bits == 0) {
                puts("error in the cube");
                exit(1);
            }
            if (bits != 3)
                combine_into(&product, image_literal(n, i, table, bits == 2 ? 1 : 0), node_and);
        }
        combine_into(&result, product, node_or);
    }
    return result;
}

void pld_remap_splice(network_t* big, node_t* node, network_t* small, FILE* trace,
                      const std::function<void(node_t*, node_t*, st_table_t*)>& moved) {
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    pld_remap_init_corr(table, big, small);
    array_t* order = network_dfs(small);
    int last = array_length(order) - 2;

    /* the inner nodes, fanins first */
    for (int i = 0; i < last; i++) {
        node_t* part = array_item(node_t*, order, i);
        if (node_type(part) != NODE_INTERNAL)
            continue;
        node_t* image = pld_remap_get_node(part, table);
        network_add_node(big, image);
        if (trace)
            node_print(trace, image);
        moved(image, part, table);
        st_insert(table, (char*)part, (char*)image);
    }

    /* the driver's function goes into the node itself */
    node_t* root = array_item(node_t*, order, last);
    node_replace(node, pld_remap_get_node(root, table));
    moved(node, root, table);
    array_free(order);
    st_free_table(table);
}

void pld_replace_node_by_network(node_t* node, network_t* net) {
    network_t* network = node_network(node);
    node_t* output = network_get_po(net, 0);
    node_t* driver = node_get_fanin(output, 0);

    /* the small network's inputs stand for the nodes of the same names */
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    pld_remap_init_corr(table, network, net);

    /* an output read straight from an input: the node becomes a buffer */
    if (node_type(driver) == NODE_PI) {
        char* image = nullptr;
        st_lookup(table, (char*)driver, &image);
        node_replace(node, node_literal((node_t*)image, 1));
        st_free_table(table);
        return;
    }

    /* the internal nodes ahead of the driver join the network, in order */
    array_t* order = network_dfs(net);
    for (int i = 0; i < array_length(order); i++) {
        node_t* inner = array_item(node_t*, order, i);
        if (inner == driver)
            break;
        if (node_type(inner) != NODE_INTERNAL)
            continue;
        node_t* copy = pld_remap_get_node(inner, table);
        network_add_node(network, copy);
        st_insert(table, (char*)inner, (char*)copy);
    }

    /* the driver's function for the node */
    node_replace(node, pld_remap_get_node(driver, table));
    array_free(order);
    st_free_table(table);
}

void pld_replace_node_with_array(node_t* node, array_t* nodes) {
    network_t* network = node_network(node);
    for (int i = 1; i < array_length(nodes); i++)
        network_add_node(network, array_item(node_t*, nodes, i));
    node_replace(node, array_item(node_t*, nodes, 0));
}
