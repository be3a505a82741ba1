// The two engines of full simplification: every node's don't-care BDD from
// its fanouts' (with or without compatible observability don't cares), then
// the node simplified against it, outputs first.
#include <functional>

#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "simplify/simplify_internal.h"
#include "st/st.h"
#include "util/util.h"

namespace {

bool has_dc(node_t* node) { return CSPF(node) && CSPF(node)->dc; }

bool has_nonzero_dc(node_t* node) { return has_dc(node) && !bdd_is_tautology(CSPF(node)->dc, 0); }

void set_dc(node_t* node, bdd_ptr dc) {
    cspf_t* record = CSPF(node);
    if (record->dc)
        bdd_free(record->dc);
    record->dc = dc.release();
}

// The pair of `node` at its fanin `fanin`.
simp_odc_pair_t pair_at(node_t* node, node_t* fanin) {
    return array_item(simp_odc_pair_t, CSPF(node)->pairs, node_get_fanin_index(node, fanin));
}

bool is_inner(node_t* node) { return node->type != NODE_PI && node->type != NODE_PO; }

// After the BDD engine gave up: an expired time limit ends the engine;
// otherwise the node ceiling was reached, and the caller goes on with fewer
// don't cares.
void rethrow_if_expired() {
    if (util_time_limit_expired())
        throw;
}

// Says under -v that a node was simplified with fewer don't cares.
void report_fallback(node_t* node) {
    if (hsimp_debug)
        fprintf(quorout,
                "\nfull_simplify: node ceiling reached at %s; its don't cares are cut down\n",
                node_name(node));
}

// An internal node simplified against its care set; past the node ceiling
// it keeps its function (true then), and an expired time limit throws.
bool simplify_if_internal(node_t* node, int method, int dctype, int accept, int level_code,
                          st_table_t* level_table, bdd_manager_t* manager,
                          st_table_t* order_table) {
    if (node->type != NODE_INTERNAL ||
        simplify_cspf_node(node, method, dctype, accept, level_code, level_table, manager,
                           order_table))
        return false;
    if (util_time_limit_expired())
        throw simp_gave_up{};
    return true;
}

// A pointer set of the nodes of an array.
st_table_t* table_of(array_t* nodes) {
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < array_length(nodes); i++)
        st_insert(table, (const char*)array_item(node_t*, nodes, i), nullptr);
    return table;
}

st_table_t* fanin_table(node_t* node) {
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    for (int j = 0; j < node->nin; j++)
        st_insert(table, (const char*)node->fanin[j], nullptr);
    return table;
}

// Owns a pointer set for one scope.
struct table_holder {
    st_table_t* table;
    ~table_holder() { st_free_table(table); }
};

// T1: the node's transitive fanin and every immediate fanout of those nodes.
st_table_t* fanin_cone_table(node_t* node) {
    array_t* cone = network_tfi(node, 1 << 30);
    st_table_t* table = table_of(cone);
    for (int i = 0; i < array_length(cone); i++)
        for (node_t* fanout : node_fanouts(array_item(node_t*, cone, i)))
            st_insert(table, (const char*)fanout, nullptr);
    array_free(cone);
    return table;
}

// The single cube of the positive literals of every primary input.
node_t* all_inputs_cube(network_t* network) {
    node_t* cube = node_constant(1);
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input) {
        node_ptr literal(node_literal(input, 1));
        node_t* next = node_and(cube, literal.get());
        node_free(cube);
        cube = next;
    }
    return cube;
}

// A new handle on the BDD of a node of no network (over network nodes).
bdd_ptr detached_bdd(node_t* node, bdd_manager_t* manager, st_table_t* order_table) {
    bdd_ptr f = simp_global_bdd(node, manager, order_table);
    ntbdd_free_at_node(node);
    return f;
}

