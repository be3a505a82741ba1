// ITE vertices and node records: constructors, tests, walks, release, the
// record moves after remapping and the node daemons.
#include <cstdint>
#include <cstdio>
#include <functional>

#include "pld/ite_internal.h"
#include "util/util.h"

// Builds, tests, walks and releases ITE graphs, and manages the record that hangs on each node's
// ite_slot. Vertices may be shared between parents, so walks and releases first gather the
// reachable ones in a pointer table and then handle each once. The builders for buffers, inverters
// and ORs take their constants from ite_0 and ite_1, which must be set before they run. Records
// are made on first request by ite_record_of, emptied by act_free_ite_node, and can move from one
// node to another after remapping.
st_table_t* ite_end_table = nullptr;
ite_vertex_t* ite_0 = nullptr;
ite_vertex_t* ite_1 = nullptr;
ite_vertex_t* PRESENT_ITE = nullptr;

/* construction */

ite_vertex_t* ite_alloc() {
    ite_vertex_t* v = ALLOC(ite_vertex_t, 1);
    *v = ite_vertex_t{};
    // Each vertex owns a head cell for its fanout list; ite_my_free_vertex frees just this cell,
    // and prints a message if others still follow it.
    v->fanout_list = ALLOC(ite_list_cell_t, 1);
    *v->fanout_list = ite_list_cell_t{nullptr, nullptr};
    return v;
}

ite_vertex_t* ite_new_constant(int value) {
    ite_vertex_t* v = ite_alloc();
    v->value = value;
    return v;
}

// Replaces the global table without freeing an earlier one, so each call needs its
// ite_close_constants before the next. The keys are the constant values themselves, cast to
// pointers.
void ite_open_constants(ite_vertex_t** zero, ite_vertex_t** one) {
    ite_end_table = st_init_table(st_ptrcmp, st_ptrhash);
    *zero = ite_new_constant(ITE_ZERO);
    *one = ite_new_constant(ITE_ONE);
    st_insert(ite_end_table, (char*)(intptr_t)ITE_ZERO, (char*)*zero);
    st_insert(ite_end_table, (char*)(intptr_t)ITE_ONE, (char*)*one);
}

// Frees only the constants that root doesn't reach, since ite_my_free(root) will release the
// others. If root is the constant one alone, zero is freed here and one stays. Root must not be
// null.
void ite_close_constants(ite_vertex_t* root, ite_vertex_t* zero, ite_vertex_t* one) {
    st_free_table(ite_end_table);
    ite_end_table = nullptr;
    st_table_t* used = ite_my_traverse_ite(root);
    for (ite_vertex_t* end : {zero, one}) {
        char* found;
        if (!st_lookup(used, (char*)end, &found))
            ite_my_free_vertex(end);
    }
    st_free_table(used);
}

ite_vertex_t* ite_literal(int index, char* name, node_t* fanin) {
    ite_vertex_t* v = ite_alloc();
    v->value = ITE_LITERAL;
    v->phase = 1;
    v->size = 1;
    v->index = index;
    // Only the pointer is stored, and releasing the vertex doesn't free it, so the string must
    // outlive the vertex.
    v->name = name;
    v->fanin = fanin;
    return v;
}

ite_vertex_t* ite_new_literal(node_t* fanin) {
    ite_vertex_t* v = ite_alloc();
    v->value = ITE_LITERAL;
    v->phase = 1;
    v->size = 1;
    v->name = node_long_name(fanin);
    v->fanin = fanin;
    return v;
}

// The size adds up the literals below, counting a shared child once per use; constants add 0, so a
// buffer has size 1.
ite_vertex_t* my_shannon_ite(ite_vertex_t* i, ite_vertex_t* t, ite_vertex_t* e) {
    ite_vertex_t* v = ite_alloc();
    v->value = ITE_VERTEX;
    v->if_child = i;
    v->then_child = t;
    v->else_child = e;
    v->size = i->size + t->size + e->size;
    return v;
}

ite_vertex_t* ite_buffer(node_t* n) { return my_shannon_ite(ite_new_literal(n), ite_1, ite_0); }

ite_vertex_t* ite_inv(node_t* n) { return my_shannon_ite(ite_new_literal(n), ite_0, ite_1); }

// A node that isn't constant is taken as its first fanin in positive phase; its cover isn't
// examined further.
ite_vertex_t* ite_get_vertex(node_t* n) {
    switch (node_function(n)) {
    case FUNC_ZERO:
        return ite_0;
    case FUNC_ONE:
        return ite_1;
    default:
        return ite_buffer(node_get_fanin(n, 0));
    }
}

ite_vertex_t* ite_new_OR(ite_vertex_t* a, ite_vertex_t* b) { return my_shannon_ite(a, ite_1, b); }

// Expects a to be an inverted input and changes it in place, so other holders of a see the change.
// For a = ite(x, 0, 1) the swap gives ite(x, 1, 0), and the result is b when x is 1 and 1
// otherwise, which is x' + b.
ite_vertex_t* ite_new_OR_with_inv(ite_vertex_t* a, ite_vertex_t* b) {
    if (a->value == ITE_LITERAL) {
        a->phase = 1;
    } else {
        ite_vertex_t* then_child = a->then_child;
        a->then_child = a->else_child;
        a->else_child = then_child;
    }
    return my_shannon_ite(a, b, ite_1);
}

/* tests */

int ite_is_buffer(ite_vertex_t* v) {
    return v->value == ITE_VERTEX && v->if_child->value == ITE_LITERAL &&
           v->if_child->phase == 1 && v->then_child->value == ITE_ONE &&
           v->else_child->value == ITE_ZERO;
}

