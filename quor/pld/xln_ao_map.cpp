// AND-OR mapping of a node's cover onto blocks of k inputs: wide cubes cut
// into ANDs of k literals, cubes packed first-fit into OR blocks, full
// blocks packed again, the rest chained by ORs.
#include <cstdio>

#include "pld/xln_internal.h"
#include "quor.h"

namespace {

// Replaces *slot by a new node that the caller made from it.
void replace_owned(node_t** slot, node_t* next) {
    node_free(*slot);
    *slot = next;
}

// The listing of the cube nodes waiting to be packed.
void print_cube_nodes(node_t* node, array_t* A) {
    fprintf(quorout, "---printing cube nodes for %s\n", node_long_name(node));
    for (int i = 0; i < array_length(A); i++) {
        node_t* cube = array_item(node_t*, A, i);
        node_print_rhs(quorout, cube);
        fprintf(quorout, "(fanins = %d) ", node_num_fanin(cube));
    }
    fprintf(quorout, "\n\n");
}

// Chains the blocks of T by ORs; the node takes the last OR.
void chain_blocks(network_t* network, node_t* node, array_t* T) {
    node_t* acc = node_constant(0);
    for (int i = 0; i < array_length(T); i++) {
        node_t* block = array_item(node_t*, T, i);
        node_t* o = node_or(acc, block);
        node_free(block);
        node_free(acc);
        if (i == array_length(T) - 1) {
            node_replace(node, o);
            acc = nullptr;
        } else {
            network_add_node(network, o);
            acc = node_literal(o, 1);
        }
    }
    if (acc)
        node_free(acc);
    array_free(T);
}

} // namespace

int xln_ao_compare(const void* a, const void* b) {
    int fanins_a = node_num_fanin(*(node_t* const*)a);
    int fanins_b = node_num_fanin(*(node_t* const*)b);
    return fanins_b - fanins_a;
}

node_t* xln_make_big_and(array_t* positive, array_t* negative, int np, int nn) {
    node_t* product = node_constant(1);
    for (int i = 0; i < np + nn; i++) {
        node_t* literal = i < np ? node_literal(array_item(node_t*, positive, i), 1)
                                 : node_literal(array_item(node_t*, negative, i - np), 0);
        replace_owned(&product, node_and(product, literal));
        node_free(literal);
    }
    return product;
}

int xln_extract_big_ands_from_cube(network_t* network, node_t* node, set_t cube, int k) {
    if (pld_num_fanin_cube(node, cube) <= k)
        return 0;

    /* the groups of k literals in fanin order, positives and complements
       collected apart (the cube changes once the first AND is in) */
    array_t* groups = array_make(array_t*, 0);
    array_t* positive = array_make(node_t*, 0);
    array_t* negative = array_make(node_t*, 0);
    for (int i = 0; i < node_num_fanin(node); i++) {
        unsigned int bits = pld_cube_literal(cube, i);
        if (bits == 2)
            array_store_last(node_t*, positive, node_get_fanin(node, i));
        else if (bits == 1)
            array_store_last(node_t*, negative, node_get_fanin(node, i));
        else
            continue;
        if (array_length(positive) + array_length(negative) == k) {
            array_store_last(array_t*, groups, positive);
            array_store_last(array_t*, groups, negative);
            positive = array_make(node_t*, 0);
            negative = array_make(node_t*, 0);
        }
    }
    array_free(positive);
    array_free(negative);

    /* an AND node per group, substituted into the node */
    for (int g = 0; g < array_length(groups); g += 2) {
        array_t* group_positive = array_item(array_t*, groups, g);
        array_t* group_negative = array_item(array_t*, groups, g + 1);
        node_t* product = xln_make_big_and(group_positive, group_negative,
                                           array_length(group_positive), array_length(group_negative));
        network_add_node(network, product);
        node_substitute(node, product, 0);
        array_free(group_positive);
        array_free(group_negative);
    }
    int made = array_length(groups) > 0;
    array_free(groups);
    return made;
}

int xln_is_cube_absorbed(node_t* cube, array_t* T, int k) {
    int best = -1;
    int best_fanins = k + 1;
    for (int i = 0; i < array_length(T); i++) {
        int fanins = xln_num_composite_fanin(cube, array_item(node_t*, T, i));
        if (fanins <= k && fanins < best_fanins) {
            best = i;
            best_fanins = fanins;
        }
    }
    return best;
}

void xln_make_tlus(network_t* network, node_t* node, array_t** A, array_t** T, int k) {
    /* the cube nodes, widest first */
    xln_stable_sort(*A, xln_ao_compare);
    if (XLN_DEBUG > 3)
        print_cube_nodes(node, *A);

    /* each into the block that stays narrowest, or into a new block */
    for (int i = 0; i < array_length(*A); i++) {
        node_t* cube = array_item(node_t*, *A, i);
        int block = xln_is_cube_absorbed(cube, *T, k);
        if (block >= 0) {
            node_t* merged = node_or(cube, array_item(node_t*, *T, block));
            node_free(array_item(node_t*, *T, block));
            array_store(node_t*, *T, block, merged);
        } else {
            array_store_last(node_t*, *T, node_dup(cube));
        }
        node_free(cube);
    }
    array_free(*A);
    *A = array_make(node_t*, 0);
    xln_stable_sort(*T, xln_ao_compare);

    /* one block: it is the node */
    if (array_length(*T) == 1) {
        node_replace(node, array_item(node_t*, *T, 0));
        array_free(*T);
        *T = array_make(node_t*, 0);
        return;
    }

    /* full blocks join the network and are packed again as literals */
    int full = 0;
    while (full < array_length(*T) && node_num_fanin(array_item(node_t*, *T, full)) >= k) {
        node_t* block = array_item(node_t*, *T, full);
        network_add_node(network, block);
        array_store_last(node_t*, *A, node_literal(block, 1));
        full++;
    }
    array_t* rest = array_make(node_t*, 0);
    for (int i = full; i < array_length(*T); i++)
        array_store_last(node_t*, rest, array_item(node_t*, *T, i));
    array_free(*T);
    *T = rest;
}

void xln_ao_replace_node_with_tlus(network_t* network, node_t* node, int k) {
    array_t* A = pld_nodes_from_cubes(node);
    array_t* T = array_make(node_t*, 0);
    while (array_length(A) > 0)
        xln_make_tlus(network, node, &A, &T, k);
    array_free(A);
    if (array_length(T) > 0)
        chain_blocks(network, node, T);
    else
        array_free(T);
}

void xln_node_ao_map(node_t* node, int k) {
    if (node_type(node) != NODE_INTERNAL || node_num_fanin(node) <= k)
        return;
    network_t* network = node_network(node);

    /* phase 1: cut the wide cubes until every cube has at most k literals */
    xln_cut_wide_cubes(network, node, k);

    /* phase 2: pack the cubes into blocks */
    if (node_num_fanin(node) > k)
        xln_ao_replace_node_with_tlus(network, node, k);
}

int xln_network_ao_map(network_t* network, int k) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++)
        xln_node_ao_map(array_item(node_t*, order, i), k);
    array_free(order);
    return 0;
}
