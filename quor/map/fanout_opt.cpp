// Fanout optimisation of an annotated network as the mapping driver calls
// it: the pass over every signal (violations first, then with the real
// required times), and the area recovery by gate resizing afterwards.
#include "error/error.h"
#include "map/fanout_internal.h"
#include "map/map_driver_internal.h"
#include "node/node.h"
#include "quor.h"
#include "util/util.h"

#include <algorithm>
#include <vector>

void* map_fanout_algorithms() { return fanout_opt_get_fanout_alg(0, nullptr); }

namespace fanout_opt {
map_options_t global;
} // namespace fanout_opt

namespace {

const char* const fanout_opt_file = "map/fanout_opt";

// The cost every candidate must beat.
const fanout_cost_t EMPTY_COST = {MINUS_INFINITY, 1073741824.0};

array_t* algorithms() { return (array_t*)fanout_opt::global.fanout_algs; }

// A node bound to a library gate that is neither combinational nor
// unregistered.
bool is_sequential(node_t* node) {
    map_t* r = map_record_of(node);
    return r && r->gate && r->gate->type != 4 && r->gate->type != 6;
}

bool has_gate(node_t* node) {
    map_t* r = map_record_of(node);
    return r && r->gate;
}

// Copies of the node's gate links except the one leading to other.
void collect_sinks(node_t* node, node_t* other, fanout_info_t* info) {
    info->sinks = st_init_table(st_ptrcmp, st_ptrhash);
    if (node) {
        gate_link_t link;
        if (gate_link_first(node, &link)) {
            do {
                if (other && link.sink == other)
                    continue;
                gate_link_t* copy = ALLOC(gate_link_t, 1);
                *copy = link;
                st_insert(info->sinks, (char*)copy, nullptr);
            } while (gate_link_next(node, &link));
        }
    }
    fanout_info_preprocess(info);
}

// An empty sink set, preprocessed.
void empty_sinks(fanout_info_t* info) {
    info->sinks = nullptr;
    fanout_info_preprocess(info);
}

void free_solution(fanout_solution_t* solution) {
    for (int i = 0; i < 2; i++) {
        if (solution->tree[i])
            fanout_tree_free(solution->tree[i], 0);
        solution->tree[i] = nullptr;
    }
}

// Replaces best by candidate unless best is better (ties go to candidate);
// a candidate without trees never replaces, an empty best always is.
void keep_better_solution(fanout_solution_t* best, fanout_solution_t* candidate) {
    bool candidate_empty = !candidate->tree[0] && !candidate->tree[1];
    bool best_empty = !best->tree[0] && !best->tree[1];
    if (candidate_empty || (!best_empty && fanout_opt_is_better_cost(&best->cost, &candidate->cost))) {
        free_solution(candidate);
        return;
    }
    free_solution(best);
    *best = *candidate;
    candidate->tree[0] = candidate->tree[1] = nullptr;
}

double gate_area(node_t* node) {
    map_t* r = node ? map_record_of(node) : nullptr;
    return r && r->gate ? r->gate->area : 0.0;
}

// Solution k of the split: the source of index k serves set 0 at polarity
// k, the other source set 1 at the other polarity.
void split_solution(node_t* sources[2], fanout_info_t* pair, int k, fanout_solution_t* solution) {
    fanout_info_t empty;
    empty_sinks(&empty);
    fanout_info_t first[2] = {pair[0], empty};
    fanout_info_t second[2] = {empty, pair[1]};
    fanout_solution_t part[2] = {{{nullptr, nullptr}, EMPTY_COST}, {{nullptr, nullptr}, EMPTY_COST}};
    fanout_single_source_optimal(sources[k], first, k, &part[0]);
    fanout_single_source_optimal(sources[1 - k], second, 1 - k, &part[1]);
    fanout_info_free(&empty, 0);
    solution->tree[k] = part[0].tree[k];
    solution->tree[1 - k] = part[1].tree[1 - k];
    if (!solution->tree[0] || !solution->tree[1]) {
        free_solution(solution);
        solution->cost = EMPTY_COST;
        return;
    }
    delay_time_t a = part[0].cost.slack, b = part[1].cost.slack;
    solution->cost.slack.rise = std::min(a.rise, b.rise);
    solution->cost.slack.fall = std::min(a.fall, b.fall);
    solution->cost.area = part[0].cost.area + part[1].cost.area + gate_area(sources[0]) + gate_area(sources[1]);
}

// Keeps one tree of the solution, with its source, for the fanout estimate
// of the next covering: p's tree, else q's (of a split solution, p's). It
// goes into q's record when q has several fanouts, else into p's; the
// solution no longer holds it.
void keep_tree(node_t* p, node_t* q, fanout_solution_t* solution) {
    int kept = solution->tree[0] ? 0 : 1;
    array_t* tree = solution->tree[kept];
    fanout_tree_save_links(tree);
    map_t* holder = map_record_of(q && node_num_fanout(q) > 1 ? q : p);
    if (holder->kept_tree)
        fanout_tree_free(holder->kept_tree, 1);
    holder->kept_tree = tree;
    holder->kept_source = kept == 0 ? p : q;
    solution->tree[kept] = nullptr;
}

void recompute_required(node_t* node) { virtual_delay_compute_node_required_time(node); }

// The per-node step.
void do_fanout_opt(node_t* node) {
    if (is_sequential(node)) {
        recompute_required(node);
        return;
    }
    switch (node_function(node)) {
    case FUNC_PI:
    case FUNC_AND:
    case FUNC_OR:
    case FUNC_COMPLEX:
        if (!fanout_map_optimal(node) && (node->type == NODE_PI || has_gate(node)))
            recompute_required(node);
        break;
    case FUNC_INV:
        if (has_gate(node))
            recompute_required(node);
        break;
    case FUNC_ZERO:
    case FUNC_ONE:
        if (!fanout_opt::global.no_warning)
            fprintf(quorerr, "WARNING: constants should have been removed earlier\n");
        break;
    case FUNC_BUF:
        fail(fanout_opt_file, __LINE__, "should not be any buffers in underlying network");
    default:
        break;
    }
}

void fanout_pass(network_t* network) { bin_for_all_nodes_outputs_first(network, do_fanout_opt); }

} // namespace