// Step 2.3: D_B, the don't care that fanout B leaves to n: n's compatible
// observability don't care at B (0 at an output, and at a fanout without
// pairs, which cannot arise as the fanouts come first), OR dc(B).
bdd_ptr fanout_dc(node_t* node, node_t* fanout, st_table_t* cone, st_table_t* fanins,
                  node_t* inputs, bdd_manager_t* manager, st_table_t* order_table) {
    node_t* odc;
    if (fanout->type == NODE_PO || !CSPF(fanout) || !CSPF(fanout)->pairs) {
        odc = node_constant(0);
    } else {
        odc = simp_obsdc_filter(node_dup(pair_at(fanout, node).odc), cone, 0, inputs);
        table_holder siblings{fanin_table(fanout)};
        for (int j = 0; j < fanout->nin; j++) {
            node_t* sibling = fanout->fanin[j];
            if (sibling == node || sibling->type == NODE_PI || !has_nonzero_dc(sibling))
                continue;
            odc = compute_cspf(odc, sibling, pair_at(fanout, sibling).care, fanins, inputs,
                               siblings.table);
        }
    }
    node_ptr held(odc);
    bdd_ptr f = detached_bdd(odc, manager, order_table);
    if (has_dc(fanout))
        f = simp_or(f.get(), CSPF(fanout)->dc);
    return f;
}

// Step 2.7: the fanins that were simplified before n became their fanout
// take n's don't care of them, compatible with n's earlier fanins.
// Past the node ceiling such a fanin keeps no don't care, and *fell_back
// becomes true.
void correct_earlier_fanins(node_t* node, node_t* inputs, bdd_manager_t* manager,
                            st_table_t* order_table, bool* fell_back) {
    table_holder node_fanins{fanin_table(node)};
    for (int i = 0; i < node->nin; i++) {
        node_t* fanin = node->fanin[i];
        if (!has_dc(fanin))
            continue;
        table_holder own_fanins{fanin_table(fanin)};
        node_t* odc = node_dup(pair_at(node, fanin).odc);
        for (int k = 0; k < i; k++) {
            node_t* earlier = node->fanin[k];
            if (earlier->type == NODE_PI || !has_nonzero_dc(earlier))
                continue;
            odc = compute_cspf(odc, earlier, pair_at(node, earlier).care, own_fanins.table,
                               inputs, node_fanins.table);
        }
        node_ptr held(odc);
        try {
            bdd_ptr f = detached_bdd(odc, manager, order_table);
            bdd_ptr visible = simp_or(f.get(), CSPF(node)->dc);
            set_dc(fanin, simp_and(CSPF(fanin)->dc, visible.get()));
        } catch (const simp_gave_up&) {
            rethrow_if_expired();
            set_dc(fanin, simp_checked(bdd_zero(manager)));
            *fell_back = true;
        }
    }
}

void with_odc_node(node_t* node, node_t* inputs, int accept, int method, int dctype,
                   int level_code, st_table_t* level_table, bdd_manager_t* manager,
                   st_table_t* order_table) {
    // Step 2.1: a constant node keeps no don't care.
    if (node->nin == 0) {
        set_dc(node, simp_checked(bdd_zero(manager)));
        return;
    }

    // Steps 2.2 to 2.4: dc(n) as the AND of what each fanout leaves; past
    // the node ceiling (in the BDDs or the covers) none, as the AND of part
    // of the fanouts would be too large.
    bool fell_back = false;
    simp_odc_bounded = 0;
    {
        table_holder cone{fanin_cone_table(node)};
        table_holder fanins{fanin_table(node)};
        array_t* fanouts = network_tfo(node, 1);
        try {
            bdd_ptr dc =
                simp_checked(array_length(fanouts) ? bdd_one(manager) : bdd_zero(manager));
            for (int i = 0; i < array_length(fanouts); i++) {
                bdd_ptr d = fanout_dc(node, array_item(node_t*, fanouts, i), cone.table,
                                      fanins.table, inputs, manager, order_table);
                dc = simp_and(dc.get(), d.get());
            }
            set_dc(node, std::move(dc));
        } catch (const simp_gave_up&) {
            if (util_time_limit_expired()) {
                array_free(fanouts);
                throw;
            }
            set_dc(node, simp_checked(bdd_zero(manager)));
            fell_back = true;
        }
        array_free(fanouts);
    }

    // Step 2.5: the node simplified (past the ceiling it stays as it is).
    if (simplify_if_internal(node, method, dctype, accept, level_code, level_table, manager,
                             order_table))
        fell_back = true;

    // Steps 2.6 and 2.7: the pairs of the new function, and earlier fanins.
    cspf_t* record = CSPF(node);
    if (record->pairs)
        simp_free_odc_pairs(record->pairs);
    record->pairs = simp_fanin_odc_pairs(node);
    correct_earlier_fanins(node, inputs, manager, order_table, &fell_back);
    if (fell_back || simp_odc_bounded)
        report_fallback(node);
}

