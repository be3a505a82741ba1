// The depth-first variable order: leaves numbered in the order a walk from
// the roots reaches them, always descending first into the fanin whose
// deepest leaf lies deepest in factored-form depth.
#include <vector>

#include "factor/factor.h"
#include "ntbdd/ntbdd_internal.h"
#include "util/util.h"

namespace {

bool is_leaf(st_table_t* leaves, node_t* node) {
    return st_lookup(leaves, (const char*)node, nullptr) != 0;
}

bool is_constant(node_t* node) {
    if (node->type != NODE_INTERNAL || node->nin != 0)
        return false;
    node_function_t function = node_function(node);
    return function == FUNC_ZERO || function == FUNC_ONE;
}

// Post-order below node, stopping at leaves and constants.
void visit_inputs_first(node_t* node, st_table_t* leaves, st_table_t* visited, array_t* order) {
    if (st_lookup(visited, (const char*)node, nullptr))
        return;
    st_insert(visited, (const char*)node, nullptr);
    if (!is_leaf(leaves, node) && !is_constant(node))
        for (int i = 0; i < node->nin; i++)
            visit_inputs_first(node->fanin[i], leaves, visited, order);
    array_store_last(node_t*, order, node);
}

// Post-order over fanouts inside the transitive fanin: each node after
// every node of the fanin that it feeds.
void visit_outputs_first(node_t* node, st_table_t* tfi, st_table_t* visited, array_t* order) {
    if (st_lookup(visited, (const char*)node, nullptr))
        return;
    st_insert(visited, (const char*)node, nullptr);
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) {
        if (st_lookup(tfi, (const char*)fanout, nullptr))
            visit_outputs_first(fanout, tfi, visited, order);
    }
    array_store_last(node_t*, order, node);
}

order_level_info_t* info_of(st_table_t* infos, node_t* node) {
    char* info = nullptr;
    st_lookup(infos, (const char*)node, &info);
    return (order_level_info_t*)info;
}

// Levels through the factored form of `root`'s node: form nodes are walked,
// real network nodes at depth d get at least the node's level + d.
void propagate_level_thru_factored_form(node_t* form, int depth, int base_level,
                                        st_table_t* form_nodes, st_table_t* infos) {
    for (int i = 0; i < form->nin; i++) {
        node_t* fanin = form->fanin[i];
        if (st_lookup(form_nodes, (const char*)fanin, nullptr)) {
            propagate_level_thru_factored_form(fanin, depth + 1, base_level, form_nodes, infos);
            continue;
        }
        order_level_info_t* info = info_of(infos, fanin);
        if (info && info->level < base_level + depth + 1)
            info->level = base_level + depth + 1;
    }
}

// The levels of the fanins of X, X's own level being final.
void set_levels_below(node_t* x, st_table_t* infos) {
    array_t* form = factor_to_nodes(x);
    st_table_t* form_nodes = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < array_length(form); i++)
        st_insert(form_nodes, (const char*)array_item(node_t*, form, i), nullptr);
    propagate_level_thru_factored_form(array_item(node_t*, form, 0), 0, info_of(infos, x)->level,
                                       form_nodes, infos);
    st_free_table(form_nodes);
    for (int i = 0; i < array_length(form); i++) {
        node_t* temporary = array_item(node_t*, form, i);
        node_free(temporary);
    }
    array_free(form);
}

struct numbering_t {
    st_table_t* leaves;
    st_table_t* infos;
    st_table_t* visited;
    array_t* result;
    int counter;
};

// The numbering walk over the given nodes, deepest cone first.
void order_nodes_rec(numbering_t* walk, node_t** nodes, int count) {
    array_t* records = array_make(order_level_info_t*, 0);
    for (int i = 0; i < count; i++)
        if (!st_lookup(walk->visited, (const char*)nodes[i], nullptr))
            array_store_last(order_level_info_t*, records, info_of(walk->infos, nodes[i]));
    array_sort(records, max_leaf_cmp);
    for (int i = 0; i < array_length(records); i++) {
        node_t* node = array_item(order_level_info_t*, records, i)->node;
        if (st_lookup(walk->visited, (const char*)node, nullptr))
            continue;
        if (is_leaf(walk->leaves, node))
            st_insert(walk->leaves, (const char*)node, (char*)(intptr_t)walk->counter++);
        else
            order_nodes_rec(walk, node->fanin, node->nin);
        array_store_last(node_t*, walk->result, node);
        st_insert(walk->visited, (const char*)node, nullptr);
    }
    array_free(records);
}

} // namespace

