// Partial collapse for ITE mapping: cheap nodes of few fanins are collapsed
// into their fanouts, picked greedily by score, when the remapped fanouts
// need fewer blocks; into all fanouts or none, or (new method) into those
// that gain.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <unordered_map>
#include <vector>

#include "pld/ite_internal.h"
#include "simplify/simplify.h"
#include "util/util.h"

namespace {

int cost_of(node_t* node) { return ite_record_of(node)->cost; }

// The candidates of the partial collapse in progress, largest score first
// and, among equal scores, the first in the node list: every positive score
// set is pushed, and entries whose node has gone or whose score has changed
// since are skipped. This picks what a scan of the node list would.
struct candidate_queue_t {
    struct entry_t {
        int score, position;
        node_t* node;
        bool operator<(const entry_t& o) const {
            return score != o.score ? score < o.score : position > o.position;
        }
    };
    std::priority_queue<entry_t> heap;
    std::unordered_map<node_t*, int> position; // the network's nodes still there
    st_table_t* scores;

    node_t* best() {
        while (!heap.empty()) {
            entry_t top = heap.top();
            heap.pop();
            if (position.count(top.node) && act_score_of(top.node, scores) == top.score)
                return top.node;
        }
        return nullptr;
    }
};

// The queue of the innermost partial collapse running (trials of mapping
// methods 2 and 3 run partial collapses of their own).
candidate_queue_t* active_queue = nullptr;

void set_score(node_t* node, int score, st_table_t* scores) {
    act_set_score(node, score, scores);
    if (!active_queue || active_queue->scores != scores || score <= 0)
        return;
    auto at = active_queue->position.find(node);
    if (at != active_queue->position.end())
        active_queue->heap.push({score, at->second, node});
}

// The node's fanouts, each once.
std::vector<node_t*> distinct_fanouts(node_t* node) {
    std::vector<node_t*> fanouts;
    for (node_t* fanout : node_fanouts(node))
        if (std::find(fanouts.begin(), fanouts.end(), fanout) == fanouts.end())
            fanouts.push_back(fanout);
    return fanouts;
}

// Whether some fanout would have too many fanins with the node collapsed
// into it.
bool fanout_too_wide(node_t* node, const std::vector<node_t*>& fanouts,
                     act_map_options_t* options) {
    for (node_t* fanout : fanouts)
        if (xln_num_composite_fanin(node, fanout) > options->collapse_fanins_of_fanout)
            return true;
    return false;
}

// A copy of the fanout with the node collapsed into it, simplified and
// mapped by the mapping method; its record re-bound to the network.
node_t* trial_fanout(network_t* network, node_t* node, node_t* fanout, act_map_options_t* options) {
    node_t* trial = node_dup(fanout);
    node_collapse(trial, node);
    simplify_node(trial, SIM_METHOD_SNOCOMP, SIM_DCTYPE_NONE, SIM_ACCEPT_FCT_LITS,
                  SIM_FILTER_DISJ_SUPPORT, nullptr);

    /* mapped while it belongs to the fanout's network for name look-ups */
    trial->network = node_network(fanout);
    int cost = act_ite_map_node_by_method(trial, options);
    trial->network = nullptr;
    if (ACT_ITE_DEBUG > 2)
        printf("new cost of fanout node %s = %d, old_cost = %d\n", node_long_name(fanout), cost,
               cost_of(fanout));
    if (options->map_method == 0 || options->map_method == 1)
        act_ite_partial_collapse_update_ite_fields(network, trial, ite_record_of(trial));
    return trial;
}

// The fanout takes the trial's record and function, and is scored again.
void accept_fanout(node_t* fanout, node_t* trial, st_table_t* scores, act_map_options_t* options) {
    ite_free_cost_struct(act_free_ite_node(fanout));
    ite_cost_t* record = ite_record_of(trial);
    record->node = fanout;
    fanout->ite_slot = record;
    trial->ite_slot = nullptr;
    act_ite_partial_collapse_assign_score_node(fanout, scores, options);
    node_replace(fanout, trial);
}

// The node leaves the network with its score and record data.
void remove_node(network_t* network, node_t* node, st_table_t* scores) {
    act_remove_score(node, scores);
    if (active_queue && active_queue->scores == scores)
        active_queue->position.erase(node);
    act_free_ite_node(node);
    network_delete_node(network, node);
}

void add_fanins(node_t* node, std::vector<node_t*>& nodes) {
    for (int i = 0; i < node_num_fanin(node); i++) {
        node_t* fanin = node_get_fanin(node, i);
        if (std::find(nodes.begin(), nodes.end(), fanin) == nodes.end())
            nodes.push_back(fanin);
    }
}

void rescore(const std::vector<node_t*>& nodes, st_table_t* scores, act_map_options_t* options) {
    for (node_t* node : nodes)
        act_ite_partial_collapse_assign_score_node(node, scores, options);
}

// A trial and the fanout it stands for.
struct trial_t {
    node_t* fanout;
    node_t* trial;
};

} // namespace

