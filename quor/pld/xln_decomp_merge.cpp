// Decomposition for merging: pairs of small sub-functions with many common
// inputs are extracted from the cubes of infeasible nodes, added to the
// network and substituted back, so that each pair can later share a block.
#include <algorithm>
#include <cstdio>

#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The stored value is thrown away: the tables queried here serve as plain sets keyed by node
// address.
int is_member(st_table_t* table, node_t* node) {
    char* value;
    return st_lookup(table, (const char*)node, &value);
}

void mark(st_table_t* table, node_t* node) { st_insert(table, (const char*)node, (char*)node); }

// A new affinity record of two nodes and their common fanins.
xln_affinity_t* affinity_of(node_t* first, node_t* second) {
    // The record owns its `common` array but not the two nodes, so it is released with
    // xln_free_AFFINITY_STRUCT rather than a bare FREE.
    xln_affinity_t* record = ALLOC(xln_affinity_t, 1);
    record->first = first;
    record->second = second;
    record->common = xln_node_find_common_inputs(first, second);
    return record;
}

// The numbers of private fanins taken on each side for `taken` common ones,
// at most `room` each and at most the union limit's rest together.
void private_counts(int available_a, int available_b, int taken, xln_options_t* options, int* na,
                    int* nb) {
    // Example with MAX_FANIN 4, MAX_UNION_FANIN 5, two common fanins taken and three private ones
    // available per side: room is 2, so both counts start at 2, but u is 3. Since *nb is below u,
    // *na drops to 3 - 2 = 1, and the pair reads 2 + 1 + 2 = 5 distinct inputs.
    int room = std::max(0, options->MAX_FANIN - taken);
    *na = std::min(room, available_a);
    *nb = std::min(room, available_b);
    // The common fanins count once in the union, so u is what both private sides share. When only
    // one side is below u, the other gets the remainder; when both reach u, it is halved, with the
    // odd one going to b. A negative u can leave a negative count, as u = -1 gives *nb = -1, which
    // the final clamps turn into 0.
    int u = options->MAX_UNION_FANIN - taken;
    if (*na + *nb > u) {
        if (*na < *nb) {
            if (*na < u) {
                *nb = std::min(u - *na, *nb);
            } else {
                *na = u / 2;
                *nb = u - u / 2;
            }
        } else if (*nb >= u) {
            *na = u / 2;
            *nb = u - u / 2;
        } else {
            *na = std::min(*na, u - *nb);
        }
    }
    /* a union limit below the common fanins leaves no room at all */
    *na = std::max(0, *na);
    *nb = std::max(0, *nb);
}

// Releases the records and their array.
void free_affinities(array_t* records) {
    // Frees the records with their common arrays; the nodes they point to stay alive.
    for (int i = 0; i < array_length(records); i++)
        xln_free_AFFINITY_STRUCT(array_item(xln_affinity_t*, records, i));
    array_free(records);
}

// Fills the tables over the nodes, chooses and extracts the pairs, and
// releases the cube nodes and the tables.
void decomp_cubes_of_nodes(array_t* nodes, xln_options_t* options) {
    st_table_t* cube_table = st_init_table(st_ptrcmp, st_ptrhash);
    st_table_t* node_table = st_init_table(st_ptrcmp, st_ptrhash);
    // The candidates and the keys of cube_table are borrowed pointers to cube nodes that
    // node_table owns through its arrays. This is why node_table is released last and by its own
    // routine, which also frees the cube nodes.
    array_t* candidates = xln_fill_tables(cube_table, node_table, nodes, options);
    xln_decomp_for_merge_cube_nodes(candidates, cube_table, node_table, options);
    array_free(candidates);
    st_free_table(cube_table);
    xln_free_node2cubenode_table(node_table);
}

} // namespace

array_t* xln_infeasible_nodes(network_t* network, int support) {
    // The nodes are gathered into an array first because the later steps add nodes to the network,
    // which must not happen during a walk over its node list. Functions extracted later are
    // therefore not processed themselves.
    array_t* nodes = array_make(node_t*, 0);
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_INTERNAL && node_num_fanin(node) > support)
            array_store_last(node_t*, nodes, node);
    }
    return nodes;
}

