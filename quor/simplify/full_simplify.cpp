// The body of full simplification: the external don't cares, the variable
// order, the global BDDs under their size limits, the engine, and the
// release of everything the command built, also after a time-out.
#include <cstdio>

#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "simplify/simplify_internal.h"
#include "st/st.h"
#include "util/util.h"
#include "var_set/var_set.h"

int hsimp_debug = 0;
long full_simplify_peak_nodes = 0;

void simp_note_bdd_nodes(bdd_manager_t* manager) {
    long count = bdd_read_node_count(manager);
    if (count > full_simplify_peak_nodes)
        full_simplify_peak_nodes = count;
}

long full_simplify_odc_ceiling = 480000;

namespace {

// Manager sizes: above the first, nodes other than outputs are built cube
// by cube with a check after every operation; above the second the command
// gives up without changing the network.
constexpr long cube_by_cube_nodes = 50000;
constexpr long ceiling_nodes = 480000;

// What the command builds and releases.
struct full_simplify_state_t {
    network_t* network = nullptr;
    st_table_t* level_table = nullptr;
    st_table_t* pairing = nullptr;
    st_table_t* order_table = nullptr;
    bdd_manager_t* manager = nullptr;
    array_t* dfs = nullptr;
};

// How the global BDDs came out.
enum build_result_t { BUILT, TOO_LARGE, GAVE_UP };

// Step 3: the roots of the order, the outputs then their external don't
// cares (new nodes the caller frees).
array_t* order_roots(network_t* network, st_table_t* pairing) {
    array_t* roots = array_make(node_t*, 0);
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output)
        array_store_last(node_t*, roots, output);
    int outputs = array_length(roots);
    for (int i = 0; i < outputs; i++)
        array_store_last(node_t*, roots, find_node_exdc(array_item(node_t*, roots, i), pairing));
    return roots;
}

// Step 4, by levels: the inputs numbered in the order level_node_cmp2 puts
// the nodes other than outputs.
void order_by_levels(network_t* network, st_table_t* order_table) {
    array_t* from_input = network_dfs_from_input(network);
    array_t* nodes = array_make(node_t*, 0);
    for (int i = 0; i < array_length(from_input); i++) {
        node_t* node = array_item(node_t*, from_input, i);
        odc_alloc(node);
        odc_t* record = (odc_t*)node->dc_slot;
        record->index = i;
        if (node->type != NODE_PO)
            array_store_last(node_t*, nodes, node);
    }
    find_odc_level(network);
    array_sort(nodes, level_node_cmp2);
    int next = 0;
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node->type == NODE_PI)
            st_insert(order_table, (const char*)node, (char*)(long)next++);
    }
    for (int i = 0; i < array_length(from_input); i++)
        odc_free(array_item(node_t*, from_input, i));
    array_free(nodes);
    array_free(from_input);
}

// Step 4: primary input to variable index.
st_table_t* variable_order(network_t* network, array_t* roots, int ordering) {
    st_table_t* order_table = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input)
        st_insert(order_table, (const char*)input, (char*)(long)-1);
    if (ordering == 0) {
        array_t* visited = order_dfs(roots, order_table, 0);
        if (visited)
            array_free(visited);
    } else {
        order_by_levels(network, order_table);
    }

    /* the inputs left over take the next numbers */
    int highest = -1;
    foreach_primary_input(network, gen, input) {
        int index;
        st_lookup_int(order_table, (const char*)input, &index);
        if (index > highest)
            highest = index;
    }
    foreach_primary_input(network, gen, input) {
        int index;
        st_lookup_int(order_table, (const char*)input, &index);
        if (index < 0)
            st_insert(order_table, (const char*)input, (char*)(long)++highest);
    }
    return order_table;
}

// Step 6, above the first size: f = OR over the cubes of the AND of the
// fanins' literals, checking the manager after each operation.
build_result_t build_cube_by_cube(node_t* node, bdd_manager_t* manager, st_table_t* order_table) {
    bdd_ptr f = simp_checked(bdd_zero(manager));
    for (int i = 0; i < node_num_cube(node); i++) {
        set_t cube = node_get_cube(node, i);
        bdd_ptr g = simp_checked(bdd_one(manager));
        for (int j = 0; j < node->nin; j++) {
            int literal = node_get_literal(cube, j);
            if (literal == 2)
                continue;
            bdd_t* fanin = ntbdd_node_to_bdd(node->fanin[j], manager, order_table);
            if (!fanin)
                throw simp_gave_up{};
            g = simp_checked(bdd_and(g.get(), fanin, 1, literal == 1 ? 1 : 0));
            if (bdd_read_node_count(manager) > ceiling_nodes)
                return TOO_LARGE;
        }
        f = simp_or(f.get(), g.get());
        if (bdd_read_node_count(manager) > ceiling_nodes)
            return TOO_LARGE;
    }
    ntbdd_set_at_node(node, f.release());
    return BUILT;
}

