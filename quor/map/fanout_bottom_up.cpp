// The "bottom_up" fanout algorithm: the least critical sinks of one
// polarity are put behind a new buffer or inverter, which takes their place
// as a sink of its own, until the source can drive what is left directly;
// every source of the problem is tried and the best tree is kept.
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "map/fanout_internal.h"
#include "util/util.h"

namespace {

// A node of the tree grown from the sinks: a real sink (gate -1, no
// children) or a gate driving the nodes of its children.
struct bottom_up_node_t {
    delay_time_t required; // at the node's input
    double area;           // of the node's subtree
    int gate;              // delay-model index, -1 for a sink
    std::vector<bottom_up_node_t*> children;
    gate_link_t* sink; // the sink record the node stands for
};

// Every sink record of one run, real or pseudo, with its node; owns the
// nodes and the pseudo sink records.
struct bottom_up_table_t {
    std::unordered_map<gate_link_t*, bottom_up_node_t*> node_of;
    std::vector<std::unique_ptr<bottom_up_node_t>> nodes;
    std::vector<std::unique_ptr<gate_link_t>> pseudo_sinks; // node null, pins -2, -3, ...

    bottom_up_node_t* add(bottom_up_node_t node) {
        nodes.push_back(std::make_unique<bottom_up_node_t>(std::move(node)));
        node_of[nodes.back()->sink] = nodes.back().get();
        return nodes.back().get();
    }
};

// The algorithm's copy of the delay model's counts, refreshed per problem.
int n_gates[6];

double worst(delay_time_t t) { return fmin(t.rise, t.fall); }

bool is_buffer(int gate) { return gate < n_gates[FIRST_SOURCE]; }

// The load of the sorted sinks of a set from position on, with the wire
// load of their count.
double suffix_load(fanout_info_t* info, int position) {
    return info->cumulative_load[info->n_sinks] - info->cumulative_load[position] +
           map_compute_wire_load(info->n_sinks - position);
}

// A working sink set over the given records, preprocessed (sorted).
void make_sink_set(fanout_info_t* info, const std::vector<gate_link_t*>& sinks) {
    info->sinks = st_init_table(st_ptrcmp, st_ptrhash);
    for (gate_link_t* sink : sinks)
        st_insert(info->sinks, (char*)sink, nullptr);
    fanout_info_preprocess(info);
}

std::vector<gate_link_t*> sorted_sinks(fanout_info_t* info, int from, int to) {
    std::vector<gate_link_t*> sinks;
    for (int i = from; i < to; i++)
        sinks.push_back(array_item(gate_link_t*, info->sorted, i));
    return sinks;
}

// A node of the gate driving the sorted sinks of the set from position to
// the end, entered in the table under its pseudo sink record.
bottom_up_node_t* create_tree_node(fanout_info_t* info, int position, int gate, bottom_up_table_t* table) {
    delay_time_t required =
        fanout_delay_backward_load_dependent(info->min_required[position], gate, suffix_load(info, position));
    if (is_buffer(gate))
        required = fanout_delay_backward_intrinsic(required, gate);
    bottom_up_node_t node = {required, fanout_delay_get_area(gate), gate, {}, nullptr};
    for (gate_link_t* sink : sorted_sinks(info, position, info->n_sinks)) {
        bottom_up_node_t* child = table->node_of.at(sink);
        node.children.push_back(child);
        node.area += child->area;
    }
    double load = is_buffer(gate) ? fanout_delay_get_buffer_load(gate) : 0.0;
    /* no node, and a pin of its own below -1, so that equal pseudo sinks
       sort the same way in every run */
    int pin = -2 - (int)table->pseudo_sinks.size();
    table->pseudo_sinks.push_back(std::make_unique<gate_link_t>(gate_link_t{nullptr, pin, load, required}));
    node.sink = table->pseudo_sinks.back().get();
    return table->add(std::move(node));
}

// The set grouped next: the only non-empty one, else the one whose least
// critical sink is later (set 1 on ties).
int choose_sink_set(fanout_info_t* sets) {
    if (sets[0].n_sinks == 0)
        return 1;
    if (sets[1].n_sinks == 0)
        return 0;
    gate_link_t* last0 = array_item(gate_link_t*, sets[0].sorted, sets[0].n_sinks - 1);
    gate_link_t* last1 = array_item(gate_link_t*, sets[1].sorted, sets[1].n_sinks - 1);
    return worst(last1->required) >= worst(last0->required) ? 1 : 0;
}

// A way to group the least critical sinks: gate b driving the sinks from
// position G on, sized for k copies; value is the source's required time.
struct group_t {
    int buffer;
    int first;
    int k;
    delay_time_t value;
};

// The first sink of the group for k copies: the largest position not above
// n-2 whose suffix is heavier than a copy's share of the load.
int group_start(fanout_info_t* info, int k) {
    int n = info->n_sinks;
    double share = info->total_load / k;
    for (int g = n - 2; g >= 0; g--)
        if (share < info->cumulative_load[n] - info->cumulative_load[g])
            return g;
    return 0;
}

group_t best_group(fanout_info_t* info, int source) {
    int n = info->n_sinks;
    group_t best = {-1, 0, 0, MINUS_INFINITY};
    for (int b = 0; b < n_gates[N_BUFFERS_INVERTERS]; b++) {
        if (n == 1 && !fanout_delay_get_buffer_polarity(b))
            continue;
        int k = compute_best_number_of_inverters(source, b, info->total_load + map_compute_wire_load(n), n);
        if (k < 1)
            continue;
        int first = group_start(info, k);
        delay_time_t at_input = fanout_delay_backward_intrinsic(
            fanout_delay_backward_load_dependent(info->min_required[first], b, suffix_load(info, first)), b);
        double load = k * fanout_delay_get_buffer_load(b) + map_compute_wire_load(k);
        delay_time_t value = fanout_delay_backward_load_dependent(at_input, source, load);
        if (worst(value) > worst(best.value))
            best = {b, first, k, value};
    }
    return best;
}

// Groups sinks until the source drives what is left; the source's node,
// or null when the library cannot give the sinks their polarity.
bottom_up_node_t* build_tree_bottom_up(fanout_info_t* sets, int source, bottom_up_table_t* table) {
    int p = fanout_delay_get_source_polarity(source);
    for (;;) {
        /* 1: one sink of the source's polarity left */
        if (sets[p].n_sinks == 1 && sets[1 - p].n_sinks == 0)
            return create_tree_node(&sets[p], 0, source, table);
        if (sets[0].n_sinks + sets[1].n_sinks == 0)
            return nullptr;

        /* 2-3: the set to work on and its best group */
        int chosen = choose_sink_set(sets);
        fanout_info_t* info = &sets[chosen];
        bool direct = chosen == p && sets[1 - p].n_sinks == 0;
        group_t group = best_group(info, source);

        /* 4: the direct connection when it is better, or the only way */
        if (group.buffer < 0)
            return direct ? create_tree_node(info, 0, source, table) : nullptr;
        if (group.k == 1 && direct) {
            double load = info->total_load + map_compute_wire_load(info->n_sinks);
            delay_time_t value = fanout_delay_backward_load_dependent(info->min_required[0], source, load);
            if (worst(value) > worst(group.value))
                return create_tree_node(info, 0, source, table);
        }

        /* 5: the group's gate becomes a sink of its output polarity */
        bottom_up_node_t* node = create_tree_node(info, group.first, group.buffer, table);
        std::vector<gate_link_t*> rest = sorted_sinks(info, 0, group.first);
        std::vector<gate_link_t*> other = sorted_sinks(&sets[1 - chosen], 0, sets[1 - chosen].n_sinks);
        (fanout_delay_get_buffer_polarity(group.buffer) ? other : rest).push_back(node->sink);
        fanout_info_free(&sets[chosen], 0);
        fanout_info_free(&sets[1 - chosen], 0);
        make_sink_set(&sets[chosen], rest);
        make_sink_set(&sets[1 - chosen], other);
    }
}

// Appends the node's subtree in preorder: a node with children is a gate
// (the root: the source), one without a sink.
void insert_bottom_up_node(array_t* tree, bottom_up_node_t* node) {
    if (node->children.empty()) {
        fanout_tree_insert_sink(tree, node->sink);
        return;
    }
    fanout_tree_insert_gate(tree, node->gate, (int)node->children.size());
    for (bottom_up_node_t* child : node->children)
        insert_bottom_up_node(tree, child);
}

// The tree of one source with its required time and area; null when it
// cannot serve the sinks.
array_t* tree_of_source(fanout_info_t* info_pair, int source, fanout_cost_t* cost) {
    bottom_up_table_t table;
    fanout_info_t sets[2];
    for (int s = 0; s < 2; s++) {
        std::vector<gate_link_t*> sinks = sorted_sinks(&info_pair[s], 0, info_pair[s].n_sinks);
        for (gate_link_t* sink : sinks)
            table.add({sink->required, 0.0, -1, {}, sink});
        make_sink_set(&sets[s], sinks);
    }
    bottom_up_node_t* root = build_tree_bottom_up(sets, source, &table);
    fanout_info_free(&sets[0], 0);
    fanout_info_free(&sets[1], 0);
    if (!root)
        return nullptr;
    array_t* tree = fanout_tree_alloc();
    insert_bottom_up_node(tree, root);
    *cost = {root->required, root->area};
    return tree;
}

} // namespace

int bottom_up_optimize(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost) {
    fanout_delay_get_n_gates(n_gates);
    *cost = {MINUS_INFINITY, 1073741824.0};
    array_t* best = nullptr;
    for (int s = n_gates[FIRST_SOURCE]; s < n_gates[END_GATES]; s++) {
        fanout_cost_t candidate;
        array_t* candidate_tree = tree_of_source(info_pair, s, &candidate);
        if (candidate_tree && worst(candidate.slack) > worst(cost->slack)) {
            if (best)
                fanout_tree_free(best, 0);
            best = candidate_tree;
            *cost = candidate;
        } else if (candidate_tree) {
            fanout_tree_free(candidate_tree, 0);
        }
    }
    if (!best)
        return 0;
    fanout_tree_copy(tree, best);
    fanout_tree_free(best, 0);
    return 1;
}

void bottom_up_init(network_t*, fanout_alg_t* alg) { alg->optimize = bottom_up_optimize; }
