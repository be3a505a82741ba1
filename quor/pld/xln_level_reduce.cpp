// Level reduction for table-lookup blocks: critical nodes are collapsed into
// their critical fanouts where these stay within n fanins (or within n after
// a multiplexer decomposition or fanin moving), pass after pass; a collapse
// of the whole network with cofactor or Roth-Karp decomposition is the
// alternative for networks of few inputs.
#include <cstdio>

#include "delay/delay.h"
#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

double rise_arrival(node_t* node) { return delay_arrival_time(node).rise; }

// Reads the arrival times stored by the last delay_trace, so the network must have been traced
// since its last change.
double latest_arrival(network_t* network) {
    double latest = 0.0;
    delay_latest_output(network, &latest);
    return latest;
}

// 1 when the timed network `one` is faster than `other`, or as fast with
// fewer nodes.
bool faster_or_smaller(network_t* one, network_t* other) {
    double latest_one = latest_arrival(one), latest_other = latest_arrival(other);
    return latest_one < latest_other ||
           (latest_one == latest_other && network_num_internal(one) < network_num_internal(other));
}

// x A + x' B for one node around fanin x, traced.
void mux_decomp_node(network_t* network, node_t* Y, node_t* x) {
    node_t *A, *B;
    xln_mux_around_fanin(network, Y, x, &A, &B);
    if (XLN_DEBUG) {
        printf("mux decomposing %s ", node_name(Y));
        printf("critical fanin %s\n", node_name(x));
        node_print(stdout, A);
        node_print(stdout, B);
        node_print(stdout, Y);
    }
}

// One node of a pass: collapsed nodes left without fanouts are deleted and
// the timing recomputed; 1 when it changed.
int treat_node(network_t* network, node_t* node, double threshold, xln_options_t* options) {
    if (!xln_node_collapse_if_critical(node, threshold, options))
        return 0;
    if (node_num_fanout(node) == 0)
        network_delete_node(network, node);
    // The next node's test reads slack and arrival from the stored timing, which the collapse has
    // just made stale.
    delay_trace(network, DELAY_MODEL_UNIT);
    return 1;
}

} // namespace

// Needs a traced network. With the threshold of 0.0 that xln_reduce_levels passes, only nodes with
// no slack left qualify.
int xln_is_node_critical(node_t* node, double threshold) {
    return delay_slack_time(node).rise <= threshold;
}

// The sort hands over pointers to the array elements, hence the extra dereference. Narrow levels
// come first, empty ones before all others.
int xln_level_width_compare_function(const void* a, const void* b) {
    return array_length(*(array_t* const*)a) - array_length(*(array_t* const*)b);
}

// Tells whether a multiplexer around one fanin can take a level off the node. Say the node arrives
// at 5: a fanin at 4 rules it out, since that one alone holds the node at 5, and two fanins at 3
// rule it out because only one can drive the select. With a single fanin at 3 the answer is 1 and
// *fanin is that one. With none at 3 or 4 the answer is also 1 but *fanin stays null, so callers
// must test both.
int xln_is_just_one_fanin_critical(node_t* node, array_t* fanins, node_t** fanin) {
    double arrival = rise_arrival(node);
    int two_before = 0;
    *fanin = nullptr;
    for (int i = 0; i < array_length(fanins); i++) {
        node_t* candidate = array_item(node_t*, fanins, i);
        double before = arrival - rise_arrival(candidate);
        if (before == 1.0)
            return 0;
        if (before == 2.0) {
            two_before++;
            *fanin = candidate;
        }
    }
    return two_before <= 1;
}

// Each bucket is replaced at its own index by a new array of its critical nodes, so levels without
// any remain as empty arrays. The caller owns the result and releases it with
// xln_free_array_of_levels.
array_t* xln_array_of_critical_nodes_at_levels(network_t* network, double threshold) {
    array_t* levels = xln_array_of_levels(network);
    for (int i = 0; i < array_length(levels); i++) {
        array_t* bucket = array_item(array_t*, levels, i);
        array_t* critical = array_make(node_t*, 0);
        for (int j = 0; j < array_length(bucket); j++)
            if (xln_is_node_critical(array_item(node_t*, bucket, j), threshold))
                array_store_last(node_t*, critical, array_item(node_t*, bucket, j));
        array_free(bucket);
        array_store(array_t*, levels, i, critical);
    }
    return levels;
}

