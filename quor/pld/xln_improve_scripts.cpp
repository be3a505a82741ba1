// The further mapping scripts of the improvement (good decomposition and
// split, disjoint-support decomposition, two-input decomposition), the
// selective good decomposition and the network print of the traces.
#include <cstdio>

#include "decomp/decomp.h"
#include "factor/factor.h"
#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Split within `support`, then collapse and cover.
void split_and_cover(network_t* network, xln_options_t* options) {
    split_network(network, options->support);
    if (XLN_DEBUG >= 3)
        printf("\tafter splitting %d nodes, ", network_num_internal(network));
    xln_cover_or_partition(network, options);
}

} // namespace

network_t* xln_script_good_split(node_t* node, xln_options_t* options, int* decomposed) {
    network_t* network = network_create_from_node(node);
    int literals = node_num_literal(node);
    *decomposed = 0;

    /* good decomposition of a large node; with XLN_BEST its wide pieces are
       improved in turn */
    if (literals > options->lit_bound || options->flag_decomp_good)
        decomp_good_network(network);
    if (literals > options->lit_bound && network_num_internal(network) > 1) {
        *decomposed = 1;
        if (XLN_BEST)
            xln_improve_network(network, options);
    }
    if (XLN_DEBUG >= 3)
        printf("\tdone good decomp, num nodes = %d\n", network_num_internal(network));

    split_and_cover(network, options);
    return network;
}

network_t* xln_script_disjoint(node_t* node, xln_options_t* options, int decomposed) {
    network_t* network = network_create_from_node(node);
    if (options->flag_decomp_good)
        decomp_good_network(network);
    decomp_disj_network(network);
    if (XLN_DEBUG >= 3)
        printf("\tafter disj decomp %d nodes, ", network_num_internal(network));
    if (network_num_internal(network) == 1 && !decomposed) {
        network_free(network);
        return nullptr;
    }
    split_and_cover(network, options);
    return network;
}

network_t* xln_script_tech(node_t* node, xln_options_t* options) {
    network_t* network = network_create_from_node(node);
    if (options->flag_decomp_good)
        decomp_good_network(network);
    decomp_tech_network(network, 2, 2);
    if (XLN_DEBUG >= 3)
        printf("\tafter tech decomp %d nodes, ", network_num_internal(network));
    xln_cover_or_partition(network, options);
    return network;
}

void xln_try_other_mapping_options(node_t* node, network_t** network, xln_options_t* options) {
    /* 1. nothing to gain on small results or one literal per fanin */
    int count = network_num_internal(*network);
    if (count < 3 || node_num_literal(node) == node_num_fanin(node))
        return;

    /* 2. script A: two nodes cannot be beaten; otherwise only a strict gain */
    int decomposed;
    network_t* candidate = xln_script_good_split(node, options, &decomposed);
    if (network_num_internal(candidate) == 2) {
        network_free(*network);
        *network = candidate;
        return;
    }
    xln_take_cheaper(network, candidate, 0);

    /* 3. script B wins ties */
    candidate = xln_script_disjoint(node, options, decomposed);
    if (candidate)
        xln_take_cheaper(network, candidate, 1);

    /* 4. script C wins ties */
    if (network_num_internal(*network) != 2)
        xln_take_cheaper(network, xln_script_tech(node, options), 1);
}

void xln_selective_good_decomp(network_t* network, int limit, double ratio) {
    /* only networks of at least `limit` literals */
    int literals = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_INTERNAL)
            literals += node_num_literal(node);
    }
    if (literals < limit)
        return;

    /* the nodes are taken before the decomposition adds any */
    array_t* nodes = array_make(node_t*, 0);
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_INTERNAL &&
            factor_num_literal(node) < node_num_literal(node) * ratio)
            array_store_last(node_t*, nodes, node);
    }
    for (int i = 0; i < array_length(nodes); i++)
        decomp_good_node(network, array_item(node_t*, nodes, i));
    array_free(nodes);
}

void xln_network_print(network_t* network) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) { node_print(quorerr, node); }
}