array_t* bdd_tfi_inputs_first(array_t* roots, st_table_t* leaves) {
    array_t* order = array_make(node_t*, 0);
    st_table_t* visited = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < array_length(roots); i++) {
        node_t* root = array_item(node_t*, roots, i);
        visit_inputs_first(root, leaves, visited, order);
        array_store_last(node_t*, order, root);
    }
    st_free_table(visited);
    return order;
}

int max_leaf_cmp(const void* a, const void* b) {
    const order_level_info_t* x = *(order_level_info_t* const*)a;
    const order_level_info_t* y = *(order_level_info_t* const*)b;
    if (x->max_leaf_level != y->max_leaf_level)
        return x->max_leaf_level > y->max_leaf_level ? -1 : 1;
    if (x->level != y->level)
        return x->level < y->level ? -1 : 1;
    return 0;
}

array_t* order_dfs(array_t* roots, st_table_t* leaves, int keep_root_order) {
    if (array_length(roots) == 0)
        return nullptr;

    /* step 1: outputs are ordered through their drivers */
    std::vector<node_t*> working;
    for (int i = 0; i < array_length(roots); i++) {
        node_t* root = array_item(node_t*, roots, i);
        working.push_back(root->type == NODE_PO ? root->fanin[0] : root);
    }

    /* step 2: the transitive fanin, inputs first */
    array_t* inputs_first = array_make(node_t*, 0);
    st_table_t* tfi = st_init_table(st_ptrcmp, st_ptrhash);
    for (node_t* root : working)
        visit_inputs_first(root, leaves, tfi, inputs_first);

    /* step 3: outputs first, from every leaf */
    array_t* outputs_first = array_make(node_t*, 0);
    st_table_t* visited = st_init_table(st_ptrcmp, st_ptrhash);
    st_generator_t* gen = st_init_gen(leaves);
    char* key;
    while (st_gen(gen, &key, nullptr))
        if (st_lookup(tfi, key, nullptr))
            visit_outputs_first((node_t*)key, tfi, visited, outputs_first);
    st_free_gen(gen);
    st_free_table(visited);

    /* step 4: a record per node of the fanin */
    st_table_t* infos = st_init_table(st_ptrcmp, st_ptrhash);
    std::vector<order_level_info_t> records(array_length(inputs_first));
    for (int i = 0; i < array_length(inputs_first); i++) {
        records[i] = {array_item(node_t*, inputs_first, i), 0, 0};
        st_insert(infos, (const char*)records[i].node, (char*)&records[i]);
    }

    /* step 5: levels through the factored forms, outputs first */
    for (int i = 0; i < array_length(outputs_first); i++) {
        node_t* x = array_item(node_t*, outputs_first, i);
        if (!is_leaf(leaves, x) && x->nin > 0)
            set_levels_below(x, infos);
    }

    /* step 6: max leaf levels, inputs first */
    for (order_level_info_t& record : records) {
        node_t* node = record.node;
        if (is_leaf(leaves, node)) {
            record.max_leaf_level = record.level;
            continue;
        }
        for (int j = 0; j < node->nin; j++) {
            order_level_info_t* fanin = info_of(infos, node->fanin[j]);
            if (fanin && fanin->max_leaf_level > record.max_leaf_level)
                record.max_leaf_level = fanin->max_leaf_level;
        }
    }

    /* step 7: the roots in their given order */
    if (keep_root_order)
        for (std::size_t i = 0; i < working.size(); i++) {
            order_level_info_t* info = info_of(infos, working[i]);
            info->level = (int)i;
            info->max_leaf_level = 0;
        }

    /* step 8: the numbering walk */
    numbering_t walk = {leaves, infos, st_init_table(st_ptrcmp, st_ptrhash), array_make(node_t*, 0),
                        0};
    order_nodes_rec(&walk, working.data(), (int)working.size());

    /* step 9 */
    st_free_table(walk.visited);
    st_free_table(infos);
    st_free_table(tfi);
    array_free(inputs_first);
    array_free(outputs_first);
    return walk.result;
}
