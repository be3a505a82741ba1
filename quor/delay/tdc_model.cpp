// The pin records of the tdc delay model: a node's inputs ordered by
// arrival, its BDD built with the latest input on top, the inputs cut into
// groups of close arrivals, and each group charged a delay that grows with
// the logarithm of the function lines it combines.
//
// Counting: the later inputs sit above the earlier ones in the BDD, so the
// lines entering a group are the distinct BDD nodes on the previous group's
// variables that are then or else children of nodes on the group's own
// variables; the width of the first group is the largest number of BDD nodes
// on one of its variables.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <vector>

#include "delay/delay_internal.h"
#include "delay/tdc_internal.h"
#include "ntbdd/ntbdd.h"

namespace {

// Each BDD node reached from the root, once, with its variable index.
struct BddNodeInfo {
    bdd_node_t* node;
    int index;
    std::vector<bdd_node_t*> children; // non-constant then and else children
};

// Walks the node's BDD once, collecting every non-constant node.
void collect_nodes(bdd_t* f, std::set<bdd_node_t*>* seen, std::vector<BddNodeInfo>* nodes) {
    int complemented;
    bdd_node_t* node = bdd_get_node(f, &complemented);
    if (bdd_is_tautology(f, 1) || bdd_is_tautology(f, 0) || !seen->insert(node).second)
        return;
    BddNodeInfo info{node, bdd_top_var_id(f), {}};
    for (bdd_t* child : {bdd_then(f), bdd_else(f)}) {
        if (!bdd_is_tautology(child, 1) && !bdd_is_tautology(child, 0))
            info.children.push_back(bdd_get_node(child, &complemented));
        collect_nodes(child, seen, nodes);
        bdd_free(child);
    }
    nodes->push_back(info);
}

bool in_span(const tdc_group_t& group, int index) {
    return group.last_index <= index && index <= group.first_index;
}

} // namespace

void tdc_sort_inputs(tdc_state_t* state, node_t* node) {
    /* step 1: the fanins by arrival; equal arrivals behind the first */
    std::vector<int>& order = state->order;
    order.clear();
    for (int i = 0; i < node->nin; i++) {
        double arrival = delay_node_record(node->fanin[i])->arrival.rise;
        auto arrival_of = [&](int pin) {
            return delay_node_record(node->fanin[pin])->arrival.rise;
        };
        if (order.empty() || arrival < arrival_of(order.front())) {
            order.insert(order.begin(), i);
            continue;
        }
        std::size_t at = 1;
        while (at < order.size() && arrival_of(order[at]) < arrival)
            at++;
        order.insert(order.begin() + at, i);
    }
    state->arrivals.clear();
    for (int pin : order)
        state->arrivals.push_back(delay_node_record(node->fanin[pin])->arrival.rise);

    /* step 2: the latest input gets variable 0 */
    int n = node->nin;
    state->leaves = st_init_table(st_ptrcmp, st_ptrhash);
    state->index.assign(n, 0);
    for (int k = 0; k < n; k++) {
        state->index[k] = n - 1 - k;
        st_insert(state->leaves, (const char*)node->fanin[order[k]], (char*)(intptr_t)(n - 1 - k));
    }

    /* step 3: the BDD (none without fanins) */
    if (n == 0)
        return;
    state->manager = ntbdd_start_manager(n);
    state->bdd = state->manager ? ntbdd_node_to_bdd(node, state->manager, state->leaves) : nullptr;
    if (!state->bdd)
        return;
    std::set<bdd_node_t*> seen;
    std::vector<BddNodeInfo> nodes;
    collect_nodes(state->bdd, &seen, &nodes);
    state->node_index.clear();
    state->node_children.clear();
    for (const BddNodeInfo& info : nodes) {
        state->node_index[info.node] = info.index;
        state->node_children[info.node] = info.children;
    }
}