void fanout_single_source_optimal(node_t* source, fanout_info_t* info_pair, int polarity,
                                  fanout_solution_t* solution) {
    fanout_delay_add_source(source, polarity);
    array_t* algs = algorithms();
    int total = info_pair[0].n_sinks + info_pair[1].n_sinks;
    int n = array_length(algs);
    std::vector<array_t*> trees(n, nullptr);
    std::vector<fanout_cost_t> costs(n, EMPTY_COST);
    for (int i = 0; i < n; i++) {
        fanout_alg_t* alg = fanout_alg_at(algs, i);
        trees[i] = fanout_tree_alloc();
        if (alg->min_size <= total && alg->on && alg->optimize(info_pair, trees[i], &costs[i])) {
            fanout_tree_add_edges(trees[i]);
            fanout_tree_check(trees[i], &costs[i], info_pair);
            if (alg->peephole)
                fanout_tree_peephole_optimize(trees[i], &costs[i], info_pair, fanout_opt::global.verbose);
        } else {
            costs[i] = EMPTY_COST;
            fanout_tree_free(trees[i], 0);
            trees[i] = nullptr;
        }
    }

    /* the first better than nothing, then each later one better than it */
    int chosen = -1;
    fanout_cost_t empty = EMPTY_COST;
    for (int i = 0; i < n; i++) {
        if (!trees[i])
            continue;
        if (chosen < 0 ? fanout_opt_is_better_cost(&costs[i], &empty)
                       : fanout_opt_is_better_cost(&costs[i], &costs[chosen]))
            chosen = i;
    }
    for (int i = 0; i < n; i++)
        if (trees[i] && i != chosen)
            fanout_tree_free(trees[i], 0);
    solution->tree[polarity] = chosen < 0 ? nullptr : trees[chosen];
    solution->cost = chosen < 0 ? EMPTY_COST : costs[chosen];
    fanout_delay_free_sources();
}

