// ITEs over several nodes: a node's factored form decomposed into a small
// network whose pieces' ITEs are linked into one DAG, and the linking of a
// node's ITE to the ITEs of its internal fanins.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "decomp/decomp.h"
#include "factor/factor.h"
#include "pld/ite_internal.h"
#include "util/util.h"

namespace {

void add(st_table_t* table, ite_vertex_t* v) { st_insert(table, (char*)v, (char*)v); }

bool is_internal(node_t* node) { return node && node_type(node) == NODE_INTERNAL; }

ite_vertex_t* root_of(node_t* node) { return ite_record_of(node)->ite; }

// The walk of the linking step from an IF or THEN child.
void link_child(ite_vertex_t* v, ite_vertex_t** slot, char which, st_table_t* keep,
                st_table_t* dropped) {
    ite_vertex_t* child = *slot;
    if (which == 'I' && child->value == ITE_LITERAL) {
        if (is_internal(child->fanin)) {
            *slot = root_of(child->fanin);
            add(dropped, child);
        } else {
            add(keep, child);
        }
    } else if (ite_is_buffer(child)) {
        act_ite_mroot_modify_part(v, child, which, keep, dropped);
    } else {
        act_ite_mroot_modify_fields_ite(child, keep, dropped);
    }
}

} // namespace

int act_ite_mroot_modify_fields_node(node_t* node) {
    ite_cost_t* record = ite_record_of(node);
    ite_vertex_t* root = record->ite;

    /* a buffer of an internal node is that node's ITE */
    if (ite_is_buffer(root) && is_internal(root->if_child->fanin)) {
        record->ite = root_of(root->if_child->fanin);
        ite_my_free(root);
        return 0;
    }

    /* otherwise every literal of an internal node is replaced */
    st_table_t* keep = st_init_table(st_ptrcmp, st_ptrhash);
    st_table_t* dropped = st_init_table(st_ptrcmp, st_ptrhash);
    act_ite_mroot_modify_fields_ite(root, keep, dropped);
    st_generator_t* gen = st_init_gen(dropped);
    char *key, *value;
    while (st_gen(gen, &key, &value))
        if (!ite_in_table(keep, (ite_vertex_t*)key))
            ite_my_free_vertex((ite_vertex_t*)key);
    st_free_gen(gen);
    st_free_table(keep);
    st_free_table(dropped);
    return 0;
}

void act_ite_mroot_modify_fields_ite(ite_vertex_t* v, st_table_t* keep, st_table_t* dropped) {
    while (!ite_in_table(keep, v)) {
        add(keep, v);
        if (v->value != ITE_VERTEX)
            return;
        link_child(v, &v->if_child, 'I', keep, dropped);
        link_child(v, &v->then_child, 'T', keep, dropped);
        if (ite_is_buffer(v->else_child)) {
            act_ite_mroot_modify_part(v, v->else_child, 'E', keep, dropped);
            return;
        }
        v = v->else_child;
    }
}

void act_ite_mroot_modify_part(ite_vertex_t* parent, ite_vertex_t* c, char which,
                               st_table_t* keep, st_table_t* dropped) {
    node_t* fanin = c->if_child->fanin;
    if (!is_internal(fanin)) {
        for (ite_vertex_t* v : {c->then_child, c->else_child, c->if_child, c})
            add(keep, v);
        return;
    }
    for (ite_vertex_t* v : {c->then_child, c->else_child, c->if_child, c})
        add(dropped, v);
    ite_vertex_t* linked = root_of(fanin);
    if (which == 'I')
        parent->if_child = linked;
    else if (which == 'T')
        parent->then_child = linked;
    else
        parent->else_child = linked;
}

void act_ite_get_value_2_vertices(ite_vertex_t* v, array_t* literals, st_table_t* seen) {
    if (ite_in_table(seen, v))
        return;
    add(seen, v);
    if (v->value == ITE_LITERAL) {
        array_store_last(ite_vertex_t*, literals, v);
        return;
    }
    if (v->value != ITE_VERTEX)
        return;
    act_ite_get_value_2_vertices(v->if_child, literals, seen);
    act_ite_get_value_2_vertices(v->then_child, literals, seen);
    act_ite_get_value_2_vertices(v->else_child, literals, seen);
}

int act_ite_correct_PIs(ite_vertex_t* root, node_t* node) {
    array_t* literals = array_make(ite_vertex_t*, 0);
    st_table_t* seen = st_init_table(st_ptrcmp, st_ptrhash);
    act_ite_get_value_2_vertices(root, literals, seen);
    st_free_table(seen);
    network_t* network = node_network(node);
    for (int i = 0; i < array_length(literals); i++) {
        ite_vertex_t* v = array_item(ite_vertex_t*, literals, i);
        const char* name = node_long_name(v->fanin);
        node_t* image = nullptr;
        if (network) {
            image = network_find_node(network, name);
        } else {
            for (int j = 0; j < node_num_fanin(node) && !image; j++)
                if (strcmp(node_long_name(node_get_fanin(node, j)), name) == 0)
                    image = node_get_fanin(node, j);
        }
        if (!image) {
            puts("problem in correcting PI routine in ite_factor");
            fflush(stdout);
            exit(1);
        }
        v->fanin = image;
        v->name = node_long_name(image);
    }
    array_free(literals);
    return 0;
}

ite_vertex_t* act_ite_create_from_factored_form(node_t* node, act_map_options_t* options) {
    /* factoring must save a literal */
    if (node_num_literal(node) == factor_num_literal(node))
        return nullptr;

    /* the node as a small network, decomposed */
    network_t* net = network_create_from_node(node);
    decomp_good_network(net);

    /* each piece's ITE, linked to its fanins' */
    array_t* order = network_dfs(net);
    for (int i = 0; i < array_length(order); i++) {
        node_t* piece = array_item(node_t*, order, i);
        if (node_type(piece) != NODE_INTERNAL)
            continue;
        act_ite_intermediate_new_make_ite(piece, options);
        act_ite_mroot_modify_fields_node(piece);
    }

    /* the DAG of the output's driver over the node's own fanins */
    node_t* output = array_item(node_t*, order, array_length(order) - 1);
    node_t* driver = node_type(output) == NODE_PO ? node_get_fanin(output, 0) : output;
    ite_vertex_t* root = root_of(driver);
    array_free(order);
    if (!root) {
        /* the output is driven by an input: its buffer form */
        root = ite_buffer(driver);
    }
    act_ite_correct_PIs(root, node);

    /* the pieces let go of the linked DAG, which survives the network */
    lsGen_t* gen;
    node_t* piece;
    foreach_node(net, gen, piece) { ite_record_of(piece)->ite = nullptr; }
    network_free(net);
    return root;
}