double tdc_group_delay(const tdc_state_t* state, std::size_t g) {
    const tdc_group_t& group = state->groups[g];

    /* step 1: the lines entering from the previous group */
    int lines = 0;
    if (g > 0) {
        const tdc_group_t& previous = state->groups[g - 1];
        std::set<bdd_node_t*> entering;
        for (const auto& item : state->node_children) {
            if (!in_span(group, state->node_index.at(item.first)))
                continue;
            for (bdd_node_t* child : item.second)
                if (in_span(previous, state->node_index.at(child)))
                    entering.insert(child);
        }
        lines = (int)entering.size();
    }

    /* step 2 */
    int m = lines + group.inputs;

    /* step 3: the width of the first group, the widest of its levels */
    int width = 0;
    if (g == 0 && state->mode == 2) {
        for (int v = group.last_index; v <= group.first_index; v++) {
            int count = 0;
            for (const auto& item : state->node_index)
                count += item.second == v;
            width = std::max(width, count);
        }
    }
    double delay = tdc_params.x;
    if (m > 1)
        delay += tdc_params.y * std::log2((double)m);
    if (width > 1)
        delay += tdc_params.z * std::log2((double)width);
    return delay;
}

void tdc_group_inputs(tdc_state_t* state) {
    std::vector<tdc_group_t>& groups = state->groups;
    groups.clear();
    int n = (int)state->order.size();
    if (n == 0)
        return;

    /* step 1: the earliest input alone */
    groups.push_back({0, 0, state->index[0], state->index[0], 1, 0.0, 0.0, 0.0});
    groups.back().delay = tdc_group_delay(state, 0);
    groups.back().arrival = groups.back().delay + state->arrivals[0];

    /* steps 2 and 3: each later input joins the current group or opens one */
    for (int k = 1; k < n; k++) {
        tdc_group_t& current = groups.back();
        if (state->arrivals[k] <= current.arrival) {
            current.last = k;
            current.last_index = state->index[k];
            current.inputs++;
            current.delay = tdc_group_delay(state, groups.size() - 1);
            current.arrival = current.delay + state->arrivals[k];
        } else {
            groups.push_back({k, k, state->index[k], state->index[k], 1, 0.0, 0.0, 0.0});
            groups.back().delay = tdc_group_delay(state, groups.size() - 1);
            groups.back().arrival = groups.back().delay + state->arrivals[k];
        }
    }

    /* step 4: every delay again with the real neighbours */
    for (std::size_t g = 0; g < groups.size(); g++)
        groups[g].delay = tdc_group_delay(state, g);
}

void tdc_release(tdc_state_t* state) {
    if (state->manager)
        ntbdd_end_manager(state->manager);
    state->manager = nullptr;
    state->bdd = nullptr;
    if (state->leaves)
        st_free_table(state->leaves);
    state->leaves = nullptr;
}

void compute_tdc_params(node_t* node, int mode) {
    /* step 1: order and group */
    tdc_state_t state;
    state.mode = mode;
    tdc_sort_inputs(&state, node);
    tdc_group_inputs(&state);

    /* step 2: each group's delay to the output */
    std::vector<tdc_group_t>& groups = state.groups;
    double later = 0.0;
    for (std::size_t g = groups.size(); g-- > 0;) {
        later += groups[g].delay;
        groups[g].to_output = later;
    }

    /* step 3: the fanout term */
    double f = (mode == 1 || mode == 2) ? 0.2 * node_num_fanout(node) : 0.0;

    /* step 4: the records at the fanin positions */
    delay_node_t* record = delay_node_record(node);
    for (const tdc_group_t& group : groups)
        for (int k = group.first; k <= group.last; k++) {
            delay_pin_t* pin = record->pins[state.order[k]];
            pin->block = {group.to_output + f, group.to_output + f};
            pin->drive = {1.0, 1.0};
            pin->phase = DELAY_PHASE_INVERTING;
        }

    /* step 5 */
    record->pin_tag = DELAY_MODEL_TDC;
    tdc_release(&state);
}