void xln_decomp_for_merging_network(network_t* network, xln_options_t* options) {
    array_t* nodes = xln_infeasible_nodes(network, options->support);
    // Heuristic 1 lets cubes from all the wide nodes compete for partners at once. Any other value
    // first matches whole nodes and then looks for cube pairs only inside each matched pair.
    if (options->heuristic == 1)
        xln_decomp_for_merging_ALL_CUBES(nodes, options);
    else
        xln_decomp_for_merging_PAIR_NODES(nodes, options);
    // The array goes before the sweep, since sweeping may delete nodes it still points to.
    array_free(nodes);
    network_sweep(network);
}

void xln_decomp_for_merging_ALL_CUBES(array_t* nodes, xln_options_t* options) {
    decomp_cubes_of_nodes(nodes, options);
}

array_t* xln_pair_nodes_by_affinity(array_t* nodes) {
    /* every pair of nodes, most common fanins first */
    array_t* records = array_make(xln_affinity_t*, 0);
    // Builds n(n - 1)/2 records, including pairs without a common fanin, as no lower bound applies
    // at this level. Fewer than two nodes give an empty result, so the pairwise heuristic then
    // does nothing.
    for (int i = 0; i < array_length(nodes); i++)
        for (int j = i + 1; j < array_length(nodes); j++)
            array_store_last(xln_affinity_t*, records,
                             affinity_of(array_item(node_t*, nodes, i), array_item(node_t*, nodes, j)));
    xln_stable_sort(records, pld_affinity_compare_function);

    /* a node is matched at most once as a first and once as a second member */
    st_table_t* firsts = st_init_table(st_ptrcmp, st_ptrhash);
    st_table_t* seconds = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* accepted = array_make(xln_affinity_t*, 0);
    for (int i = 0; i < array_length(records); i++) {
        xln_affinity_t* record = array_item(xln_affinity_t*, records, i);
        // Firsts and seconds are separate sets, so a node can serve once in each role. With nodes
        // A, B, C and common counts AB 3, AC 2, BC 1, AB is accepted, AC is dropped because A is
        // already a first, and BC is accepted because B was only a second.
        if (is_member(firsts, record->first) || is_member(seconds, record->second)) {
            xln_free_AFFINITY_STRUCT(record);
            continue;
        }
        mark(firsts, record->first);
        mark(seconds, record->second);
        array_store_last(xln_affinity_t*, accepted, record);
    }
    st_free_table(firsts);
    st_free_table(seconds);
    // Only the array is freed: by now each record has either been released in the loop or handed
    // over to `accepted`.
    array_free(records);
    return accepted;
}

void xln_decomp_for_merging_PAIR_NODES(array_t* nodes, xln_options_t* options) {
    /* the cubes of each matched pair of nodes */
    array_t* accepted = xln_pair_nodes_by_affinity(nodes);
    for (int i = 0; i < array_length(accepted); i++) {
        xln_affinity_t* record = array_item(xln_affinity_t*, accepted, i);
        array_t* pair = array_make(node_t*, 2);
        array_store_last(node_t*, pair, record->first);
        array_store_last(node_t*, pair, record->second);
        // Tables and cube nodes are built anew for each pair. A node that occurs in two pairs is
        // thus cut into cubes from its cover as the earlier pair left it.
        decomp_cubes_of_nodes(pair, options);
        array_free(pair);
    }
    free_affinities(accepted);
}

array_t* xln_fill_tables(st_table_t* cube_table, st_table_t* node_table, array_t* nodes,
                         xln_options_t* options) {
    array_t* candidates = array_make(node_t*, 0);
    // The nodes must be distinct: a repeated node would replace its node_table entry, and nothing
    // would own the first array of cube nodes any more.
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node_type(node) != NODE_INTERNAL)
            continue;
        array_t* cube_nodes = pld_nodes_from_cubes(node);
        for (int c = 0; c < array_length(cube_nodes); c++) {
            node_t* cube = array_item(node_t*, cube_nodes, c);
            // Narrow cubes do not become candidates and get no cube_table entry, but they remain
            // in node_table, where xln_add_more_cubes can still pick them up.
            if (node_num_fanin(cube) >= options->cube_support_lower_bound) {
                array_store_last(node_t*, candidates, cube);
                st_insert(cube_table, (const char*)cube, (char*)node);
            }
        }
        st_insert(node_table, (const char*)node, (char*)cube_nodes);
    }
    return candidates;
}

