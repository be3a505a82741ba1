// Partition by collapsing nodes into their fanouts while every changed
// fanout stays within n fanins: the trivial collapse of a node into all its
// fanouts, and the pairwise collapse of single fanins into single fanouts.
#include <cstdio>
#include <cstdlib>

#include "decomp/decomp.h"
#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The pairs of one cycle over the numbered nodes.
array_t* collapse_pairs(network_t* network, int n) {
    // Gathers a pair for each internal node x and each fanin f that is not a primary input and can
    // be absorbed without taking x past n fanins. The caller owns the array and the pairs in it.
    array_t* pairs = array_make(collapse_pair_t*, 0);
    lsGen_t* gen;
    node_t* x;
    foreach_node(network, gen, x) {
        if (node_type(x) != NODE_INTERNAL)
            continue;
        for (int i = 0; i < node_num_fanin(x); i++) {
            node_t* f = node_get_fanin(x, i);
            if (node_type(f) == NODE_PI || xln_num_composite_fanin(f, x) > n)
                continue;
            collapse_pair_t* pair = ALLOC(collapse_pair_t, 1);
            *pair = collapse_pair_t{0, f, x};
            lsGen_t* fanouts;
            node_t* y;
            // The value sums, over all fanouts y of f, the fanins of f that y does not already
            // have, so it depends on f alone and is equal for each receiver of f. With 3 fanins in
            // f and two fanouts sharing 1 and 0 of them, it is (3 - 1) + (3 - 0) = 5.
            foreach_fanout(f, fanouts, y) {
                int shared = 0;
                for (int j = 0; j < node_num_fanin(y); j++)
                    shared += node_get_fanin_index(f, node_get_fanin(y, j)) >= 0;
                pair->value += node_num_fanin(f) - shared;
            }
            array_store_last(collapse_pair_t*, pairs, pair);
        }
    }
    return pairs;
}

} // namespace

// The arguments are addresses of array slots that themselves hold pointers, hence the double
// indirection.
int xln_comp(const void* a, const void* b) {
    const collapse_pair_t* first = *(collapse_pair_t* const*)a;
    const collapse_pair_t* second = *(collapse_pair_t* const*)b;
    return first->value - second->value;
}

// Greedy choice in array order: a pair is dropped when its fanin or receiver is already the
// receiver of an accepted pair. Fanins are not marked, so (f, x) and (f, y) can both pass, while
// (x, z) after (f, x) cannot. Carried out in this order, each collapse finds both its nodes
// unchanged by the earlier ones. Dropped pairs are freed here; accepted ones pass to the returned
// array.
array_t* array_disjoint(array_t* pairs, int count, st_table_t* numbering) {
    (void)numbering;
    st_table_t* marked = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* accepted = array_make(collapse_pair_t*, 0);
    for (int i = 0; i < count; i++) {
        collapse_pair_t* pair = array_item(collapse_pair_t*, pairs, i);
        char* dummy;
        if (st_lookup(marked, (const char*)pair->fanin, &dummy) ||
            st_lookup(marked, (const char*)pair->receiver, &dummy)) {
            FREE(pair);
            continue;
        }
        st_insert(marked, (const char*)pair->receiver, nullptr);
        array_store_last(collapse_pair_t*, accepted, pair);
    }
    st_free_table(marked);
    return accepted;
}

// Returns 1 after collapsing X into all its fanouts, 0 when X is not internal, feeds a primary
// output or has no fanout, and a negative number when some fanout would exceed n. With n = 5 and
// composite counts of 7 and 8 the result is -3, the worst shortfall. X itself stays in the network
// for the caller to delete.
int xln_do_trivial_collapse_node_without_moving(node_t* X, int n) {
    if (node_type(X) != NODE_INTERNAL)
        return 0;

    /* every fanout must stay within n */
    array_t* receivers = array_make(node_t*, 0);
    int infeasible = 0, worst = 0;
    lsGen_t* gen;
    node_t* Y;
    foreach_fanout(X, gen, Y) {
        if (node_type(Y) == NODE_PO) {
            lsFinish(gen);
            array_free(receivers);
            return 0;
        }
        int count = xln_num_composite_fanin(X, Y);
        if (count > n) {
            if (!infeasible || n - count < worst)
                worst = n - count;
            infeasible = 1;
        } else {
            array_store_last(node_t*, receivers, Y);
        }
    }
    if (infeasible) {
        array_free(receivers);
        return worst;
    }
    if (array_length(receivers) == 0) {
        if (XLN_DEBUG)
            printf("warning-- node %s does not fanout anywhere\n", node_long_name(X));
        array_free(receivers);
        return 0;
    }

    /* X into each, each minimised */
    for (int i = 0; i < array_length(receivers); i++) {
        // Collapsing takes X out of y's fanins and so alters X's fanout list, which is why the
        // receivers were gathered beforehand.
        node_t* y = array_item(node_t*, receivers, i);
        node_collapse(y, X);
        node_replace(y, node_simplify(y, nullptr, SIM_ESPRESSO));
    }
    array_free(receivers);
    return 1;
}