int act_ite_partial_collapse_assign_score_node(node_t* node, st_table_t* scores,
                                               act_map_options_t* options) {
    if (node_type(node) != NODE_INTERNAL)
        return -1;
    int cost = cost_of(node);
    int score = 0;
    if (node_num_fanin(node) <= options->collapse_fanin && !is_anyfo_PO(node) &&
        cost <= options->collapse_limit_c) {
        for (node_t* fanout : node_fanouts(node))
            score += cost_of(fanout);
        score /= std::max(cost, 1);
    }
    set_score(node, score, scores);
    return score;
}

void act_ite_partial_collapse_assign_score_network(network_t* network, st_table_t* scores,
                                                   act_map_options_t* options) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) != NODE_INTERNAL)
            continue;
        int score = act_ite_partial_collapse_assign_score_node(node, scores, options);
        if (ACT_ITE_DEBUG > 3)
            printf("---assigned score of %d to node %s\n", score, node_long_name(node));
    }
    array_free(order);
}

int act_ite_partial_collapse(network_t* network, act_map_options_t* options) {
    if (options->collapse_fanin == 0)
        return 0;
    st_table_t* scores = st_init_table(strcmp, st_strhash);
    candidate_queue_t queue;
    queue.scores = scores;
    int position = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) { queue.position[node] = position++; }
    candidate_queue_t* outer = active_queue;
    active_queue = &queue;
    act_ite_partial_collapse_assign_score_network(network, scores, options);

    /* the best candidate first until none is left */
    int total = 0;
    node_t* best;
    while ((best = queue.best())) {
        if (ACT_ITE_DEBUG >= 3)
            printf("node from score_table = %s\n", node_long_name(best));
        int gain = 0;
        if (options->collapse_method_new == 1) {
            total += act_ite_partial_collapse_node_new(network, best, options, &gain, scores);
        } else if (act_ite_partial_collapse_node(network, best, options, &gain, scores)) {
            total += gain;
        }
    }
    if (ACT_ITE_DEBUG)
        printf("****gain in partial collapse is %d\n", total);
    active_queue = outer;
    act_free_score_table(scores);
    return total;
}