void xln_decomp_for_merge_cube_nodes(array_t* candidates, st_table_t* cube_table,
                                     st_table_t* node_table, xln_options_t* options) {
    /* the pairs from different nodes, or from one node but too wide together,
       with enough common fanins */
    array_t* pairs = array_make(xln_affinity_t*, 0);
    for (int i = 0; i < array_length(candidates); i++) {
        node_t* a = array_item(node_t*, candidates, i);
        char *node_a, *node_b;
        // The result needs no check because xln_fill_tables enters every candidate it returns.
        st_lookup(cube_table, (const char*)a, &node_a);
        for (int j = i + 1; j < array_length(candidates); j++) {
            node_t* b = array_item(node_t*, candidates, j);
            st_lookup(cube_table, (const char*)b, &node_b);
            // Two cubes of one node that fit a block together gain nothing from being split into a
            // pair. With support 5, abc and abd read only four inputs and are skipped; cubes of
            // different nodes go on to the common-fanin test regardless of width.
            if (node_a == node_b && xln_num_composite_fanin(a, b) <= options->support)
                continue;
            xln_affinity_t* record = affinity_of(a, b);
            if (array_length(record->common) >= options->lower_common_bound)
                array_store_last(xln_affinity_t*, pairs, record);
            else
                xln_free_AFFINITY_STRUCT(record);
        }
    }

    /* most common fanins first; each cube in one pair at most */
    xln_stable_sort(pairs, pld_affinity_compare_function);
    st_table_t* used = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < array_length(pairs); i++) {
        xln_affinity_t* pair = array_item(xln_affinity_t*, pairs, i);
        // A cube may be used because an earlier pair took it or because xln_add_more_cubes
        // absorbed it into an earlier function.
        if (is_member(used, pair->first) || is_member(used, pair->second))
            continue;
        // Both cubes must be marked before the extraction. Otherwise xln_add_more_cubes would meet
        // the cube itself in the node's list and OR it in again.
        mark(used, pair->first);
        mark(used, pair->second);
        char *node_a, *node_b;
        st_lookup(cube_table, (const char*)pair->first, &node_a);
        st_lookup(cube_table, (const char*)pair->second, &node_b);
        network_check(node_network((node_t*)node_a));
        xln_extract_mergeable_fns_from_cubes((node_t*)node_a, (node_t*)node_b, pair, used, node_table,
                                             options);
    }
    st_free_table(used);
    free_affinities(pairs);
}

// Works through the common fanins in slices of at most MAX_COMMON_FANIN and adds one function per
// cube for each slice. Five common fanins with a limit of 2 give rounds of 2, 2 and 1. Private
// fanins left over after the last round are not extracted.
void xln_extract_mergeable_fns_from_cubes(node_t* node_a, node_t* node_b, xln_affinity_t* pair,
                                          st_table_t* used, st_table_t* node_table,
                                          xln_options_t* options) {
    /* the loop below advances by at least one common fanin */
    if (options->MAX_COMMON_FANIN < 1)
        return;
    node_t* cube_a = pair->first;
    node_t* cube_b = pair->second;
    array_t* common = pair->common;
    array_t* private_a = pld_get_non_common_fanins(cube_a, common);
    array_t* private_b = pld_get_non_common_fanins(cube_b, common);
    network_t* network = node_network(node_a);

    // The three cursors keep the rounds disjoint, so no literal of a cube is extracted twice.
    int next_common = 0, next_a = 0, next_b = 0;
    while (next_common < array_length(common)) {
        /* the next common fanins, each cube's supercube on them */
        int taken = std::min(options->MAX_COMMON_FANIN, array_length(common) - next_common);
        array_t* shared = array_make(node_t*, taken);
        for (int i = 0; i < taken; i++)
            array_store_last(node_t*, shared, array_item(node_t*, common, next_common + i));
        node_t* fa = xln_extract_supercube_from_cube(cube_a, shared);
        node_t* fb = xln_extract_supercube_from_cube(cube_b, shared);

        /* as many private fanins as the limits allow */
        int na, nb;
        private_counts(array_length(private_a) - next_a, array_length(private_b) - next_b, taken,
                       options, &na, &nb);
        // The counts were bounded by what remains behind next_a and next_b, which keeps the reads
        // inside the private arrays.
        xln_add_more_literals(&fa, cube_a, na, private_a, next_a);
        xln_add_more_literals(&fb, cube_b, nb, private_b, next_b);

        /* other cubes of the same nodes that fit */
        xln_add_more_cubes(&fa, cube_a, node_a, node_table, used);
        xln_add_more_cubes(&fb, cube_b, node_b, node_table, used);

        /* into the network and back into the nodes */
        network_add_node(network, fa);
        network_add_node(network, fb);
        if (XLN_DEBUG) {
            printf("---added the following pair---\n");
            node_print(stdout, fa);
            node_print(stdout, fb);
        }
        network_check(network);
        node_substitute(node_a, fa, 0);
        node_substitute(node_b, fb, 0);

        next_common += taken;
        next_a += na;
        next_b += nb;
        array_free(shared);
    }
    array_free(private_a);
    array_free(private_b);
}

