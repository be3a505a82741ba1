// Private children for shared ones while a mapped DAG is broken into blocks,
// fanin lists, and the re-binding of vertex names to the nodes of another
// network.
#include <cstdio>
#include <cstdlib>

#include "pld/act_internal.h"
#include "util/util.h"

namespace {

// A new vertex of the given value under the complement mark.
act_vertex_t* fresh_vertex(int value) {
    act_vertex_t* vertex = act_allocate_act_vertex(MARK_COMPLEMENT_VALUE);
    vertex->value = value;
    return vertex;
}

// A new decision vertex over fresh terminals 0 and 1.
act_vertex_t* fresh_literal(char* name) {
    act_vertex_t* vertex = fresh_vertex(ACT_DECISION);
    vertex->name = name;
    vertex->low = fresh_vertex(ACT_ZERO);
    vertex->high = fresh_vertex(ACT_ONE);
    return vertex;
}

void install(act_vertex_t* parent, int which, act_vertex_t* vertex) {
    if (which)
        parent->high = vertex;
    else
        parent->low = vertex;
}

} // namespace

int act_change_vertex_child(act_vertex_t* parent, act_vertex_t* child, int which, node_t* node) {
    /* a shared terminal: a private one of the same value */
    if (act_is_terminal(child)) {
        if (child->multiple_fo_for_mapping) {
            child->multiple_fo_for_mapping--;
            install(parent, which, fresh_vertex(child->value));
        }
        return 0;
    }

    /* a literal: keep it with private terminals, or install a fresh one */
    if (act_is_literal_vertex(child)) {
        if (child->multiple_fo_for_mapping == 0) {
            if (child->low->multiple_fo_for_mapping) {
                child->low->multiple_fo_for_mapping--;
                child->low = fresh_vertex(ACT_ZERO);
            }
            if (child->high->multiple_fo_for_mapping) {
                child->high->multiple_fo_for_mapping--;
                child->high = fresh_vertex(ACT_ONE);
            }
        } else {
            child->multiple_fo_for_mapping--;
            install(parent, which, fresh_literal(child->name));
        }
        return 0;
    }

    /* any other sub-DAG: a literal of the node implementing it, named later */
    if (child->multiple_fo_for_mapping)
        child->multiple_fo_for_mapping--;
    act_vertex_t* literal = fresh_literal(nullptr);
    install(parent, which, literal);
    if (!vertex_name_array)
        vertex_name_array = array_make(act_vertex_node_t*, 0);
    array_store_last(act_vertex_node_t*, vertex_name_array,
                     act_allocate_vertex_node_struct(literal, node_get_fanin(node, 0)));
    return 0;
}

void act_put_nodes(node_t* node, node_t* skip, array_t* array) {
    if (node_get_fanin_index(node, skip) < 0) {
        printf("put_order: node %s does not have the required fanin\n", node_long_name(node));
        exit(1);
    }
    for (int i = node_num_fanin(node) - 1; i >= 0; i--) {
        node_t* fanin = node_get_fanin(node, i);
        if (fanin != skip)
            array_store_last(node_t*, array, fanin);
    }
}

int is_fanin_of(node_t* node, node_t* candidate) {
    return node_get_fanin_index(node, candidate) >= 0;
}

/* re-binding names */

namespace {

// Renames every decision vertex of the DAG (mark protocol) through `rename`.
template <typename Rename> void rename_vertices(act_vertex_t* vertex, Rename& rename) {
    vertex->mark = vertex->mark ? 0 : 1;
    if (vertex->value != ACT_DECISION)
        return;
    rename(vertex);
    if (vertex->low->mark != vertex->mark)
        rename_vertices(vertex->low, rename);
    if (vertex->high->mark != vertex->mark)
        rename_vertices(vertex->high, rename);
}

} // namespace

void act_remap_put_node_names_in_act(act_vertex_t* root, st_table_t* node_table,
                                     network_t* network) {
    auto rename = [&](act_vertex_t* vertex) {
        node_t* named = network_find_node(network, vertex->name);
        char* image = nullptr;
        st_lookup(node_table, (char*)named, &image);
        vertex->name = node_long_name((node_t*)image);
    };
    rename_vertices(root, rename);
}

void act_remap_update_act_fields(st_table_t* node_table, network_t* network, node_t* new_node,
                                 act_cost_t* cost) {
    cost->node = new_node;
    cost->act->node = new_node;
    act_remap_put_node_names_in_act(cost->act, node_table, network);
}

void act_partial_collapse_put_node_names_in_act(act_vertex_t* root, network_t* network) {
    auto rename = [&](act_vertex_t* vertex) {
        vertex->name = node_long_name(network_find_node(network, vertex->name));
    };
    rename_vertices(root, rename);
}

void act_partial_collapse_update_act_fields(network_t* network, node_t* node, act_cost_t* cost) {
    node_t* same = network_find_node(network, node_long_name(node));
    cost->node = same;
    cost->act->node = same;
    act_partial_collapse_put_node_names_in_act(cost->act, network);
}
