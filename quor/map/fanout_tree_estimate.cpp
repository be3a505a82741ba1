// Fanout trees serving fanout estimation: the sink records a kept tree
// carries from one covering to the next, and the arrival functions a tree
// gives each of its sinks.
#include "map/fanout_internal.h"
#include "util/util.h"

namespace {

constexpr char fanout_tree_file[] = "map/fanout_tree";

// The fanout position the covering recorded for the input of the sink's
// gate the link enters (entry 0 for an output), or -1.
int recorded_fanout_index(const gate_link_t* link) {
    map_t* r = map_record_of(link->sink);
    if (!r || !r->fanin_links)
        return -1;
    if (link->pin < 0)
        return r->fanin_links[0].fanout_index;
    return link->pin < r->ninputs ? r->fanin_links[link->pin].fanout_index : -1;
}

// A fanout bucket for a sink of `parent`, the parent driving `load` from
// `arrival`, stored at the sink's position in the table of the polarity.
void store_leaf(fanout_estimate_t* estimate, fanout_node_t* parent, fanout_node_t* sink, delay_time_t arrival,
                double load, int polarity) {
    fanout_bucket_t* bucket = fanout_est_fanout_bucket_alloc(estimate);
    bucket->load = load;
    delay_pwl_t pwl = fanout_delay_get_delay_pwl(parent->gate, load, arrival);
    bucket->rise = pwl.rise;
    bucket->fall = pwl.fall;
    int index = sink->sink->pin;
    /* a position the estimate does not have gets no entry */
    if (index < 0 || index >= estimate->nfanout)
        return;
    estimate->entries[polarity][index] = {sink->sink->load, bucket};
}

void extract_fanout_leaves_rec(fanout_estimate_t* estimate, fanout_node_t* node, delay_time_t arrival,
                               int polarity, double load) {
    delay_time_t out = fanout_delay_forward_load_dependent(arrival, node->gate, load);
    for (int k = 0; k < node->n_children; k++) {
        fanout_node_t* child = node->children[k];
        switch (child->type) {
        case FANOUT_BUFFER:
            child->arrival = fanout_delay_forward_intrinsic(out, child->gate);
            extract_fanout_leaves_rec(estimate, child, child->arrival,
                                      fanout_delay_get_buffer_polarity(child->gate) ? 1 - polarity : polarity,
                                      fanout_tree_get_node_load(child));
            break;
        case FANOUT_SINK:
            store_leaf(estimate, node, child, arrival, load, polarity);
            child->arrival = out;
            break;
        default:
            fail(fanout_tree_file, __LINE__, "unexpected node type in extract_fanout_leaves_rec");
        }
    }
}

} // namespace

void fanout_tree_save_links(array_t* tree) {
    for (int i = 0; i < array_length(tree); i++) {
        fanout_node_t* node = fanout_tree_node(tree, i);
        if (node->type != FANOUT_SINK)
            continue;
        gate_link_t* copy = ALLOC(gate_link_t, 1);
        *copy = *node->sink;
        if (copy->sink) {
            copy->pin = recorded_fanout_index(node->sink);
            copy->sink = nullptr;
        }
        node->sink = copy;
    }
}

void fanout_tree_extract_fanout_leaves(fanout_estimate_t* estimate, array_t* tree) {
    array_t* roots = fanout_tree_get_root_node(tree);
    for (int i = 0; i < array_length(roots); i++) {
        fanout_node_t* root = array_item(fanout_node_t*, roots, i);
        root->arrival = ZERO_DELAY;
        extract_fanout_leaves_rec(estimate, root, ZERO_DELAY, fanout_delay_get_source_polarity(root->gate),
                                  fanout_tree_get_node_load(root));
    }
    array_free(roots);
}
