// Moving fanins: a fanin x of a node f moves into another fanin g that feeds
// only f, by one Roth-Karp decomposition of f with g collapsed in, so that f
// loses x; in area mode and, avoiding critical nodes, in delay mode.
#include <cstdio>

#include "delay/delay.h"
#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The fanins of f that may receive x: not x, not an input, one fanout,
// fewer fanins than the limit, and in delay mode not critical.
array_t* receiving_fanins(node_t* f, node_t* x, int limit, double mode) {
    array_t* candidates = array_make(node_t*, 0);
    for (int i = 0; i < node_num_fanin(f); i++) {
        node_t* g = node_get_fanin(f, i);
        if (g == x || node_type(g) == NODE_PI || node_num_fanout(g) != 1 || node_num_fanin(g) >= limit)
            continue;
        if (mode == 1.0 && xln_is_node_critical(g, 0.0))
            continue;
        array_store_last(node_t*, candidates, g);
    }
    return candidates;
}

void trace_node(const char* label, node_t* node) {
    printf("%s", label);
    node_print(stdout, node);
}

// Moves up to `count` fanins of f (0: its excess over n), each still a
// fanin when its turn comes; in delay mode (1.0) only fanins that are not
// critical, the timing recomputed after every move. The number moved.
int move_fanins(node_t* f, int n, int MAX_FANINS, int count, int alphas, double mode) {
    if (node_type(f) != NODE_INTERNAL || node_num_fanin(f) > MAX_FANINS)
        return 0;
    if (count == 0)
        count = node_num_fanin(f) - n;
    if (count < 1)
        return 0;
    bool delay = mode == 1.0;
    network_t* network = node_network(f);
    array_t* fanins = pld_get_array_of_fanins(f);
    int moved = 0;
    for (int i = 0; i < array_length(fanins) && moved < count; i++) {
        node_t* x = array_item(node_t*, fanins, i);
        if (node_get_fanin_index(f, x) < 0 || (delay && xln_is_node_critical(x, 0.0)))
            continue;
        if (xln_node_move_fanin(f, x, n, alphas, mode)) {
            if (delay)
                delay_trace(network, DELAY_MODEL_UNIT);
            moved++;
        }
    }
    array_free(fanins);
    return moved;
}

} // namespace

array_t* xln_get_bound_set(node_t* f, node_t* x, node_t* g, node_t* collapsed) {
    array_t* bound = array_make(node_t*, 0);
    array_store_last(node_t*, bound, x);
    for (int i = 0; i < node_num_fanin(g); i++) {
        node_t* fanin = node_get_fanin(g, i);
        if (node_get_fanin_index(f, fanin) >= 0) {
            if (XLN_DEBUG)
                printf("there is a common fanin\n");
            continue;
        }
        if (node_get_fanin_index(collapsed, fanin) < 0) {
            if (XLN_DEBUG)
                printf("a fanin of g does not fanout to dup_node\n");
            continue;
        }
        array_store_last(node_t*, bound, fanin);
    }
    return bound;
}

int xln_node_move_fanin(node_t* f, node_t* x, int limit, int alphas, double mode) {
    network_t* network = node_network(f);
    array_t* candidates = receiving_fanins(f, x, limit, mode);
    for (int c = 0; c < array_length(candidates); c++) {
        node_t* g = array_item(node_t*, candidates, c);

        /* a nameless copy of f with g collapsed in, minimised */
        node_t* copy = node_dup(f);
        node_name_free(copy->name);
        node_name_free(copy->short_name);
        network_add_node(network, copy);
        node_collapse(copy, g);
        node_replace(copy, node_simplify(copy, nullptr, SIM_ESPRESSO));
        if (XLN_DEBUG) {
            printf("----------------------------------------\n");
            trace_node("dup_node after collapse = ", copy);
        }

        /* x and what g brings in as the bound set */
        array_t* bound = xln_get_bound_set(f, x, g, copy);
        if (array_length(bound) < 2) {
            array_free(bound);
            network_delete_node(network, copy);
            continue;
        }
        int* lambda = xln_array_to_indices(bound, copy);
        array_t* result = xln_k_decomp_node_with_array(copy, lambda, array_length(bound), alphas);
        FREE(lambda);
        array_free(bound);
        network_delete_node(network, copy);
        if (!result)
            continue;

        /* f takes R, reading g in place of the alpha A, and g takes A */
        node_t* R = array_item(node_t*, result, 0);
        node_t* A = array_item(node_t*, result, 1);
        if (XLN_DEBUG) {
            trace_node("node = ", f);
            trace_node("f = ", x);
            trace_node("g = ", g);
            printf("--------\n");
            trace_node("root node after decomp = ", R);
        }
        node_replace(f, R);
        node_patch_fanin(f, A, g);
        if (XLN_DEBUG) {
            trace_node("root node after replace = ", f);
            trace_node("g node after decomp = ", A);
        }
        node_replace(g, A);
        if (XLN_DEBUG)
            trace_node("g node after replace = ", g);
        for (int j = 2; j < array_length(result); j++)
            node_free(array_item(node_t*, result, j));
        array_free(result);
        array_free(candidates);
        return 1;
    }
    array_free(candidates);
    return 0;
}

int xln_node_move_fanins(node_t* f, int n, int MAX_FANINS, int count) {
    return move_fanins(f, n, MAX_FANINS, count, 1, 0.0);
}

int xln_network_reduce_infeasibility_by_moving_fanins(network_t* network, int n, int MAX_FANINS) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) == NODE_INTERNAL && node_num_fanin(node) > n &&
            node_num_fanin(node) <= MAX_FANINS)
            xln_node_move_fanins(node, n, MAX_FANINS, node_num_fanin(node) - n);
    }
    array_free(order);
    return 0;
}

int xln_node_move_fanins_for_delay(node_t* f, int n, int MAX_FANINS, int count, int alphas) {
    return move_fanins(f, n, MAX_FANINS, count, alphas, 1.0);
}

int xln_network_move_fanins_for_delay(network_t* network, xln_options_t* options, int retime) {
    if (!options->MOVE_FANINS)
        return 0;
    if (retime)
        delay_trace(network, DELAY_MODEL_UNIT);
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) == NODE_INTERNAL && xln_is_node_critical(node, 0.0))
            xln_node_move_fanins_for_delay(node, options->support, options->MAX_FANINS, 1 << 30,
                                           options->max_alphas);
    }
    array_free(order);
    return 0;
}