node_t* xln_extract_supercube_from_cube(node_t* cube, array_t* vars) {
    // Constant 1 is the neutral start for the ANDs; an empty `vars` returns it unchanged.
    node_t* product = node_constant(1);
    xln_add_more_literals(&product, cube, array_length(vars), vars, 0);
    return product;
}

void xln_add_more_literals(node_t** f, node_t* cube, int count, array_t* vars, int start) {
    for (int i = start; i < start + count; i++) {
        node_t* var = array_item(node_t*, vars, i);
        // Each variable must be a fanin of the cube, where it has a single phase. For the cube
        // ab'c and variables a, b, the product grows from 1 to a to ab'.
        node_t* literal = node_literal(var, node_input_phase(cube, var) == PHASE_POS_UNATE ? 1 : 0);
        node_t* product = node_and(*f, literal);
        node_free(literal);
        // The old function is freed at each step, so *f must not belong to a network yet and
        // callers must keep no copy of the earlier pointer.
        node_free(*f);
        *f = product;
    }
}

void xln_add_more_cubes(node_t** f, node_t* cube, node_t* node, st_table_t* node_table,
                        st_table_t* used) {
    // With fewer inputs, *f is only a factor of the cube. If *f were ab out of abcd, ORing another
    // cube into it would also multiply that cube by cd, so the sum would no longer consist of
    // terms of the node.
    if (node_num_fanin(*f) < node_num_fanin(cube))
        return;
    char* value;
    if (!st_lookup(node_table, (const char*)node, &value))
        return;
    array_t* cube_nodes = (array_t*)value;
    for (int i = 0; i < array_length(cube_nodes); i++) {
        node_t* other = array_item(node_t*, cube_nodes, i);
        // Accepting only cubes whose fanins *f already has keeps the input limits set by
        // private_counts intact. For example, abc can take a'b and become abc + a'b, still with
        // three inputs.
        if (is_member(used, other) || !pld_is_fanin_subset(other, *f))
            continue;
        node_t* sum = node_or(*f, other);
        node_free(*f);
        *f = sum;
        // Marking keeps later pairs from extracting this cube again. The cube node itself is not
        // freed, since node_table still owns it.
        mark(used, other);
    }
}

array_t* xln_node_find_common_inputs(node_t* a, node_t* b) {
    array_t* common = array_make(node_t*, 0);
    for (int i = 0; i < node_num_fanin(a); i++) {
        node_t* fanin = node_get_fanin(a, i);
        if (node_get_fanin_index(b, fanin) >= 0)
            array_store_last(node_t*, common, fanin);
    }
    return common;
}

int pld_affinity_compare_function(const void* a, const void* b) {
    // The sorted elements are record pointers, hence the double indirection. Counts of 5 and 3
    // give 3 - 5 = -2, which puts the record with 5 first; lengths are not negative, so the
    // subtraction cannot overflow.
    const xln_affinity_t* first = *(xln_affinity_t* const*)a;
    const xln_affinity_t* second = *(xln_affinity_t* const*)b;
    return array_length(second->common) - array_length(first->common);
}

void xln_free_AFFINITY_STRUCT(xln_affinity_t* record) {
    array_free(record->common);
    FREE(record);
}

void xln_free_cube_nodes(array_t* cube_nodes) {
    // Unlike the release of affinity records, this frees the nodes as well, so no table or
    // candidate list may be read through them afterwards.
    for (int i = 0; i < array_length(cube_nodes); i++)
        node_free(array_item(node_t*, cube_nodes, i));
    array_free(cube_nodes);
}

void xln_free_node2cubenode_table(st_table_t* node_table) {
    st_generator_t* gen = st_init_gen(node_table);
    char *key, *value;
    // Only the values are released; the keys are nodes of the network and live on. The table
    // itself is freed after the walk has ended.
    while (st_gen(gen, &key, &value))
        xln_free_cube_nodes((array_t*)value);
    st_free_gen(gen);
    st_free_table(node_table);
}