void xln_mux_decomp(array_t* fanouts, network_t* network, st_table_t* table, int n) {
    for (int i = 0; i < array_length(fanouts); i++) {
        node_t* Y = array_item(node_t*, fanouts, i);
        char* x;
        // A node that came out of the collapse with n fanins or fewer already fits a block and is
        // left whole, even if it is in the table.
        if (node_num_fanin(Y) > n && st_lookup(table, (const char*)Y, &x))
            mux_decomp_node(network, Y, (node_t*)x);
    }
}

// Retries the fanouts that were too wide, after fanins have been moved out of X. The composite
// count is taken afresh, because X may now be narrower than when they were put aside.
int xln_try_collapsing_node(node_t* X, array_t* fanouts, xln_options_t* options) {
    int n = options->support, collapsed = 0;
    for (int i = 0; i < array_length(fanouts); i++) {
        node_t* Y = array_item(node_t*, fanouts, i);
        if (node_get_fanin_index(Y, X) < 0)
            continue;
        int c = xln_num_composite_fanin(X, Y);
        // Fanins are moved out of Y only when the composite is too wide, and the collapse goes
        // ahead only if the full excess was moved: with n = 5 and c = 7, exactly 2.
        if (c <= n || (options->MOVE_FANINS &&
                       xln_node_move_fanins_for_delay(Y, n, options->MAX_FANINS, c - n,
                                                      options->max_alphas) == c - n)) {
            collapsed |= node_collapse(Y, X);
        }
    }
    return collapsed;
}

// Fanouts are first sorted into groups and only then changed, because node_collapse removes X from
// a fanout's fanins and so alters the list being walked. Returns 1 if X went into at least one
// fanout; X itself is not deleted here but in treat_node.
int xln_node_collapse_if_critical(node_t* X, double threshold, xln_options_t* options) {
    int n = options->support;
    if (node_type(X) != NODE_INTERNAL || !xln_is_node_critical(X, threshold))
        return 0;

    /* the critical fanouts: kept for collapsing or put aside */
    network_t* network = node_network(X);
    array_t* kept = array_make(node_t*, 0);
    array_t* aside = array_make(node_t*, 0);
    st_table_t* mux_fanin = st_init_table(st_ptrcmp, st_ptrhash);
    int largest_excess = 0;
    double arrival = rise_arrival(X);
    lsGen_t* gen;
    node_t* Y;
    foreach_fanout(X, gen, Y) {
        // Under unit delay a fanout at exactly one level above X is one whose arrival X
        // determines. With X at 3, a fanout at 5 waits for something else and would gain nothing
        // from the collapse.
        if (node_type(Y) == NODE_PO || rise_arrival(Y) != arrival + 1.0)
            continue;
        // This heuristic is all or nothing: a single critical fanout with too wide a composite
        // abandons X before anything has been changed.
        if (options->heuristic == 2) {
            if (xln_num_composite_fanin(X, Y) > n) {
                lsFinish(gen);
                array_free(kept);
                array_free(aside);
                st_free_table(mux_fanin);
                return 0;
            }
            array_store_last(node_t*, kept, Y);
            continue;
        }
        array_t* composite = xln_composite_fanin(X, Y);
        int k = array_length(composite);
        node_t* late = nullptr;
        if (k <= n) {
            // One fanin too many is acceptable when a multiplexer can absorb it: with n = 5 and k
            // = 6, the two cofactors around the late fanin have at most 5 inputs each. The
            // multiplexer itself needs 3 inputs, which is why n = 2 is excluded.
            array_store_last(node_t*, kept, Y);
        } else if (k == n + 1 && n != 2 && xln_is_just_one_fanin_critical(Y, composite, &late) && late) {
            array_store_last(node_t*, kept, Y);
            st_insert(mux_fanin, (const char*)Y, (char*)late);
        } else {
            array_store_last(node_t*, aside, Y);
            if (k - n > largest_excess)
                largest_excess = k - n;
        }
        array_free(composite);
    }

    /* X into every kept fanout */
    for (int i = 0; i < array_length(kept); i++) {
        node_t* target = array_item(node_t*, kept, i);
        if (XLN_DEBUG)
            printf("--collapsing %s into %s\n", node_long_name(X), node_long_name(target));
        node_collapse(target, X);
    }
    int collapsed = array_length(kept) > 0;
    int moved = 0;
    if (options->heuristic != 2) {
        // Must follow the collapse, since the late fanins in the table were picked from the
        // composite fanins, which Y has only once X is merged into it.
        xln_mux_decomp(kept, network, mux_fanin, n);
        if (options->MOVE_FANINS && array_length(aside) > 0 &&
            xln_node_move_fanins_for_delay(X, n, options->MAX_FANINS, largest_excess,
                                           options->max_alphas) > 0)
            moved = xln_try_collapsing_node(X, aside, options);
    }
    array_free(kept);
    array_free(aside);
    st_free_table(mux_fanin);
    return collapsed || moved;
}

