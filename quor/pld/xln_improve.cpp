// Improvement of the table-lookup mapping: every node wider than the block
// is rebuilt by the cheapest of several decomposition scripts.
#include <cmath>
#include <cstdio>

#include "decomp/decomp.h"
#include "pld/xln_internal.h"
#include "quor.h"
#include "simplify/simplify.h"
#include "util/util.h"

namespace {

// The good decomposition, optionally followed by moving fanins.
void good_decomp_and_move(network_t* network, xln_options_t* options) {
    decomp_good_network(network);
    if (options->move_fanins_after_decomp)
        xln_network_reduce_infeasibility_by_moving_fanins(network, options->support, 15);
}

void trace_best_possible() {
    if (XLN_DEBUG >= 2)
        printf("the best possible??");
}

// The good decomposition tried as an alternative to `network`: kept in its
// place only when it needs fewer internal nodes.
void try_good_decomp_alternative(node_t* node, network_t** network, xln_options_t* options) {
    network_t* alternative = network_create_from_node(node);
    decomp_good_network(alternative);
    if (network_num_internal(alternative) == 1) {
        network_free(alternative);
        return;
    }
    if (options->move_fanins_after_decomp)
        xln_network_reduce_infeasibility_by_moving_fanins(alternative, options->support, 15);
    xln_network_ao_map(alternative, options->support);
    if (XLN_DEBUG >= 3)
        printf("\tafter good decomp & ao map %d nodes, ", network_num_internal(alternative));
    xln_cover_or_partition(alternative, options);
    xln_take_cheaper(network, alternative, 0);
}

} // namespace

int xln_improve_network(network_t* network, xln_options_t* options) {
    /* the order is fixed before any node changes */
    array_t* nodes = network_dfs(network);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node_type(node) == NODE_INTERNAL && node_num_fanin(node) > options->support)
            xln_improve_node(node, options);
    }
    array_free(nodes);
    return 0;
}

int xln_improve_node(node_t* node, xln_options_t* options) {
    if (node_type(node) != NODE_INTERNAL || node_num_fanin(node) <= options->support)
        return 0;

    /* minimise, then trace the node */
    simplify_node(node, SIM_METHOD_SNOCOMP, SIM_DCTYPE_NONE, SIM_ACCEPT_FCT_LITS,
                  SIM_FILTER_DISJ_SUPPORT, nullptr);
    if (XLN_DEBUG >= 1) {
        printf("node %s[%s]\n", node_long_name(node), node_name(node));
        node_print(quorerr, node);
    }

    /* the best script of a copy takes the node's place */
    node_t* copy = node_dup(node);
    network_t* best = xln_best_script(copy, options);
    if (XLN_DEBUG >= 1)
        printf("\t---replacing node %s by %d feasible nodes\n\n", node_long_name(node),
               network_num_internal(best));
    pld_replace_node_by_network(node, best);
    network_free(best);
    node_free(copy);
    return 1;
}

network_t* xln_best_script(node_t* node, xln_options_t* options) {
    int k = node_num_fanin(node);
    network_t* network = network_create_from_node(node);

    /* 1. already feasible */
    if (k <= options->support)
        return network;

    /* 2. one literal per fanin: AND-OR mapping is as good as it gets */
    if (k == node_num_literal(node)) {
        xln_network_ao_map(network, options->support);
        trace_best_possible();
        return network;
    }

    /* 3. optional good decomposition, then AND-OR mapping */
    if (options->flag_decomp_good == 1)
        good_decomp_and_move(network, options);
    xln_network_ao_map(network, options->support);
    if (XLN_DEBUG >= 3)
        printf("\tafter ao map %d nodes, ", network_num_internal(network));
    if (network_num_internal(network) == 2) {
        trace_best_possible();
        return network;
    }

    /* 4. collapse and cover */
    xln_cover_or_partition(network, options);

    /* 5. the good decomposition as a separate alternative */
    if (options->flag_decomp_good == 2)
        try_good_decomp_alternative(node, &network, options);

    /* 6. the cofactor decomposition bounds what any script should need */
    if (xln_cofactor_bound_exceeded(network_num_internal(network), k, options->support)) {
        network_free(network);
        network = xln_cofactor_decomp(node, options->support, 0.0);
        network_sweep(network);
        if (XLN_DEBUG >= 3)
            printf("\tafter cofactor %d nodes, ", network_num_internal(network));
    }

    /* 7. the further scripts */
    if (options->all_decomp)
        xln_try_other_mapping_options(node, &network, options);
    return network;
}

int xln_cofactor_bound_exceeded(int count, int k, int support) {
    if (support < 3 || support > 5)
        return 0;
    /* 2^e - 1 in floating point, so that wide nodes do not overflow */
    double bound = std::ldexp(1.0, k - support + 1) - 1.0;
    return (double)count > bound;
}

int xln_take_cheaper(network_t** best, network_t* candidate, int ties_win) {
    int have = network_num_internal(*best);
    int offered = network_num_internal(candidate);
    if (offered < have || (ties_win && offered == have)) {
        network_free(*best);
        *best = candidate;
        return 1;
    }
    network_free(candidate);
    return 0;
}

void xln_cover_or_partition(network_t* network, xln_options_t* options) {
    xln_do_trivial_collapse_network(network, options->support, options->MOVE_FANINS,
                                    options->MAX_FANINS);
    if (network_num_internal(network) > options->cover_node_limit)
        return;
    if (XLN_DEBUG >= 3)
        printf("using trivial collapse & xl_cover exact ");
    partition_network(network, options->support, 0);
    if (XLN_DEBUG >= 3)
        printf("=> %d feasible nodes\n", network_num_internal(network));
    if (XLN_DEBUG >= 4)
        xln_network_print(network);
}
