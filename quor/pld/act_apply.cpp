// Boolean operations on ordered ACTs (apply with a computed table) and the
// global ACT of a node over the primary-input order, built along its
// factored form.
#include <cstdint>

#include "factor/factor.h"
#include "pld/act_internal.h"
#include "util/util.h"

st_table_t* app_table = nullptr;

int two_hash(const char* key, int modulus) {
    const int* pair = (const int*)key;
    unsigned int mixed = (unsigned int)pair[0] * 1009u + (unsigned int)pair[1] * 101u;
    return (int)(mixed % (unsigned int)modulus);
}

int two_cmp(const char* key1, const char* key2) {
    const int* a = (const int*)key1;
    const int* b = (const int*)key2;
    if (a[0] != b[0])
        return a[0] < b[0] ? -1 : 1;
    return a[1] == b[1] ? 0 : a[1] < b[1] ? -1 : 1;
}

int applyCleanUp(char* key, char* value, char* arg) {
    (void)value;
    (void)arg;
    FREE(key);
    return 2;
}

namespace {

int apply_op(int x, int y, int op) {
    switch (op) {
    case 0:
        return x && y;
    case 1:
        return x && !y;
    case 2:
        return !x && y;
    case 3:
        return !(x || y);
    case 4:
        return x || y;
    case 5:
        return x || !y;
    case 6:
        return !x || y;
    case 7:
        return !(x && y);
    case 8:
        return x != y;
    default:
        return x == y;
    }
}

} // namespace

act_vertex_t* applyStep(act_vertex_t* x, act_vertex_t* y, int op) {
    /* a pair met before */
    int key[2] = {x->id, y->id};
    char* found;
    if (st_lookup(app_table, (char*)key, &found))
        return (act_vertex_t*)found;

    /* the result vertex, recorded before its children are built */
    act_vertex_t* r = ALLOC(act_vertex_t, 1);
    *r = act_vertex_t{};
    r->pattern_num = -1;
    r->size = x->size;
    int* stored_key = ALLOC(int, 2);
    stored_key[0] = x->id;
    stored_key[1] = y->id;
    st_insert(app_table, (char*)stored_key, (char*)r);
    if (act_is_terminal(x) && act_is_terminal(y)) {
        r->value = apply_op(x->value, y->value, op);
        r->index = x->size;
        return r;
    }

    /* split on the earlier variable */
    int m = x->index < y->index ? x->index : y->index;
    r->value = ACT_DECISION;
    r->index = m;
    act_vertex_t* x0 = x->index == m ? x->low : x;
    act_vertex_t* x1 = x->index == m ? x->high : x;
    act_vertex_t* y0 = y->index == m ? y->low : y;
    act_vertex_t* y1 = y->index == m ? y->high : y;
    r->low = applyStep(x0, y0, op);
    r->high = applyStep(x1, y1, op);
    return r;
}

act_vertex_t* apply(act_vertex_t* a, act_vertex_t* b, int op) {
    app_table = st_init_table(two_cmp, two_hash);
    act_vertex_t* result = applyStep(a, b, op);
    st_foreach(app_table, applyCleanUp, nullptr);
    st_free_table(app_table);
    app_table = nullptr;
    return actReduce(result);
}

/* global ACTs */

namespace {

// A tree node of a factored form: a buffer or inverter of a node (kinds 1
// and 2, `dag` the node's global ACT) or a gate (kind 0, `dag` built when
// needed).
struct tree_entry_t {
    int kind;
    act_vertex_t* dag;
};

// A new terminal of an ordered ACT over n variables.
act_vertex_t* global_terminal(int value, int n, int id) {
    act_vertex_t* v = ALLOC(act_vertex_t, 1);
    *v = act_vertex_t{};
    v->pattern_num = -1;
    v->value = value;
    v->index = v->size = n;
    v->id = id;
    return v;
}

// The global ACT of a network node, built when missing.
act_vertex_t* global_root(node_t* node, array_t* order) {
    p_applyCreate(node, order);
    return act_slot_of(node)->global->act->root;
}

tree_entry_t* entry_of(st_table_t* entries, node_t* tree_node) {
    char* entry = nullptr;
    st_lookup(entries, (char*)tree_node, &entry);
    return (tree_entry_t*)entry;
}

// The DAG of a fanin of a tree node and whether it enters complemented.
act_vertex_t* fanin_dag(node_t* g, st_table_t* entries, array_t* order, int* complemented) {
    tree_entry_t* entry = entry_of(entries, g);
    *complemented = 0;
    if (!entry)
        return global_root(g, order);
    if (entry->kind == 0 && !entry->dag)
        entry->dag = p_treeNodeDag(g, entries, order);
    *complemented = entry->kind == 2;
    return entry->dag;
}

// The position of an input in the order; an input outside it is fatal.
int order_position(node_t* input, array_t* order) {
    for (int i = 0; i < array_length(order); i++)
        if (array_item(node_t*, order, i) == input)
            return i;
    fail("pld/act_apply", __LINE__, "p_applyCreate: primary input not in the order");
}

// The global ACT of a node from its factored form.
act_vertex_t* factored_dag(node_t* node, array_t* order) {
    factor_quick(node);
    array_t* tree = factor_to_nodes(node);
    node_t* top = array_item(node_t*, tree, 0);

    /* an entry per tree node below the top */
    st_table_t* entries = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 1; i < array_length(tree); i++) {
        node_t* tree_node = array_item(node_t*, tree, i);
        tree_entry_t* entry = ALLOC(tree_entry_t, 1);
        node_function_t function = node_function(tree_node);
        entry->kind = function == FUNC_BUF ? 1 : function == FUNC_INV ? 2 : 0;
        entry->dag = nullptr;
        st_insert(entries, (char*)tree_node, (char*)entry);
    }
    for (int i = 1; i < array_length(tree); i++) {
        node_t* tree_node = array_item(node_t*, tree, i);
        tree_entry_t* entry = entry_of(entries, tree_node);
        if (entry->kind)
            entry->dag = global_root(node_get_fanin(tree_node, 0), order);
    }

