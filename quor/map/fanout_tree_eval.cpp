// Timing of fanout trees: required times from the sinks up, arrival times
// from the roots down, the load a node drives and the one-level cost of a
// node.
#include <cmath>

#include "map/fanout_internal.h"
#include "util/util.h"

namespace {

constexpr char fanout_tree_eval_file[] = "map/fanout_tree_eval";

delay_time_t min_time(delay_time_t a, delay_time_t b) { return {fmin(a.rise, b.rise), fmin(a.fall, b.fall)}; }

// What a child asks of its parent: the required time at its input and the
// load it presents.
struct contribution_t {
    // For a buffer this lies before its intrinsic delay, whereas the node's own required time lies
    // after it, so the two differ by that delay.
    delay_time_t required;
    double load;
};

contribution_t child_contribution(fanout_node_t* child) {
    // A sink's required time comes from the node, not from its link, so check_required_rec or the
    // caller must have filled it in first; its load is read straight from the link.
    if (child->type == FANOUT_SINK)
        return {child->required, child->sink->load};
    return {fanout_delay_backward_intrinsic(child->required, child->gate),
            fanout_delay_get_buffer_load(child->gate)};
}

// The required time at n's intrinsic point from its children's stored
// values.
delay_time_t required_from_children(fanout_node_t* node) {
    delay_time_t minimum = PLUS_INFINITY;
    double load = 0.0;
    for (int k = 0; k < node->n_children; k++) {
        contribution_t c = child_contribution(node->children[k]);
        // Rise and fall are minimised apart and may come from different children: (5, 4) and (3,
        // 6) give (3, 4). Without children the time stays PLUS_INFINITY.
        minimum = min_time(minimum, c.required);
        load += c.load;
    }
    load += map_compute_wire_load(node->n_children);
    return fanout_delay_backward_load_dependent(minimum, node->gate, load);
}

// Required times of a buffer or root and, first, of its subtree.
void check_required_rec(fanout_node_t* node) {
    // Children come first because required_from_children reads their stored required times.
    for (int k = 0; k < node->n_children; k++) {
        fanout_node_t* child = node->children[k];
        if (child->type == FANOUT_SINK) {
            child->required = child->sink->required;
            child->load = child->sink->load;
        } else {
            check_required_rec(child);
            child->load = fanout_delay_get_buffer_load(child->gate);
        }
    }
    node->required = required_from_children(node);
}

// Sets every node's polarity from the root's: an inverter flips it.
void check_polarity_rec(fanout_node_t* node, int polarity) {
    switch (node->type) {
    case FANOUT_SINK:
        node->polarity = polarity;
        return;
    case FANOUT_BUFFER:
        // The flip comes before the store, so a buffer's polarity is that of its output: under a
        // root of polarity 0 an inverter and its sinks get 1, and a second inverter below it gets
        // 0 again.
        if (fanout_delay_get_buffer_polarity(node->gate))
            polarity = 1 - polarity;
        break;
    case FANOUT_SOURCE:
        break;
    default:
        fail(fanout_tree_eval_file, __LINE__, "unexpected node type in check_polarity_rec");
    }
    node->polarity = polarity;
    for (int k = 0; k < node->n_children; k++)
        check_polarity_rec(node->children[k], polarity);
}

// The caller sets node->arrival beforehand. All children share one output time, since it depends
// on the total load and not on the single branch.
void arrival_times_rec(fanout_node_t* node, double load) {
    delay_time_t out = fanout_delay_forward_load_dependent(node->arrival, node->gate, load);
    for (int k = 0; k < node->n_children; k++) {
        fanout_node_t* child = node->children[k];
        if (child->type == FANOUT_SINK) {
            child->arrival = out;
            continue;
        }
        child->arrival = fanout_delay_forward_intrinsic(out, child->gate);
        arrival_times_rec(child, fanout_tree_get_node_load(child));
    }
}

} // namespace

// Cost and sink sets are not used: the call refreshes the polarity, load and required times held
// in the nodes. Roots are found by their FANOUT_SOURCE type, so fanout_tree_add_edges must have
// run.
void fanout_tree_check(array_t* tree, fanout_cost_t*, fanout_info_t*) {
    array_t* roots = fanout_tree_get_root_node(tree);
    for (int i = 0; i < array_length(roots); i++) {
        fanout_node_t* root = array_item(fanout_node_t*, roots, i);
        check_polarity_rec(root, fanout_delay_get_source_polarity(root->gate));
        check_required_rec(root);
    }
    array_free(roots);
}

// Links the edges itself, but times only the tree starting at node 0, so the array must not be
// empty. Polarities are left alone.
delay_time_t map_compute_fanout_tree_req_time(array_t* tree) {
    fanout_tree_add_edges(tree);
    fanout_node_t* first = fanout_tree_node(tree, 0);
    check_required_rec(first);
    return first->required;
}

// Only loads matter here, so it can be called before any required time is known.
double fanout_tree_get_node_load(fanout_node_t* node) {
    if (node->type != FANOUT_BUFFER && node->type != FANOUT_SOURCE)
        fail(fanout_tree_eval_file, __LINE__, "unexpected node type in fanout_tree_get_node_load");
    double load = 0.0;
    for (int k = 0; k < node->n_children; k++)
        load += child_contribution(node->children[k]).load;
    return load + map_compute_wire_load(node->n_children);
}

double fanout_tree_get_source_load(array_t* tree) {
    array_t* roots = fanout_tree_get_root_node(tree);
    double load = array_length(roots) > 0 ? fanout_tree_get_node_load(array_item(fanout_node_t*, roots, 0)) : 0.0;
    array_free(roots);
    return load;
}

// Works on one level only: the children's required times and areas must already be final, so nodes
// are costed bottom-up.
void compute_buffer_node_cost(fanout_node_t* node) {
    node->required = required_from_children(node);
    int is_source = fanout_delay_entry(node->gate)->type == DELAY_GATE_SOURCE;
    node->area = is_source ? 0.0 : fanout_delay_get_area(node->gate);
    // A buffer of area 2 over a sink and a buffer subtree of area 3 gets 5; a source there would
    // get 3.
    for (int k = 0; k < node->n_children; k++)
        if (node->children[k]->type != FANOUT_SINK)
            node->area += node->children[k]->area;
    node->load = is_source ? 0.0 : fanout_delay_get_buffer_load(node->gate);
}

// Arrivals depend on the gates chosen, so they go stale when a buffer is resized; the peephole
// pass calls this again before removing buffers.
void fanout_tree_compute_arrival_times(array_t* tree) {
    array_t* roots = fanout_tree_get_root_node(tree);
    for (int i = 0; i < array_length(roots); i++) {
        fanout_node_t* root = array_item(fanout_node_t*, roots, i);
        root->arrival = ZERO_DELAY;
        arrival_times_rec(root, fanout_tree_get_node_load(root));
    }
    array_free(roots);
}
