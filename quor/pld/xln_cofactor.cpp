// Cofactor decomposition of wide nodes: a node becomes x A + x' B around
// one splitting fanin, A and B split again while wider than n; and the
// same over a network, in area mode or level by level in delay mode.
#include <cstdio>
#include <string>
#include <vector>

#include "delay/delay.h"
#include "pld/xln_internal.h"
#include "quor.h"

namespace {

// The OR of two new nodes, both released.
node_t* or_of(node_t* a, node_t* b) {
    node_t* sum = node_or(a, b);
    node_free(a);
    node_free(b);
    return sum;
}

} // namespace

node_t* xln_select_fanin_for_cofactor_area(node_t* node) {
    /* a fanin in every cube, always in the same phase */
    for (int i = 0; i < node_num_fanin(node); i++) {
        node_t* fanin = node_get_fanin(node, i);
        input_phase_t phase = node_input_phase(node, fanin);
        if (phase != PHASE_POS_UNATE && phase != PHASE_NEG_UNATE)
            continue;
        bool everywhere = true;
        for (int c = 0; c < node_num_cube(node) && everywhere; c++) {
            unsigned int bits = pld_cube_literal(node_get_cube(node, c), i);
            everywhere = bits == 1 || bits == 2;
        }
        if (everywhere)
            return fanin;
    }
    return node_get_fanin(node, node_num_fanin(node) - 1);
}

node_t* xln_select_fanin_for_cofactor_delay(node_t* node) {
    node_t* chosen = nullptr;
    double least = (double)(1 << 30);
    for (int i = 0; i < node_num_fanin(node); i++) {
        node_t* fanin = node_get_fanin(node, i);
        double slack = delay_slack_time(fanin).rise;
        if (slack < least) {
            least = slack;
            chosen = fanin;
        }
    }
    return chosen ? chosen : node_get_fanin(node, 0);
}

void xln_mux_around_fanin(network_t* network, node_t* node, node_t* x, node_t** A, node_t** B) {
    /* the two cofactors with the cubes that do not read x */
    node_t *positive, *negative, *rest;
    node_algebraic_cofactor(node, x, &positive, &negative, &rest);
    *A = or_of(positive, node_dup(rest));
    *B = or_of(negative, rest);

    /* node = x A + x' B */
    network_add_node(network, *A);
    network_add_node(network, *B);
    node_t* x_on = node_literal(x, 1);
    node_t* x_off = node_literal(x, 0);
    node_t* a = node_literal(*A, 1);
    node_t* b = node_literal(*B, 1);
    node_t* high = node_and(x_on, a);
    node_t* low = node_and(x_off, b);
    node_replace(node, node_or(high, low));
    for (node_t* temporary : {x_on, x_off, a, b, high, low})
        node_free(temporary);
}

int xln_cofactor_decomp_node(node_t* node, int n, double mode) {
    if (node_type(node) != NODE_INTERNAL || node_num_fanin(node) <= n)
        return 0;

    /* x A + x' B around the splitting fanin */
    node_t* x = mode != 0.0 ? xln_select_fanin_for_cofactor_delay(node)
                            : xln_select_fanin_for_cofactor_area(node);
    node_t *A, *B;
    xln_mux_around_fanin(node_network(node), node, x, &A, &B);

    /* A and B again while too wide */
    xln_cofactor_decomp_node(A, n, mode);
    xln_cofactor_decomp_node(B, n, mode);
    return 1;
}

network_t* xln_cofactor_decomp(node_t* node, int n, double mode) {
    network_t* network = network_create_from_node(node);
    lsGen_t* gen;
    node_t* inner;
    node_t* target = nullptr;
    foreach_node(network, gen, inner) {
        if (node_type(inner) == NODE_INTERNAL)
            target = inner;
    }
    if (target)
        xln_cofactor_decomp_node(target, n, mode);
    return network;
}

array_t* xln_array_of_levels(network_t* network) {
    /* one bucket per level up to the latest output's arrival */
    double latest = 0.0;
    delay_latest_output(network, &latest);
    int top = latest > 0 ? (int)latest : 0;
    array_t* levels = array_make(array_t*, top + 1);
    for (int level = 0; level <= top; level++)
        array_store_last(array_t*, levels, array_make(node_t*, 0));
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        double arrival = delay_arrival_time(node).rise;
        int level = arrival > 0 ? (int)arrival : 0;
        if (level > top)
            level = top;
        array_store_last(node_t*, array_item(array_t*, levels, level), node);
    }
    return levels;
}

void xln_free_array_of_levels(array_t* levels) {
    for (int level = 0; level < array_length(levels); level++)
        array_free(array_item(array_t*, levels, level));
    array_free(levels);
}

int xln_cofactor_decomp_network(network_t* network, int n, double mode) {
    int changed = 0;
    if (mode != 0.0) {
        /* the buckets by name: the sweep after a level may delete nodes of
           later levels, so each node is looked up again at its turn */
        array_t* levels = xln_array_of_levels(network);
        std::vector<std::vector<std::string>> names(array_length(levels));
        for (int level = 0; level < array_length(levels); level++) {
            array_t* bucket = array_item(array_t*, levels, level);
            for (int i = 0; i < array_length(bucket); i++)
                names[level].push_back(node_long_name(array_item(node_t*, bucket, i)));
        }
        xln_free_array_of_levels(levels);

        /* level by level, re-timed after every level that changed */
        for (const std::vector<std::string>& bucket : names) {
            int bucket_changed = 0;
            for (const std::string& name : bucket) {
                node_t* node = network_find_node(network, name.c_str());
                if (node)
                    bucket_changed |= xln_cofactor_decomp_node(node, n, 1.0);
            }
            if (bucket_changed) {
                network_sweep(network);
                delay_trace(network, DELAY_MODEL_UNIT);
                changed = 1;
            }
        }
        return changed;
    }

    /* area mode: depth-first, one sweep */
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++)
        changed |= xln_cofactor_decomp_node(array_item(node_t*, order, i), n, 0.0);
    array_free(order);
    if (changed)
        network_sweep(network);
    return changed;
}