    /* the top decides */
    act_vertex_t* root;
    node_function_t function = node_function(top);
    if (function == FUNC_BUF || function == FUNC_INV) {
        int complemented;
        act_vertex_t* dag = fanin_dag(node_get_fanin(top, 0), entries, order, &complemented);
        root = (function == FUNC_INV) != (complemented != 0) ? p_rootComplement(dag)
                                                             : p_rootCopy(dag);
    } else {
        root = p_treeNodeDag(top, entries, order);
    }

    /* the tree nodes go with their entries */
    for (int i = 1; i < array_length(tree); i++) {
        node_t* tree_node = array_item(node_t*, tree, i);
        p_freeTree(tree_node, entry_of(entries, tree_node));
    }
    st_free_table(entries);
    node_free(top);
    array_free(tree);
    return root;
}

} // namespace

void p_freeTree(node_t* tree_node, void* entry_record) {
    tree_entry_t* entry = (tree_entry_t*)entry_record;
    if (entry) {
        if (entry->kind == 0)
            p_dagDestroy(entry->dag);
        FREE(entry);
    }
    node_free(tree_node);
}

act_vertex_t* p_treeNodeDag(node_t* t, st_table_t* entries, array_t* order) {
    int n = array_length(order);
    bool is_and = node_num_cube(t) == 1;
    int base = is_and ? 0 : 4;
    act_vertex_t* result = global_terminal(is_and ? ACT_ONE : ACT_ZERO, n, 0);
    for (int i = 0; i < node_num_fanin(t); i++) {
        node_t* g = node_get_fanin(t, i);
        int complemented;
        act_vertex_t* dag = fanin_dag(g, entries, order, &complemented);
        int d = complemented;
        input_phase_t phase = node_input_phase(t, g);
        if (phase == PHASE_POS_UNATE)
            d = complemented;
        else if (phase == PHASE_NEG_UNATE)
            d = !complemented;
        act_vertex_t* next = apply(result, dag, base + d);
        p_dagDestroy(result);
        result = next;
    }
    return result;
}

void p_applyCreate(node_t* node, array_t* order) {
    act_slot_t* slot = act_slot_of(node);
    if (slot->global)
        return;
    int n = array_length(order);

    /* the DAG: from the factored form, a constant, or an input's literal */
    act_vertex_t* root;
    int constant = node_num_fanin(node) == 0 ? pld_constant_value(node) : -1;
    if (node_num_fanin(node) > 0) {
        root = factored_dag(node, order);
    } else if (constant >= 0) {
        root = global_terminal(constant, n, 0);
    } else {
        root = ALLOC(act_vertex_t, 1);
        *root = act_vertex_t{};
        root->pattern_num = -1;
        root->value = ACT_DECISION;
        root->size = n;
        root->id = 2;
        root->index = order_position(node, order);
        root->node = node;
        root->low = global_terminal(ACT_ZERO, n, 0);
        root->high = global_terminal(ACT_ONE, n, 1);
    }

    /* the global entry borrows the order */
    act_t* act = ALLOC(act_t, 1);
    act->root = root;
    act->order = order;
    act->name = util_strsav(node_long_name(node) ? node_long_name(node) : "");
    act_entry_t* entry = ALLOC(act_entry_t, 1);
    entry->act = act;
    entry->order_style = 4;
    slot->global = entry;
}