int fanout_map_optimal(node_t* p) {
    map_t* r = map_record_of(p);
    node_t* q = r ? r->complement_node : nullptr;
    node_t* sources[2] = {p, q};

    /* 1: the two sink sets */
    fanout_info_t pair[2];
    collect_sinks(p, q, &pair[0]);
    collect_sinks(q, p, &pair[1]);

    /* 2: usable sources */
    int usable[2] = {fanout_opt_is_usable_source(p), q ? fanout_opt_is_usable_source(q) : 0};

    /* 3: too few sinks, or nothing to drive them from: left as they are */
    int total = pair[0].n_sinks + pair[1].n_sinks;
    bool too_few = total < 2 && !(total == 1 && fanout_opt::global.allow_single_sink);
    if (too_few || (!usable[0] && !usable[1])) {
        fanout_info_free(&pair[0], 1);
        fanout_info_free(&pair[1], 1);
        return 0;
    }

    /* 4: one source serving both sets */
    current_root_node = p;
    fanout_solution_t best = {{nullptr, nullptr}, EMPTY_COST};
    for (int i = 0; i < 2; i++) {
        if (!usable[i])
            continue;
        fanout_solution_t candidate = {{nullptr, nullptr}, EMPTY_COST};
        fanout_single_source_optimal(sources[i], pair, i, &candidate);
        keep_better_solution(&best, &candidate);
    }

    /* 5: split solutions */
    if (usable[0] && usable[1] && pair[0].n_sinks > 0 && pair[1].n_sinks > 0) {
        for (int k = 0; k < 2; k++) {
            fanout_solution_t candidate = {{nullptr, nullptr}, EMPTY_COST};
            split_solution(sources, pair, k, &candidate);
            keep_better_solution(&best, &candidate);
        }
    }

    /* no algorithm served the problem: the connections stay as they are */
    if (!best.tree[0] && !best.tree[1]) {
        fanout_info_free(&pair[0], 1);
        fanout_info_free(&pair[1], 1);
        return 0;
    }

    /* 6: building */
    for (int i = 0; i < 2; i++) {
        if (!best.tree[i])
            continue;
        fanout_delay_add_source(sources[i], i);
        fanout_tree_build(best.tree[i]);
        fanout_delay_free_sources();
    }

    /* 7: the chosen tree kept for fanout estimation */
    if (fanout_opt::global.keep_trees && total >= 2)
        keep_tree(p, q, &best);

    /* 8: sources without a tree leave the virtual network */
    if (!best.tree[0])
        virtual_network_remove_node(p, 1);
    if (!best.tree[1] && q)
        virtual_network_remove_node(q, 1);
    free_solution(&best);
    fanout_info_free(&pair[0], 1);
    fanout_info_free(&pair[1], 1);
    return 1;
}

int fanout_optimization(network_t* network, map_options_t options) {
    /* 1: the run's options */
    fanout_opt::global = options;
    if (!options.fanout_opt && !options.area_recover)
        return 1;
    if (!fanout_opt::global.fanout_algs)
        fanout_opt::global.fanout_algs = fanout_opt_get_fanout_alg(0, nullptr);

    /* 2: node log and the enabled algorithms */
    fanout_log_init(&fanout_opt::global);
    fanout_opt_init_algorithms(algorithms(), network);

    /* 3: the pass maximising the worst slack */
    virtual_network_setup_gate_links(network, fanout_opt::global);
    virtual_network_remove_wires(network);
    virtual_network_flatten(network);
    virtual_delay_compute_arrival_times(network, fanout_opt::global);
    virtual_delay_set_po_required(network);
    virtual_delay_set_po_negative_required(network);
    fanout_pass(network);

    /* 4: the pass trading area against met required times */
    if (options.area_recover) {
        virtual_delay_compute_arrival_times(network, fanout_opt::global);
        virtual_network_flatten(network);
        virtual_delay_set_po_required(network);
        fanout_pass(network);
    }

    /* 5: gate resizing */
    if (options.resize_gates)
        fanout_area_recover(network);
    return 1;
}
