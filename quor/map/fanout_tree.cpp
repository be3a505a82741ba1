// Fanout trees as flat arrays of node records in preorder: allocation,
// insertion, linking of each node to its children, copies and the roots.
#include "map/fanout_internal.h"
#include "util/util.h"

const fanout_node_t DEFAULT_FANOUT_NODE = {
    FANOUT_SINK, nullptr, -1,          0,   nullptr, nullptr, 0, 0.0, MINUS_INFINITY,
    PLUS_INFINITY, 1073741824.0, nullptr, nullptr,
};

namespace {

constexpr char fanout_tree_file[] = "map/fanout_tree";

// Links the subtree starting at *index to its children and moves *index
// past it; the subtree's node.
fanout_node_t* do_build_rooted_tree(array_t* tree, int* index) {
    fanout_node_t* node = fanout_tree_node(tree, *index);
    (*index)++;
    if (node->type == FANOUT_SINK)
        return node;
    if (node->type != FANOUT_BUFFER)
        fail(fanout_tree_file, __LINE__, "unexpected node type in do_build_rooted_tree");
    FREE(node->children);
    if (node->n_children > 0)
        node->children = ALLOC(fanout_node_t*, node->n_children);
    for (int k = 0; k < node->n_children; k++)
        node->children[k] = do_build_rooted_tree(tree, index);
    return node;
}

} // namespace

array_t* fanout_tree_alloc() { return array_make(fanout_node_t, 0); }

void fanout_tree_free(array_t* tree, int free_sinks) {
    for (int i = 0; i < array_length(tree); i++) {
        fanout_node_t* node = fanout_tree_node(tree, i);
        FREE(node->children);
        if (free_sinks && node->type == FANOUT_SINK)
            FREE(node->sink);
    }
    array_free(tree);
}

int fanout_tree_insert_gate(array_t* tree, int gate, int n_children) {
    fanout_node_t node = DEFAULT_FANOUT_NODE;
    node.type = FANOUT_BUFFER;
    node.gate = gate;
    node.n_children = n_children;
    array_store_last(fanout_node_t, tree, node);
    return array_length(tree) - 1;
}

int fanout_tree_insert_sink(array_t* tree, gate_link_t* sink) {
    fanout_node_t node = DEFAULT_FANOUT_NODE;
    node.type = FANOUT_SINK;
    node.sink = sink;
    array_store_last(fanout_node_t, tree, node);
    return array_length(tree) - 1;
}

void fanout_tree_add_edges(array_t* tree) {
    int index = 0;
    while (index < array_length(tree)) {
        /* a top-level node roots its own tree */
        fanout_node_t* root = fanout_tree_node(tree, index);
        if (root->type != FANOUT_SINK)
            root->type = FANOUT_BUFFER;
        do_build_rooted_tree(tree, &index);
        root->type = FANOUT_SOURCE;
    }
}

void fanout_tree_copy(array_t* to, array_t* from) {
    /* child pointers lead into the other array: the copy is linked anew */
    for (int i = 0; i < array_length(from); i++) {
        fanout_node_t node = *fanout_tree_node(from, i);
        node.children = nullptr;
        array_store_last(fanout_node_t, to, node);
    }
}

array_t* fanout_tree_get_root_node(array_t* tree) {
    array_t* roots = array_make(fanout_node_t*, 0);
    for (int i = 0; i < array_length(tree); i++) {
        fanout_node_t* node = fanout_tree_node(tree, i);
        if (node->type == FANOUT_SOURCE)
            array_store_last(fanout_node_t*, roots, node);
    }
    return roots;
}