// Step 6: the global BDD of every node but the inputs, and each output's
// external don't care.
build_result_t build_global_bdds(full_simplify_state_t& s) {
    long count = bdd_read_node_count(s.manager);
    for (int i = 0; i < array_length(s.dfs); i++) {
        simp_poll_time_limit();
        node_t* node = array_item(node_t*, s.dfs, i);
        if (node->type == NODE_PI)
            continue;
        if (count <= cube_by_cube_nodes || node->type == NODE_PO) {
            if (!ntbdd_node_to_bdd(node, s.manager, s.order_table))
                throw simp_gave_up{};
        } else if (build_cube_by_cube(node, s.manager, s.order_table) == TOO_LARGE) {
            return TOO_LARGE;
        }
        count = bdd_read_node_count(s.manager);
        simp_note_bdd_nodes(s.manager);
        if (count > ceiling_nodes)
            return TOO_LARGE;
        if (node->type == NODE_PO) {
            cspf_t* record = CSPF(node);
            record->exdc = find_node_exdc(node, s.pairing);
            record->dc = simp_global_bdd(record->exdc, s.manager, s.order_table).release();
        }
    }
    return BUILT;
}

// Steps 7 and 8: the sizes under -v, and the supports.
void report_and_supports(full_simplify_state_t& s) {
    if (hsimp_debug) {
        fprintf(quorout, "total BDD nodes=  %d \n", (int)bdd_read_node_count(s.manager));
        lsGen_t* gen;
        node_t* output;
        foreach_primary_output(s.network, gen, output)
            fprintf(quorout, "used BDD nodes for outputs =  %d \n", bdd_size(ntbdd_at_node(output)));
    }
    for (int i = 0; i < array_length(s.dfs); i++) {
        node_t* node = array_item(node_t*, s.dfs, i);
        if (node->type == NODE_INTERNAL && node_num_fanout(node) > 0)
            CSPF(node)->support = bdd_get_support(ntbdd_at_node(node));
    }
    if (hsimp_debug) {
        fprintf(quorout, "done");
        fflush(quorout);
    }
}

// Step 10: no record, BDD, copy, manager or table stays behind.
void release(full_simplify_state_t& s) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(s.network, gen, node) {
        cspf_free(node);
        bdd_t* stored = ntbdd_at_node(node);
        if (stored && bdd_get_manager(stored) == s.manager)
            ntbdd_free_at_node(node);
    }
    free_dcnetwork_copy(s.network);
    if (s.manager)
        ntbdd_end_manager(s.manager);
    if (s.dfs)
        array_free(s.dfs);
    if (s.level_table)
        st_free_table(s.level_table);
    if (s.pairing)
        st_free_table(s.pairing);
    if (s.order_table)
        st_free_table(s.order_table);
}

// Steps 2 to 9; false when the BDD engine gave up.
bool run(full_simplify_state_t& s, const full_simplify_options_t* options) {
    network_t* network = s.network;

    // Step 2: the level table.
    if (options->level_code == SIM_DCTYPE_LEVEL)
        s.level_table = find_node_level(network);

    // Step 3: the external don't cares, when every input has its match.
    node_t* unmatched = dcnetwork_unmatched_input(network);
    if (unmatched)
        fprintf(quorerr,
                "full_simplify: no primary input for don't-care input %s; external don't "
                "cares ignored\n",
                unmatched->name);
    else if (copy_dcnetwork(network))
        s.pairing = attach_dcnetwork_to_network(network);

    // Step 4: the variable order.
    array_t* roots = order_roots(network, s.pairing);
    s.order_table = variable_order(network, roots, options->ordering);
    for (int i = network_num_po(network); i < array_length(roots); i++)
        node_free(array_item(node_t*, roots, i));
    array_free(roots);

    // Step 5: the manager and the records.
    s.manager = ntbdd_start_manager(network_num_pi(network));
    if (!s.manager)
        throw simp_gave_up{};
    s.dfs = network_dfs(network);
    for (int i = 0; i < array_length(s.dfs); i++) {
        node_t* node = array_item(node_t*, s.dfs, i);
        if (node->type != NODE_PI)
            cspf_alloc(node);
    }

    // Step 6: the global BDDs, under the ceiling.
    if (build_global_bdds(s) == TOO_LARGE) {
        fprintf(quorout, "The BDD's for this circuit have more than %d nodes.\n", (int)ceiling_nodes);
        fprintf(quorout, "full_simplify is not performed. \n");
        return true;
    }

    // Steps 7 to 9: sizes, supports and the engine, its BDDs under the ceiling.
    report_and_supports(s);
    bdd_set_node_limit(s.manager, full_simplify_odc_ceiling);
    int done = options->dctype == SIM_DCTYPE_FANIN
                   ? simplify_without_odc(network, SIM_ACCEPT_FCT_LITS, options->method,
                                          options->dctype, options->level_code, s.level_table,
                                          s.manager, s.order_table)
                   : simplify_with_odc(network, SIM_ACCEPT_FCT_LITS, options->method,
                                       options->dctype, options->level_code, s.level_table,
                                       s.manager, s.order_table);
    if (!done)
        throw simp_gave_up{};
    if (hsimp_debug)
        fprintf(quorout, "\n");
    return true;
}

} // namespace

void full_simplify(network_t* network, const full_simplify_options_t* options) {
    // Step 1: the time limit lasts as long as the command.
    if (options->time_limit > 0)
        util_time_limit_start((unsigned int)options->time_limit);
    full_simplify_state_t state;
    state.network = network;
    full_simplify_peak_nodes = 0;
    bool done = true;
    try {
        run(state, options);
    } catch (const simp_gave_up&) {
        done = false;
    }
    bool expired = util_time_limit_expired();
    release(state);
    if (options->time_limit > 0)
        util_time_limit_stop();
    if (!done && expired)
        fprintf(quorout, "timeout occurred after %d seconds\n", options->time_limit);
    else if (!done)
        fprintf(quorerr, "full_simplify: out of memory\n");
}