// The engine without observability don't cares at one node: the AND of
// the fanouts' don't cares (0 without fanouts).
void without_odc_node(node_t* node, int accept, int method, int dctype, int level_code,
                      st_table_t* level_table, bdd_manager_t* manager, st_table_t* order_table) {
    if (node->nin == 0) {
        set_dc(node, simp_checked(bdd_zero(manager)));
        return;
    }
    array_t* fanouts = network_tfo(node, 1);
    bdd_ptr dc(array_length(fanouts) ? bdd_one(manager) : bdd_zero(manager));
    for (int j = 0; j < array_length(fanouts) && dc; j++) {
        node_t* fanout = array_item(node_t*, fanouts, j);
        dc.reset(has_dc(fanout) ? bdd_and(dc.get(), CSPF(fanout)->dc, 1, 1) : bdd_zero(manager));
    }
    array_free(fanouts);
    bool fell_back = false;
    if (!dc) {
        if (util_time_limit_expired())
            throw simp_gave_up{};
        dc.reset(bdd_zero(manager));
        fell_back = true;
    }
    set_dc(node, simp_checked(dc.release()));
    if (simplify_if_internal(node, method, dctype, accept, level_code, level_table, manager,
                             order_table) ||
        fell_back)
        report_fallback(node);
}

// Visits every node that is neither an input nor an output, each after all
// of its fanouts, polling the time limit; 1 when every node was visited, 0
// when the BDD engine gave up.
int visit_from_outputs(network_t* network, bdd_manager_t* manager,
                       const std::function<void(node_t*)>& visit) {
    array_t* order = network_dfs_from_input(network);
    int done = 1;
    try {
        for (int i = 0; i < array_length(order); i++) {
            simp_poll_time_limit();
            node_t* node = array_item(node_t*, order, i);
            if (is_inner(node))
                visit(node);
            simp_note_bdd_nodes(manager);
        }
    } catch (const simp_gave_up&) {
        done = 0;
    }
    array_free(order);
    return done;
}

} // namespace

int simplify_without_odc(network_t* network, int accept, int method, int dctype, int level_code,
                         st_table_t* level_table, bdd_manager_t* manager,
                         st_table_t* order_table) {
    return visit_from_outputs(network, manager, [&](node_t* node) {
        without_odc_node(node, accept, method, dctype, level_code, level_table, manager,
                         order_table);
    });
}

int simplify_with_odc(network_t* network, int accept, int method, int dctype, int level_code,
                      st_table_t* level_table, bdd_manager_t* manager, st_table_t* order_table) {
    node_ptr inputs(all_inputs_cube(network));
    int done = visit_from_outputs(network, manager, [&](node_t* node) {
        with_odc_node(node, inputs.get(), accept, method, dctype, level_code, level_table,
                      manager, order_table);
    });

    /* step 3: the pairs go */
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        cspf_t* record = CSPF(node);
        if (record && record->pairs) {
            simp_free_odc_pairs(record->pairs);
            record->pairs = nullptr;
        }
    }
    return done;
}