int xln_do_trivial_collapse_node(node_t* X, int n, int move_fanins, int MAX_FANINS) {
    if (move_fanins)
        xln_node_move_fanins(X, n, MAX_FANINS, 1 << 30);
    // A negative shortfall must not count as success, hence the comparison.
    return xln_do_trivial_collapse_node_without_moving(X, n) > 0;
}

int xln_do_trivial_collapse_network_one_iter(network_t* network, int n, int move_fanins,
                                             int MAX_FANINS) {
    int removed = 0;
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (xln_do_trivial_collapse_node(node, n, move_fanins, MAX_FANINS)) {
            network_delete_node(network, node);
            removed++;
        }
    }
    array_free(order);
    if (XLN_DEBUG > 1)
        printf("---collapsed %d nodes in trivial collapse one iter\n", removed);
    return removed;
}

// Sweeps repeat because minimising a receiver can drop fanins and let a node fit that was turned
// down before. Each repeat follows the deletion of at least one node.
int xln_do_trivial_collapse_network(network_t* network, int n, int move_fanins, int MAX_FANINS) {
    int total = 0, removed;
    do {
        removed = xln_do_trivial_collapse_network_one_iter(network, n, move_fanins, MAX_FANINS);
        total += removed;
    } while (removed > 0);
    if (XLN_DEBUG > 1)
        printf("---collapsed %d nodes in trivial collapse\n", total);
    return total;
}

int imp_part_network(network_t* network, int n, int move_fanins, int MAX_FANINS) {
    for (;;) {
        /* the trivial collapse until it removes nothing */
        int removed = xln_do_trivial_collapse_network(network, n, move_fanins, MAX_FANINS);

        /* the pairs, cheapest first (equal values in their order) */
        array_t* pairs = collapse_pairs(network, n);
        // The loop ends only when one cycle has neither removed a node nor found a pair.
        if (array_length(pairs) == 0) {
            array_free(pairs);
            if (removed == 0)
                return 0;
            continue;
        }
        xln_stable_sort(pairs, xln_comp);
        array_t* accepted = array_disjoint(pairs, array_length(pairs), nullptr);
        array_free(pairs);

        /* each accepted fanin into its receiver */
        for (int i = 0; i < array_length(accepted); i++) {
            collapse_pair_t* pair = array_item(collapse_pair_t*, accepted, i);
            char fanin_name[1024], receiver_name[1024];
            snprintf(fanin_name, sizeof fanin_name, "%s", node_name(pair->fanin));
            snprintf(receiver_name, sizeof receiver_name, "%s", node_name(pair->receiver));
            // collapse_pairs tested this bound already, and array_disjoint keeps both nodes
            // untouched until their turn, so exceeding it means a broken invariant and ends the
            // program.
            if (xln_num_composite_fanin(pair->fanin, pair->receiver) > n) {
                printf("composite fanin of (%s, %s) > %d\n", fanin_name, receiver_name, n);
                exit(1);
            }
            if (!node_collapse(pair->receiver, pair->fanin)) {
                printf("could not collapse %s into %s\n", fanin_name, receiver_name);
                exit(1);
            }
            if (XLN_DEBUG > 1)
                fprintf(quorout, "collapsed %s into %s\n", fanin_name, receiver_name);
        }
        for (int i = 0; i < array_length(accepted); i++) {
            collapse_pair_t* pair = array_item(collapse_pair_t*, accepted, i);
            FREE(pair);
        }
        array_free(accepted);
        network_sweep(network);
    }
}

int estimate_clb_no(network_t* network, int n) {
    network_t* copy = network_dup(network);
    decomp_tech_network(copy, 2, 2);
    imp_part_network(copy, n, 0, 0);
    int count = network_num_internal(copy);
    network_free(copy);
    fprintf(quorout, "The upper bound on CLBs is %d\n", count);
    return count;
}

int and_or_map(network_t* network, int n) {
    // Gates of two inputs come first because the partition merges nodes but does not split a wide
    // one.
    decomp_tech_network(network, 2, 2);
    imp_part_network(network, n, 0, 0);
    return 0;
}
