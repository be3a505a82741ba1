// Conversions between the cubes of a node's cover and nodes of their own.
#include "pld/pld_internal.h"

// Turns cubes of a node's cover into product nodes, or lists and measures the cubes themselves.
// Both array builders run from the last cube to the first, so their entries correspond by
// position. A cube without literals becomes the constant 1.
node_t* pld_make_node_from_cube(node_t* n, set_t cube) {
    node_t* product = node_constant(1);
    for (int i = 0; i < node_num_fanin(n); i++) {
        unsigned int bits = pld_cube_literal(cube, i);
        if (bits != 1 && bits != 2)
            continue;
        // Bits 2 give the positive literal and bits 1 the negative; other values leave the fanin
        // out of the product.
        node_t* literal = node_literal(node_get_fanin(n, i), bits == 2 ? 1 : 0);
        node_t* next = node_and(product, literal);
        node_free(product);
        node_free(literal);
        product = next;
    }
    return product;
}

array_t* pld_nodes_from_cubes(node_t* n) {
    array_t* nodes = array_make(node_t*, 0);
    for (int c = node_num_cube(n) - 1; c >= 0; c--)
        array_store_last(node_t*, nodes, pld_make_node_from_cube(n, node_get_cube(n, c)));
    return nodes;
}

array_t* pld_cubes_of_node(node_t* n) {
    array_t* cubes = array_make(set_t, 0);
    for (int c = node_num_cube(n) - 1; c >= 0; c--)
        array_store_last(set_t, cubes, node_get_cube(n, c));
    return cubes;
}

int pld_num_fanin_cube(node_t* n, set_t cube) {
    int count = 0;
    for (int i = 0; i < node_num_fanin(n); i++) {
        unsigned int bits = pld_cube_literal(cube, i);
        count += bits == 1 || bits == 2;
    }
    return count;
}