int act_ite_partial_collapse_node(network_t* network, node_t* node, act_map_options_t* options,
                                  int* gain, st_table_t* scores) {
    /* fanouts that would grow too wide */
    std::vector<node_t*> fanouts = distinct_fanouts(node);
    if (fanout_too_wide(node, fanouts, options)) {
        set_score(node, 0, scores);
        return 0;
    }

    /* the blocks of the node and its fanouts, less those of every trial */
    int budget = cost_of(node);
    for (node_t* fanout : fanouts)
        budget += cost_of(fanout);
    if (fanouts.empty() && budget < 1) {
        set_score(node, 0, scores);
        return 0;
    }
    std::vector<node_t*> trials;
    for (node_t* fanout : fanouts) {
        trials.push_back(trial_fanout(network, node, fanout, options));
        budget -= cost_of(trials.back());
        if (budget < 1) {
            set_score(node, 0, scores);
            for (node_t* trial : trials)
                node_free(trial);
            return 0;
        }
    }

    /* every fanout takes its trial; the node goes */
    std::vector<node_t*> remembered;
    if (options->collapse_update_expensive)
        add_fanins(node, remembered);
    for (std::size_t k = 0; k < fanouts.size(); k++)
        accept_fanout(fanouts[k], trials[k], scores, options);
    if (ACT_ITE_DEBUG > 1)
        printf("collapsed node %s\n", node_long_name(node));
    remove_node(network, node, scores);
    if (options->collapse_update_expensive) {
        for (node_t* fanout : fanouts)
            add_fanins(fanout, remembered);
        rescore(remembered, scores, options);
    }
    *gain = budget;
    return 1;
}

int act_ite_partial_collapse_node_new(network_t* network, node_t* node, act_map_options_t* options,
                                      int* gain, st_table_t* scores) {
    std::vector<node_t*> fanouts = distinct_fanouts(node);
    if (fanout_too_wide(node, fanouts, options)) {
        set_score(node, 0, scores);
        return 0;
    }

    /* every fanout tried: the losing ones weigh against the node's blocks */
    int budget = cost_of(node);
    int positive = 0;
    std::vector<trial_t> losing, gaining;
    for (node_t* fanout : fanouts) {
        node_t* trial = trial_fanout(network, node, fanout, options);
        int fanout_gain = cost_of(fanout) - cost_of(trial);
        if (fanout_gain < 1) {
            budget += fanout_gain;
            losing.push_back({fanout, trial});
        } else {
            positive += fanout_gain;
            gaining.push_back({fanout, trial});
        }
    }

    /* the gaining fanouts always absorb the node; the others only when it goes */
    std::vector<node_t*> accepted;
    if (budget < 1) {
        set_score(node, 0, scores);
        for (trial_t& entry : losing)
            node_free(entry.trial);
        losing.clear();
    }
    for (const std::vector<trial_t>* list : {&losing, &gaining})
        for (const trial_t& entry : *list) {
            accept_fanout(entry.fanout, entry.trial, scores, options);
            accepted.push_back(entry.fanout);
        }
    if (budget >= 1) {
        if (ACT_ITE_DEBUG > 1)
            printf("collapsed node %s into all the fanouts\n", node_long_name(node));
        remove_node(network, node, scores);
    }

    /* the fanins of the accepted fanouts scored again */
    if (options->collapse_update_expensive) {
        std::vector<node_t*> fanins;
        for (node_t* fanout : accepted)
            add_fanins(fanout, fanins);
        rescore(fanins, scores, options);
    }
    *gain = std::max(budget, 0) + positive;
    return *gain;
}

void act_ite_partial_collapse_put_node_names_in_ite(ite_vertex_t* root, network_t* network) {
    ite_foreach_literal(root, [&](ite_vertex_t* v) {
        node_t* named = network_find_node(network, node_long_name(v->fanin));
        if (named == v->fanin)
            return;
        puts("need partial collapse put node names");
        if (named) {
            v->fanin = named;
            v->name = node_long_name(named);
        }
    });
}

void act_ite_partial_collapse_update_ite_fields(network_t* network, node_t* node,
                                                ite_cost_t* record) {
    node_t* named = network_find_node(network, node_long_name(node));
    record->node = named;
    if (record->match)
        return;
    if (record->ite) {
        record->ite->node = named;
        act_ite_partial_collapse_put_node_names_in_ite(record->ite, network);
    } else if (record->act) {
        record->act->node = named;
        act_partial_collapse_put_node_names_in_act(record->act, network);
    }
}
