// Disjoint decomposition: a node's cubes split into groups that share no
// variable, each group a node of its own, the node their OR.
#include "decomp/decomp_internal.h"

namespace {

// The positive literal of g ORed into the running function (released).
node_t* or_literal(node_t* function, node_t* g) {
    node_t* literal = node_literal(g, 1);
    if (!function)
        return literal;
    node_t* sum = node_or(function, literal);
    node_free(function);
    node_free(literal);
    return sum;
}

// The node of a matrix's rows as a new group: appended to the groups and
// ORed into the running function. The matrix is released.
node_t* add_group(sm_matrix_t* M, array_t* groups, node_t* function) {
    node_t* group = dec_sm_to_node(M);
    sm_free_space(M);
    array_store_last(node_t*, groups, group);
    return or_literal(function, group);
}

} // namespace

array_t* decomp_disj(node_t* node) {
    array_t* result = array_make(node_t*, 0);

    /* one group: the node itself */
    sm_matrix_t* M = dec_node_to_sm(node);
    sm_matrix_t *first, *rest;
    if (!dec_block_partition(M, &first, &rest)) {
        sm_free_space(M);
        array_store_last(node_t*, result, node_dup(node));
        return result;
    }
    sm_free_space(M);

    /* split off the part of the first row again and again */
    array_store_last(node_t*, result, (node_t*)nullptr);
    node_t* function = add_group(first, result, nullptr);
    M = rest;
    while (dec_block_partition(M, &first, &rest)) {
        sm_free_space(M);
        function = add_group(first, result, function);
        M = rest;
    }
    function = add_group(M, result, function);

    /* the new function of the node first */
    array_store(node_t*, result, 0, function);
    return result;
}

void decomp_disj_node(network_t* network, node_t* node) {
    if (node->type != NODE_INTERNAL)
        return;
    decomp_take_parts(network, node, decomp_disj(node));
}

void decomp_disj_network(network_t* network) { decomp_each_internal(network, decomp_disj_node); }
