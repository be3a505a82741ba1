// Building a chosen fanout tree into the virtual network: a new mapped node
// per buffer, the sinks reconnected to their tree parents, required times
// recomputed, and the unused sources taken out.
#include <vector>

#include "map/fanout_internal.h"
#include "network/network.h"
#include "util/util.h"

namespace {

// A new node for buffer child c of the tree node driven by parent.
node_t* build_buffer_node(node_t* parent, fanout_node_t* child) {
    int inverting = child->gate < fanout_delay::n_gates[FIRST_SOURCE] && fanout_delay_get_buffer_polarity(child->gate);
    node_t* node = node_literal(parent, inverting ? 0 : 1);
    network_add_node(parent->network, node);
    fanout_log_register_node(node);
    map_alloc(node);
    map_t* r = map_record_of(node);
    r->gate = fanout_delay_get_gate(child->gate);
    r->ninputs = 1;
    r->fanin_binding = ALLOC(node_t*, 1);
    r->fanin_binding[0] = parent;
    r->arrival = PLUS_INFINITY;
    gate_link_t link = {node, 0, fanout_delay_get_buffer_load(child->gate), MINUS_INFINITY};
    gate_link_put(parent, &link);
    return node;
}

void build_rec(fanout_node_t* tree_node, node_t* built) {
    tree_node->built = built;
    for (int k = 0; k < tree_node->n_children; k++) {
        fanout_node_t* child = tree_node->children[k];
        if (child->type == FANOUT_SINK) {
            virtual_network_add_to_gate_link(built, child->sink);
            continue;
        }
        build_rec(child, build_buffer_node(built, child));
    }
    virtual_delay_compute_node_required_time(built);
}

} // namespace

void fanout_tree_build(array_t* tree) {
    array_t* roots = fanout_tree_get_root_node(tree);
    std::vector<node_t*> used;
    for (int i = 0; i < array_length(roots); i++) {
        fanout_node_t* root = array_item(fanout_node_t*, roots, i);
        node_t* source = fanout_delay_get_source_node(root->gate);
        gate_link_delete_all(source);
        used.push_back(source);
        build_rec(root, source);
    }
    array_free(roots);

    /* the sources that drive no root */
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    for (int s = n_gates[FIRST_SOURCE]; s < n_gates[END_GATES]; s++) {
        node_t* source = fanout_delay_get_source_node(s);
        bool drives_root = false;
        for (node_t* node : used)
            drives_root = drives_root || node == source;
        if (!drives_root)
            virtual_network_remove_node(source, 1);
    }
}
