// Partial collapse for area: a node is collapsed into all its fanouts when
// their best scripts together need fewer blocks than before.
#include <cstdio>
#include <cstring>
#include <vector>

#include "pld/xln_internal.h"
#include "quor.h"
#include "simplify/simplify.h"
#include "util/util.h"

namespace {

// The new functions and scripts of X's fanouts after collapsing X into
// each of them.
struct fanout_trial_t {
    node_t* fanout;
    node_t* collapsed; // a copy of the fanout with X collapsed in
    network_t* script; // the copy's best script
};

int free_network_entry(char* key, char* value, char* arg) {
    (void)key;
    (void)arg;
    if (value)
        network_free((network_t*)value);
    return 0;
}

// Enters a node into a table keyed by long name.
void note_node(st_table_t* table, node_t* node) {
    st_insert(table, node_long_name(node), (char*)node);
}

void remove_noted(st_table_t* table, node_t* node) {
    char* key = node_long_name(node);
    char* value;
    st_delete(table, &key, &value);
}

void print_candidate(node_t* X, int cost) {
    node_print(stdout, X);
    printf("num_fanin = %d, num_fanout = %d, cost = %d\n", node_num_fanin(X), node_num_fanout(X), cost);
}

// Replaces the node's entry by `script` (the old network is freed).
void set_entry(st_table_t* cost_table, node_t* node, network_t* script) {
    char* key = node_long_name(node);
    char* old;
    if (st_delete(cost_table, &key, &old) && old)
        network_free((network_t*)old);
    st_insert(cost_table, node_long_name(node), (char*)script);
}

// Steps 1 and 2: trivial collapses until none is left, then every internal
// node minimised and costed by its best script.
void initial_mapping(network_t* network, st_table_t* cost_table, xln_options_t* options) {
    int total = 0, removed;
    while ((removed = xln_do_trivial_collapse_network(network, options->support, options->MOVE_FANINS,
                                                      options->MAX_FANINS)) > 0)
        total += removed;
    if (XLN_DEBUG)
        printf("---collapsed %d nodes in trivial collapse\n", total);

    array_t* nodes = network_dfs(network);
    int cost = 0;
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node_type(node) != NODE_INTERNAL)
            continue;
        simplify_node(node, SIM_METHOD_SNOCOMP, SIM_DCTYPE_NONE, SIM_ACCEPT_FCT_LITS,
                      SIM_FILTER_DISJ_SUPPORT, nullptr);
        set_entry(cost_table, node, xln_best_script(node, options));
        cost += xln_cost_of_node(node, cost_table);
    }
    array_free(nodes);
    if (XLN_DEBUG)
        printf("****total cost after initial mapping is %d\n", cost);
}

// One visit of step 3: X collapsed into its fanouts when that gains; the
// changed neighbourhood noted for the next pass. The gain, 0 when none.
int visit_node(network_t* network, node_t* X, st_table_t* cost_table, st_table_t* revisit,
               xln_options_t* options) {
    remove_noted(revisit, X);
    if (node_type(X) != NODE_INTERNAL || is_anyfo_PO(X) ||
        xln_cost_of_node(X, cost_table) > options->cost_limit)
        return 0;
    array_t* fanouts = array_make(node_t*, 0);
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(X, gen, fanout) array_store_last(node_t*, fanouts, fanout);

    int gain = 0;
    if (xln_partial_collapse_node(network, X, cost_table, options, &gain)) {
        for (int i = 0; i < array_length(fanouts); i++) {
            node_t* Y = array_item(node_t*, fanouts, i);
            note_node(revisit, Y);
            for (int j = 0; j < node_num_fanin(Y); j++)
                if (node_get_fanin(Y, j) != X)
                    note_node(revisit, node_get_fanin(Y, j));
        }
        for (int j = 0; j < node_num_fanin(X); j++)
            note_node(revisit, node_get_fanin(X, j));
        network_delete_node(network, X);
    }
    array_free(fanouts);
    return gain;
}

// Step 3: passes over the nodes until no neighbourhood changed; the total gain.
int collapse_passes(network_t* network, st_table_t* cost_table, xln_options_t* options) {
    int total = 0;
    array_t* visit = network_dfs(network);
    while (array_length(visit) > 0) {
        st_table_t* revisit = st_init_table(strcmp, st_strhash);
        for (int i = 0; i < array_length(visit); i++)
            total += visit_node(network, array_item(node_t*, visit, i), cost_table, revisit, options);
        array_free(visit);

        /* the internal nodes whose neighbourhood changed */
        visit = array_make(node_t*, 0);
        st_generator_t* gen = st_init_gen(revisit);
        char* key;
        char* value;
        while (st_gen(gen, &key, &value))
            if (node_type((node_t*)value) == NODE_INTERNAL)
                array_store_last(node_t*, visit, (node_t*)value);
        st_free_gen(gen);
        st_free_table(revisit);
    }
    array_free(visit);
    return total;
}

} // namespace

