// Buffer removal in fanout trees: a subtree whose sinks are better served
// by its root directly, with at most one inverter for the other polarity,
// is flattened; sibling buffers of one polarity are merged while their
// slack stays non-negative. The tree's records are then laid out again.
#include <cmath>
#include <vector>

#include "map/fanout_internal.h"
#include "util/util.h"

namespace {

// The sinks of one polarity below a node.
struct summary_entry_t {
    delay_time_t required; // their minimum; PLUS_INFINITY when none
    double load;           // their total
    std::vector<fanout_node_t*> sinks;
};

// Entry i: the sinks of polarity i.
struct removal_summary_t {
    summary_entry_t entry[2] = {{PLUS_INFINITY, 0.0, {}}, {PLUS_INFINITY, 0.0, {}}};
};

const fanout_cost_t EMPTY_COST = {MINUS_INFINITY, 1073741824.0};

removal_summary_t* summary_of(fanout_node_t* node) { return (removal_summary_t*)node->summary; }

void free_summary(fanout_node_t* node) {
    delete summary_of(node);
    node->summary = nullptr;
}

void free_children_summaries(fanout_node_t* node) {
    for (int k = 0; k < node->n_children; k++)
        free_summary(node->children[k]);
}

delay_time_t min_time(delay_time_t a, delay_time_t b) { return {fmin(a.rise, b.rise), fmin(a.fall, b.fall)}; }

delay_time_t minus(delay_time_t a, delay_time_t b) { return {a.rise - b.rise, a.fall - b.fall}; }

bool is_inverter(int gate) {
    return gate >= fanout_delay::n_gates[N_BUFFERS] && gate < fanout_delay::n_gates[FIRST_SOURCE];
}

void set_children(fanout_node_t* node, const std::vector<fanout_node_t*>& children) {
    FREE(node->children);
    node->n_children = (int)children.size();
    node->children = node->n_children > 0 ? ALLOC(fanout_node_t*, node->n_children) : nullptr;
    for (int k = 0; k < node->n_children; k++)
        node->children[k] = children[k];
}

std::vector<fanout_node_t*> children_of(fanout_node_t* node) {
    return std::vector<fanout_node_t*>(node->children, node->children + node->n_children);
}

// The union of the children's summaries, or null when one has none.
removal_summary_t* merge_summaries(fanout_node_t* node) {
    for (int k = 0; k < node->n_children; k++)
        if (!summary_of(node->children[k]))
            return nullptr;
    removal_summary_t* summary = new removal_summary_t;
    for (int k = 0; k < node->n_children; k++) {
        for (int p = 0; p < 2; p++) {
            summary_entry_t& to = summary->entry[p];
            const summary_entry_t& from = summary_of(node->children[k])->entry[p];
            to.required = min_time(to.required, from.required);
            to.load += from.load;
            to.sinks.insert(to.sinks.end(), from.sinks.begin(), from.sinks.end());
        }
    }
    return summary;
}

// No buffer child, or one inverter driving sinks only: nothing to flatten.
bool is_flat(fanout_node_t* node) {
    std::vector<fanout_node_t*> buffers;
    for (fanout_node_t* child : children_of(node))
        if (child->type != FANOUT_SINK)
            buffers.push_back(child);
    if (buffers.empty())
        return true;
    if (buffers.size() > 1 || !is_inverter(buffers[0]->gate))
        return false;
    for (fanout_node_t* grandchild : children_of(buffers[0]))
        if (grandchild->type != FANOUT_SINK)
            return false;
    return true;
}

// The node driving its own polarity's sinks directly and the others
// through the best inverter (-1 in *inverter when there are none): its
// cost as a slack, the empty cost when no inverter can serve.
fanout_cost_t flat_alternative(fanout_node_t* node, removal_summary_t* summary, int* inverter) {
    const summary_entry_t& own = summary->entry[node->polarity];
    const summary_entry_t& other = summary->entry[1 - node->polarity];
    int n_own = (int)own.sinks.size(), n_other = (int)other.sinks.size();
    *inverter = -1;
    if (n_other == 0) {
        double load = own.load + map_compute_wire_load(n_own);
        delay_time_t required = fanout_delay_backward_load_dependent(own.required, node->gate, load);
        return {minus(required, node->arrival), fanout_delay_get_area(node->gate)};
    }
    fanout_cost_t best = EMPTY_COST;
    for (int g = fanout_delay::n_gates[N_BUFFERS]; g < fanout_delay::n_gates[N_BUFFERS_INVERTERS]; g++) {
        delay_time_t at_input = fanout_delay_backward_intrinsic(
            fanout_delay_backward_load_dependent(other.required, g, other.load + map_compute_wire_load(n_other)), g);
        double load = own.load + fanout_delay_get_buffer_load(g) + map_compute_wire_load(n_own + 1);
        delay_time_t required = fanout_delay_backward_load_dependent(min_time(own.required, at_input), node->gate, load);
        fanout_cost_t candidate = {minus(required, node->arrival),
                                   fanout_delay_get_area(g) + fanout_delay_get_area(node->gate)};
        if (fanout_opt_is_better_cost(&candidate, &best)) {
            best = candidate;
            *inverter = g;
        }
    }
    return best;
}

// Flattens the node when its current form is not better than the flat
// one; whether it did.
bool flatten_if_not_worse(fanout_node_t* node, removal_summary_t* summary) {
    int inverter;
    fanout_cost_t flat = flat_alternative(node, summary, &inverter);
    const summary_entry_t& other = summary->entry[1 - node->polarity];
    if (!other.sinks.empty() && inverter < 0)
        return false;
    fanout_cost_t current = {minus(node->required, node->arrival), node->area};
    if (fanout_opt_is_better_cost(&current, &flat))
        return false;

    std::vector<fanout_node_t*> children;
    if (!other.sinks.empty()) {
        /* the first buffer child becomes the inverter of the other sinks */
        fanout_node_t* reused = nullptr;
        for (fanout_node_t* child : children_of(node))
            if (!reused && child->type != FANOUT_SINK)
                reused = child;
        reused->gate = inverter;
        reused->polarity = 1 - node->polarity;
        set_children(reused, other.sinks);
        compute_buffer_node_cost(reused);
        children.push_back(reused);
    }
    const std::vector<fanout_node_t*>& own = summary->entry[node->polarity].sinks;
    children.insert(children.end(), own.begin(), own.end());
    free_children_summaries(node);
    set_children(node, children);
    compute_buffer_node_cost(node);
    return true;
}

// Merges each buffer child with the later ones of its polarity while the
// merged buffer keeps a non-negative slack from the node's output arrival.
void merge_sibling_buffers(fanout_node_t* node) {
    std::vector<fanout_node_t*> present = children_of(node);
    auto output_arrival = [&]() {
        double load = fanout_tree_get_node_load(node);
        return fanout_delay_forward_load_dependent(node->arrival, node->gate, load);
    };
    delay_time_t out = output_arrival();
    bool merged = false;
    for (size_t i = 0; i < present.size(); i++) {
        fanout_node_t* a = present[i];
        if (!a || a->type == FANOUT_SINK)
            continue;
        for (size_t j = i + 1; j < present.size(); j++) {
            fanout_node_t* b = present[j];
            if (!b || b->type == FANOUT_SINK || b->polarity != a->polarity)
                continue;
            std::vector<fanout_node_t*> own = children_of(a), joined = own;
            joined.insert(joined.end(), b->children, b->children + b->n_children);
            set_children(a, joined);
            compute_buffer_node_cost(a);
            delay_time_t arrival = fanout_delay_forward_intrinsic(out, a->gate);
            delay_time_t slack = minus(a->required, arrival);
            if (slack.rise < 0.0 || slack.fall < 0.0) {
                set_children(a, own);
                compute_buffer_node_cost(a);
                continue;
            }
            a->arrival = arrival;
            present[j] = nullptr;
            merged = true;
            std::vector<fanout_node_t*> remaining;
            for (fanout_node_t* child : present)
                if (child)
                    remaining.push_back(child);
            /* the node's output arrival with the children that remain */
            fanout_node_t** kept = node->children;
            int kept_count = node->n_children;
            node->children = remaining.data();
            node->n_children = (int)remaining.size();
            out = output_arrival();
            node->children = kept;
            node->n_children = kept_count;
        }
    }
    if (!merged)
        return;
    std::vector<fanout_node_t*> remaining;
    for (fanout_node_t* child : present)
        if (child)
            remaining.push_back(child);
    set_children(node, remaining);
    compute_buffer_node_cost(node);
}

// Every node after its children: its cost, its summary, flattening or
// merging.
void remove_buffers_rec(fanout_node_t* node) {
    if (node->type == FANOUT_SINK) {
        removal_summary_t* summary = new removal_summary_t;
        summary->entry[node->polarity] = {node->sink->required, node->sink->load, {node}};
        node->summary = summary;
        node->load = node->sink->load;
        node->required = node->sink->required;
        node->area = 0.0;
        return;
    }
    for (int k = 0; k < node->n_children; k++)
        remove_buffers_rec(node->children[k]);
    compute_buffer_node_cost(node);
    removal_summary_t* summary = merge_summaries(node);
    if (summary) {
        node->summary = summary;
        if (is_flat(node)) {
            free_children_summaries(node);
            return;
        }
        if (flatten_if_not_worse(node, summary))
            return;
        free_summary(node);
    }
    free_children_summaries(node);
    merge_sibling_buffers(node);
}

// Appends copies of the subtree's records in preorder, unlinked.
void collect_preorder(fanout_node_t* node, std::vector<fanout_node_t>* records) {
    fanout_node_t copy = *node;
    copy.children = nullptr;
    records->push_back(copy);
    for (int k = 0; k < node->n_children; k++)
        collect_preorder(node->children[k], records);
}

// Lays the records reachable from the roots out again in preorder (the
// removed buffers are dropped) and links them.
void relink_preorder(array_t* tree) {
    array_t* roots = fanout_tree_get_root_node(tree);
    std::vector<fanout_node_t> records;
    for (int i = 0; i < array_length(roots); i++)
        collect_preorder(array_item(fanout_node_t*, roots, i), &records);
    array_free(roots);
    for (int i = 0; i < array_length(tree); i++)
        FREE(fanout_tree_node(tree, i)->children);
    tree->count = 0;
    for (const fanout_node_t& record : records)
        array_store_last(fanout_node_t, tree, record);
    fanout_tree_add_edges(tree);
}

} // namespace

void fanout_tree_remove_buffers(array_t* tree) {
    /* the polarity along every tree, from its source */
    fanout_tree_check(tree, nullptr, nullptr);
    array_t* roots = fanout_tree_get_root_node(tree);
    for (int i = 0; i < array_length(roots); i++) {
        fanout_node_t* root = array_item(fanout_node_t*, roots, i);
        remove_buffers_rec(root);
        free_summary(root);
    }
    array_free(roots);
    relink_preorder(tree);
}