// Accepts both forms of an inverter: a literal of phase 0, or a vertex choosing 0 and 1 on a
// positive literal.
int ite_is_inv(ite_vertex_t* v) {
    if (act_vertex_ite_complemented(v))
        return 1;
    return v->value == ITE_VERTEX && v->if_child->value == ITE_LITERAL &&
           v->if_child->phase == 1 && v->then_child->value == ITE_ZERO &&
           v->else_child->value == ITE_ONE;
}

int act_vertex_ite_complemented(ite_vertex_t* v) {
    return v->value == ITE_LITERAL && v->phase == 0;
}

/* walks */

void my_traverse_ite(ite_vertex_t* v, st_table_t* table) {
    while (v->value == ITE_VERTEX) {
        for (ite_vertex_t* child : {v->if_child, v->then_child})
            if (!ite_in_table(table, child)) {
                st_insert(table, (char*)child, (char*)child);
                my_traverse_ite(child, table);
            }
        v = v->else_child;
        if (ite_in_table(table, v))
            return;
        st_insert(table, (char*)v, (char*)v);
    }
}

st_table_t* ite_my_traverse_ite(ite_vertex_t* root) {
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    st_insert(table, (char*)root, (char*)root);
    my_traverse_ite(root, table);
    return table;
}

node_t* ite_get_node_literal_of_vertex(ite_vertex_t* v) { return node_literal(v->fanin, 1); }

/* release */

void ite_my_free_vertex(ite_vertex_t* v) {
    if (v->fanout_list && v->fanout_list->next)
        puts("the next is not  NIL");
    FREE(v->fanout_list);
    FREE(v);
}

void ite_my_free(ite_vertex_t* root) {
    if (!root)
        return;
    // The whole graph is gathered before anything is freed, so no child pointer is read from a
    // freed vertex and shared vertices are freed once. Constants in the graph go too.
    st_table_t* table = ite_my_traverse_ite(root);
    st_foreach(
        table,
        [](char* vertex, char*, char*) {
            ite_my_free_vertex((ite_vertex_t*)vertex);
            return 0;
        },
        nullptr);
    st_free_table(table);
}

ite_cost_t* act_free_ite_node(node_t* node) {
    ite_cost_t* record = ite_record_of(node);
    if (!record)
        return nullptr;
    if (record->network)
        network_free(record->network);
    act_free_match(record->match);
    ite_my_free(record->ite);
    if (record->act)
        my_free_act(record->act);
    // The record itself survives for reuse, and clearing its pointers keeps a second call from
    // freeing the same data again.
    record->network = nullptr;
    record->match = nullptr;
    record->ite = nullptr;
    record->act = nullptr;
    return record;
}

void act_free_ite_network(network_t* network) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) { act_free_ite_node(node); }
}

void ite_free_cost_struct(ite_cost_t* record) { FREE(record); }

/* record moves after remapping */

void act_ite_cost_struct_replace(node_t* node, node_t* other, int partial_matching) {
    ite_cost_t* record = act_free_ite_node(node);
    ite_free_cost_struct(record);
    ite_cost_t* moved = ite_record_of(other);
    node->ite_slot = moved;
    other->ite_slot = nullptr;
    if (moved && moved->match) {
        act_free_match(moved->match);
        moved->match = act_is_act_function(node, partial_matching, act_is_or_used);
    }
}

void ite_foreach_literal(ite_vertex_t* root, const std::function<void(ite_vertex_t*)>& visit) {
    st_table_t* vertices = ite_my_traverse_ite(root);
    st_generator_t* gen = st_init_gen(vertices);
    char *key, *value;
    while (st_gen(gen, &key, &value)) {
        ite_vertex_t* v = (ite_vertex_t*)key;
        if (v->value == ITE_LITERAL)
            visit(v);
    }
    st_free_gen(gen);
    st_free_table(vertices);
}

// Finds each literal's fanin by name in network, then follows table to its image. Literals without
// an image keep their fanin and name.
void act_ite_remap_put_node_names_in_ite(ite_vertex_t* root, st_table_t* table,
                                         network_t* network) {
    ite_foreach_literal(root, [&](ite_vertex_t* v) {
        node_t* n = network_find_node(network, node_long_name(v->fanin));
        char* image = nullptr;
        if (n && st_lookup(table, (char*)n, &image)) {
            v->fanin = (node_t*)image;
            v->name = node_long_name(v->fanin);
        }
    });
}

void act_ite_remap_update_ite_fields(st_table_t* table, network_t* network, node_t* node) {
    ite_cost_t* record = ite_record_of(node);
    record->node = node;
    if (record->match)
        return;
    if (record->ite) {
        record->ite->node = node;
        act_ite_remap_put_node_names_in_ite(record->ite, table, network);
    } else if (record->act) {
        record->act->node = node;
        act_remap_put_node_names_in_act(record->act, table, network);
    }
}

/* node daemons */

ite_cost_t* ite_record_of(node_t* node) {
    if (!node->ite_slot) {
        ite_cost_t* record = ALLOC(ite_cost_t, 1);
        *record = ite_cost_t{};
        record->node = node;
        node->ite_slot = record;
    }
    return (ite_cost_t*)node->ite_slot;
}

void act_ite_alloc(node_t* node, node_t* unused) {
    (void)unused;
    node->ite_slot = nullptr;
}

void act_ite_free(node_t* node, node_t* unused) {
    (void)unused;
    // Tests the slot directly, as ite_record_of would allocate a record just to have it freed.
    if (!node->ite_slot)
        return;
    ite_free_cost_struct(act_free_ite_node(node));
    node->ite_slot = nullptr;
}