int xln_cost_of_node(node_t* node, st_table_t* cost_table) {
    char* value;
    if (!st_lookup(cost_table, node_long_name(node), &value) || !value)
        return 0;
    return network_num_internal((network_t*)value);
}

void xln_free_fo_table_without_freeing_key(st_table_t* table) {
    st_foreach(table, free_network_entry, nullptr);
    st_free_table(table);
}

int xln_partial_collapse_node(network_t* network, node_t* X, st_table_t* cost_table,
                              xln_options_t* options, int* gain) {
    (void)network;
    int cost = xln_cost_of_node(X, cost_table);
    int total = cost;

    /* every fanout with X collapsed in, minimised and costed */
    std::vector<fanout_trial_t> trials;
    lsGen_t* gen;
    node_t* Y;
    foreach_fanout(X, gen, Y) {
        node_t* copy = node_dup(Y);
        node_collapse(copy, X);
        node_replace(copy, node_simplify(copy, nullptr, SIM_ESPRESSO));
        network_t* script = xln_best_script(copy, options);
        int new_cost = network_num_internal(script);
        if (XLN_DEBUG > 3)
            printf("number of nodes of network for node %s = %d\n", node_long_name(Y), new_cost);
        total += xln_cost_of_node(Y, cost_table) - new_cost;
        trials.push_back(fanout_trial_t{Y, copy, script});
    }

    /* no gain: nothing changes */
    if (total < 1) {
        if (XLN_DEBUG > 3) {
            printf("could not collapse node, gain = %d", total);
            print_candidate(X, cost);
        }
        for (fanout_trial_t& trial : trials) {
            network_free(trial.script);
            node_free(trial.collapsed);
        }
        return 0;
    }

    /* the fanouts take their collapsed functions and new scripts */
    if (XLN_DEBUG >= 1) {
        printf("------collapsed node, gain = %d ", total);
        print_candidate(X, cost);
        for (fanout_trial_t& trial : trials)
            printf("\t cost of fanout %s is %d\n", node_long_name(trial.fanout),
                   network_num_internal(trial.script));
    }
    for (fanout_trial_t& trial : trials) {
        set_entry(cost_table, trial.fanout, trial.script);
        node_replace(trial.fanout, trial.collapsed);
        if (XLN_DEBUG > 3)
            printf("number of nodes of network for node %s = %d\n", node_long_name(trial.fanout),
                   xln_cost_of_node(trial.fanout, cost_table));
    }
    char* key = node_long_name(X);
    char* old;
    if (st_delete(cost_table, &key, &old) && old)
        network_free((network_t*)old);
    *gain = total;
    return 1;
}

void xln_collapse_remap(node_t* node, network_t** N, xln_options_t* options) {
    if (options->flag_decomp_good == 2) {
        xln_try_other_mapping_options(node, N, options);
        return;
    }
    /* the best script once more with the good decomposition switched */
    int saved = options->flag_decomp_good;
    options->flag_decomp_good = saved == 0 ? 1 : 0;
    network_t* other = xln_best_script(node, options);
    options->flag_decomp_good = saved;
    xln_take_cheaper(N, other, 0);
}

int xln_partial_collapse(network_t* network, xln_options_t* options) {
    st_table_t* cost_table = st_init_table(strcmp, st_strhash);

    /* 1-2. trivial collapse and the initial mapping */
    initial_mapping(network, cost_table, options);

    /* 3-4. collapse passes, then the consistency check */
    int gain = collapse_passes(network, cost_table, options);
    if (XLN_DEBUG)
        printf("****gain in partial collapse is %d\n", gain);
    network_check(network);

    /* 5. every node still too wide is replaced by its (improved) script */
    array_t* nodes = network_dfs(network);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* X = array_item(node_t*, nodes, i);
        if (node_type(X) != NODE_INTERNAL)
            continue;
        char* key = node_long_name(X);
        char* value;
        if (!st_delete(cost_table, &key, &value) || !value)
            continue;
        network_t* N = (network_t*)value;
        if (node_num_fanin(X) > options->support) {
            if (options->all_decomp != 1)
                xln_collapse_remap(X, &N, options);
            pld_replace_node_by_network(X, N);
        }
        network_free(N);
    }
    array_free(nodes);
    xln_free_fo_table_without_freeing_key(cost_table);
    return 0;
}