int xln_one_pass_topol(network_t* network, double threshold, xln_options_t* options) {
    int changed = 0;
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++)
        changed |= treat_node(network, array_item(node_t*, order, i), threshold, options);
    array_free(order);
    return changed;
}

int xln_one_pass_by_levels(network_t* network, double threshold, xln_options_t* options) {
    if (XLN_DEBUG)
        printf("----------------------------------\n");
    array_t* levels = xln_array_of_critical_nodes_at_levels(network, threshold);
    // Narrow levels are treated first, as they need the fewest collapses.
    xln_stable_sort(levels, xln_level_width_compare_function);
    int changed = 0;
    for (int i = 0; i < array_length(levels); i++) {
        array_t* bucket = array_item(array_t*, levels, i);
        if (XLN_DEBUG)
            printf("number of nodes = %d\n", array_length(bucket));
        for (int j = 0; j < array_length(bucket); j++) {
            node_t* node = array_item(node_t*, bucket, j);
            // The buckets were filled before the pass began, and treat_node recomputes the timing
            // after each change, so criticality is tested again when a node's turn comes.
            if (node_network(node) == network && node_type(node) == NODE_INTERNAL &&
                xln_is_node_critical(node, threshold))
                changed |= treat_node(network, node, threshold, options);
        }
    }
    xln_free_array_of_levels(levels);
    return changed;
}

// Works on duplicates and leaves the given network as it is. Returns null when there are too many
// inputs or n is 2; otherwise the caller owns the traced result.
network_t* xln_check_network_for_collapsing_delay(network_t* network, xln_options_t* options) {
    int n = options->support;
    if (network_num_pi(network) > options->collapse_input_limit || n == 2)
        return nullptr;

    /* two copies of the collapsed network */
    network_t* A = network_dup(network);
    network_collapse(A);
    // Copied after the collapse, so that costly step runs once for both alternatives.
    network_t* B = network_dup(A);

    /* A: minimised, cofactor-decomposed level by level */
    pld_simplify_network_without_dc(A);
    network_sweep(A);
    delay_trace(A, DELAY_MODEL_UNIT);
    xln_cofactor_decomp_network(A, n, 1.0);
    delay_trace(A, DELAY_MODEL_UNIT);

    /* B: Roth-Karp decomposed */
    karp_decomp_network(B, n, 0, nullptr);
    int feasible = xln_is_network_feasible(B, n);
    delay_trace(B, DELAY_MODEL_UNIT);

    /* the faster, then the smaller */
    if (!feasible || faster_or_smaller(A, B)) {
        network_free(B);
        return A;
    }
    network_free(A);
    return B;
}

// The result comes back through *network, which may be a different network afterwards; the old one
// is then freed, so pointers to it or its nodes must not be kept. The return value is always 0.
int xln_reduce_levels(network_t** network, xln_options_t* options) {
    /* passes until one changes nothing, moving fanins in between */
    delay_trace(*network, DELAY_MODEL_UNIT);
    for (;;) {
        if (XLN_DEBUG) {
            double latest = 0.0;
            node_t* output = delay_latest_output(*network, &latest);
            if (output)
                printf("latest output %s (%s) -> level %f\n", node_long_name(output), node_name(output),
                       latest);
        }
        int changed = options->traversal_method == 1
                          ? xln_one_pass_topol(*network, 0.0, options)
                          : xln_one_pass_by_levels(*network, 0.0, options);
        if (!changed)
            break;
        xln_network_move_fanins_for_delay(*network, options, 0);
    }

    /* the whole-network alternative when it is faster, or as fast and smaller */
    network_t* alternative = xln_check_network_for_collapsing_delay(*network, options);
    if (!alternative)
        return 0;
    delay_trace(*network, DELAY_MODEL_UNIT);
    // On a full tie the reduced network stays and the alternative is dropped.
    if (faster_or_smaller(alternative, *network)) {
        network_free(*network);
        *network = alternative;
    } else {
        network_free(alternative);
    }
    return 0;
}
