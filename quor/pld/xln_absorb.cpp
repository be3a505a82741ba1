// Absorbing a node's single-fanout fanins: one Roth-Karp decomposition of
// the node over a subset of its fanins re-expresses them through fewer new
// nodes.
#include <algorithm>
#include <cstdio>

#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The fanins of X that are internal nodes; with `shared` set, 1 when one of
// them has more than one fanout.
int internal_fanins(node_t* X, int* shared) {
    int count = 0;
    *shared = 0;
    for (int i = 0; i < node_num_fanin(X); i++) {
        node_t* fanin = node_get_fanin(X, i);
        // Primary inputs are skipped before the fanout test, so an input that feeds many nodes
        // does not set shared.
        if (node_type(fanin) != NODE_INTERNAL)
            continue;
        count++;
        // Such a fanin would still be needed by its other fanouts after X took over its logic, so
        // absorbing it would not remove it.
        if (node_num_fanout(fanin) > 1)
            *shared = 1;
    }
    return count;
}

void print_names(array_t* nodes) {
    for (int i = 0; i < array_length(nodes); i++)
        printf(" %s, ", node_name(array_item(node_t*, nodes, i)));
    printf("\n");
}

} // namespace

// Counts the distinct signals the nodes would read once internal ones are collapsed: a primary
// input stands for itself, another node for its fanins. For input a and a node g with fanins a and
// b the result is 2, not 3.
int xln_num_union_of_fanins(array_t* nodes) {
    // Serves as a set keyed by node address; inserting the same node again adds no entry.
    st_table_t* seen = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node_type(node) == NODE_PI) {
            st_insert(seen, (const char*)node, nullptr);
            continue;
        }
        for (int j = 0; j < node_num_fanin(node); j++)
            st_insert(seen, (const char*)node_get_fanin(node, j), nullptr);
    }
    // Read before the table is freed, since the count lives inside it.
    int count = seen->num_entries;
    st_free_table(seen);
    return count;
}

int xln_num_internal_nodes(array_t* nodes) {
    int count = 0;
    for (int i = 0; i < array_length(nodes); i++)
        count += node_type(array_item(node_t*, nodes, i)) == NODE_INTERNAL;
    return count;
}

void xln_print_absorb_node(node_t* X, array_t* Y, array_t* Z) {
    printf("candidate node for absorption => %s\n", node_name(X));
    printf("---total number of fanins = %d\n", node_num_fanin(X));
    printf("bound set: number of nodes = %d\n", array_length(Y));
    print_names(Y);
    printf("free set: number of nodes = %d\n", array_length(Z));
    print_names(Z);
}

// Looks for the first split of X's fanins into a bound and a free set that allows a decomposition
// with fewer new nodes than internal fanins. On success the caller owns the returned array and
// both *Y and *Z; on nullptr the two are left unset.
array_t* xln_can_node_be_absorbed_in_fanins(node_t* X, int n, array_t** Y, array_t** Z) {
    /* nodes that cannot gain */
    int shared;
    int k = node_num_fanin(X);
    // The order matters: internal_fanins fills in shared, which is read only after that call. The
    // limit of 31 keeps the number of splits at 2^31 or less.
    if (k >= 2 * n || internal_fanins(X, &shared) == 0 || shared || k > 31)
        return nullptr;
    array_t* fanins = pld_get_array_of_fanins(X);
    // Each side may read at most n distinct signals, so two sides cover at most 2n. With n = 5, a
    // union of 11 fits no split and the search is skipped.
    if (xln_num_union_of_fanins(fanins) > 2 * n) {
        array_free(fanins);
        return nullptr;
    }

    /* every split whose two sides fit a block */
    for (long long j = 0; j < (1ll << k); j++) {
        array_t* bound = array_make(node_t*, 0);
        array_t* free_part = array_make(node_t*, 0);
        xln_generate_fanin_combination(fanins, j, bound, free_part);
        if (XLN_DEBUG)
            xln_print_absorb_node(X, bound, free_part);
        array_t* result = nullptr;
        // A bound set of one fanin would only swap that fanin for a new node, and an empty free
        // set is passed over too.
        if (array_length(bound) >= 2 && array_length(free_part) >= 1) {
            int union_bound = xln_num_union_of_fanins(bound);
            int union_free = xln_num_union_of_fanins(free_part);
            if (union_bound <= n && union_free <= n) {
                // X will read the free side's signals plus the new nodes, so only n - union_free
                // inputs are left for them. There must also be fewer new nodes than internal
                // fanins. With n = 5, union_free = 3 and 3 + 1 internal fanins this is min(2, 3) =
                // 2.
                int alphas = std::min(n - union_free, xln_num_internal_nodes(bound) +
                                                          xln_num_internal_nodes(free_part) - 1);
                if (XLN_DEBUG)
                    printf("---num_union_fanin_Y = %d, num_union_fanin_Z = %d\n", union_bound, union_free);
                // Turns the bound nodes into fanin positions of X; a negative entry marks a node
                // that is not a fanin, and then no decomposition is tried.
                int* lambda = xln_array_to_indices(bound, X);
                bool all_fanins = true;
                for (int b = 0; b < array_length(bound); b++)
                    all_fanins = all_fanins && lambda[b] >= 0;
                if (all_fanins)
                    result = xln_k_decomp_node_with_array(X, lambda, array_length(bound), alphas);
                FREE(lambda);
            }
        }
        // The first split that works is taken without comparing it to later ones. Both arrays pass
        // to the caller, so they must not be freed here.
        if (result) {
            *Y = bound;
            *Z = free_part;
            array_free(fanins);
            return result;
        }
        // A split that failed gives its arrays back before the next one allocates new ones.
        array_free(bound);
        array_free(free_part);
    }
    array_free(fanins);
    return nullptr;
}

int xln_absorb_nodes_in_fanins(network_t* network, int n) {
    // The order is fixed before anything changes, so nodes added inside the loop are not visited
    // themselves.
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* X = array_item(node_t*, order, i);
        if (node_type(X) != NODE_INTERNAL)
            continue;
        // Left uninitialised because they are filled only along with a non-null result; the
        // continue below keeps them from being read otherwise.
        array_t *Y, *Z;
        array_t* result = xln_can_node_be_absorbed_in_fanins(X, n, &Y, &Z);
        if (!result)
            continue;
        if (XLN_DEBUG)
            printf("----found a valid decomposition\n");

        /* the new nodes read through Y, X through Z */
        for (int j = 1; j < array_length(result); j++) {
            // Counting starts at 1 because item 0 is the new form of X, handled after this loop.
            node_t* alpha = array_item(node_t*, result, j);
            network_add_node(network, alpha);
            for (int y = 0; y < array_length(Y); y++)
                node_collapse(alpha, array_item(node_t*, Y, y));
        }
        // X keeps its place in the network and takes over the new function, so its fanouts need no
        // rewiring.
        node_replace(X, array_item(node_t*, result, 0));
        for (int z = 0; z < array_length(Z); z++)
            node_collapse(X, array_item(node_t*, Z, z));
        // Only the arrays are released; the new nodes now belong to the network.
        array_free(result);
        array_free(Y);
        array_free(Z);
    }
    array_free(order);
    // The absorbed fanins had X as their single fanout and now feed nothing, so the sweep clears
    // them away. It waits until the loop has ended because order still points at those nodes.
    network_sweep(network);
    return 0;
}
