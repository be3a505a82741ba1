// Kernel-based split of wide nodes: a node becomes d q + r for the kernel
// division whose pieces come closest to k fanins, and each wide piece is
// split again; a node without divisors goes to the AND/OR trees.
#include <cstdio>

#include "error/error.h"
#include "extract/extract.h"
#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The state of the kernel walk over one node: the best divisor offered so
// far (the earlier of equals) and its value (smaller is better).
struct split_walk_t {
    node_t* node;
    int k;
    node_t* best;
    int best_value;
};

// Keeps an offered divisor when it beats the best so far; else releases it.
void offer(split_walk_t* walk, node_t* divisor, int value) {
    if (value < walk->best_value) {
        if (walk->best)
            node_free(walk->best);
        walk->best = divisor;
        walk->best_value = value;
    } else {
        node_free(divisor);
    }
}

// Divides the node by a kernel and offers the quotient and the kernel: the
// value is -100000 when quotient, kernel and remainder all have exactly k
// fanins, else the sum of their fanin counts.
int kernel_value(node_t* kernel, node_t* cokernel, void* arg) {
    split_walk_t* walk = (split_walk_t*)arg;
    node_t* remainder;
    node_t* quotient = node_div(walk->node, kernel, &remainder);
    int q = node_num_fanin(quotient), d = node_num_fanin(kernel), r = node_num_fanin(remainder);
    int value = (q == walk->k && d == walk->k && r == walk->k) ? -100000 : q + d + r;

    /* the quotient, then the kernel, when narrower than the node */
    int limit = node_num_fanin(walk->node);
    if (q > 1 && q < limit)
        offer(walk, quotient, value);
    else
        node_free(quotient);
    if (d > 1 && d < limit)
        offer(walk, kernel, value);
    else
        node_free(kernel);
    node_free(remainder);
    node_free(cokernel);
    return 1;
}

// The best divisor of the kernel walk (the earlier of equals), or null when
// none was offered.
node_t* best_kernel_divisor(node_t* f, int k) {
    split_walk_t walk = {f, k, nullptr, 100000};
    ex_kernel_gen(f, kernel_value, &walk);
    ex_subkernel_gen(f, kernel_value, 0, &walk);
    return walk.best;
}

} // namespace

int split_node(network_t* network, node_t* f, int k) {
    if (node_num_fanin(f) <= k)
        return 0;

    /* without any divisor: AND/OR trees */
    node_t* quick = ex_find_divisor_quick(f);
    if (!quick) {
        if (!pld_decomp_and_or(network, f, k)) {
            fprintf(quorout, "No and_or decomposition possible\n");
            return 0;
        }
        return 1;
    }
    node_free(quick);

    /* the best divisor among the kernels and their quotients */
    node_t* d = best_kernel_divisor(f, k);
    if (!d)
        return pld_decomp_and_or(network, f, k);

    /* f = d q + r */
    node_t* r;
    node_t* q = node_div(f, d, &r);
    network_add_node(network, d);
    if (XLN_DEBUG) {
        fprintf(quorout, "Node %s has been added to the network\n", node_name(d));
        node_print(quorout, d);
        fprintf(quorout, "cokernel");
        node_print(quorout, q);
        fprintf(quorout, "remainder");
        node_print(quorout, r);
    }
    network_add_node(network, q);
    network_add_node(network, r);
    node_t* d_literal = node_literal(d, 1);
    node_t* q_literal = node_literal(q, 1);
    node_t* r_literal = node_literal(r, 1);
    node_t* product = node_and(d_literal, q_literal);
    node_replace(f, node_or(product, r_literal));
    node_free(product);
    node_free(d_literal);
    node_free(q_literal);
    node_free(r_literal);

    /* each piece still too wide is split again */
    split_node(network, r, k);
    split_node(network, q, k);
    split_node(network, d, k);
    split_node(network, f, k);
    if (XLN_DEBUG)
        node_print(quorout, f);
    return 1;
}

int split_network(network_t* network, int k) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) != NODE_INTERNAL || node_num_fanin(node) <= k)
            continue;
        split_node(network, node, k);
        error_init();
        if (!network_check(network))
            fprintf(quorout, "%s", error_string());
    }
    array_free(order);
    return network_sweep(network);
}

int xln_infeasibility_measure(node_t* node, int k) {
    int excess = node_num_fanin(node) - k;
    if (excess <= 0)
        return 0;
    if (excess == 1)
        return 1;
    if (excess > 4)
        return 6;
    int literals = node_num_literal(node);
    if (literals < 26)
        return 2;
    if (literals < 51)
        return 3;
    if (literals < 101)
        return 5;
    return 6;
}
