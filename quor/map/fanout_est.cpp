// Fanout estimates of delay-oriented covering: the fanout point feeding an
// input of a match, the arrival at one fanout of a multi-fanout node, the
// gate bucket of a match, and the estimate a node's kept or trial fanout
// tree gives each of its fanouts in both polarities.
#include <vector>

#include "map/fanout_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The models of one fanout in a trial tree, the first the library has.
const char* const SINK_GATES[] = {"f=!(a*b);", "f=(a*b);", "f=!(a+b);", "f=(a+b);"};

// The fanout optimisation that builds trial trees other than the trivial
// ones, as its initialisation set it up for the current run.
fanout_alg_t trial_algorithm = {};

bool is_inverter(node_t* node) { return node_function(node) == FUNC_INV; }

// The subject node that reads pattern input `input` inside the match.
node_t* reader_in_match(prim_t* prim, prim_node_t* input) {
    for (prim_edge_t* edge = prim->edges; edge; edge = edge->next)
        if (edge->this_node == input && edge->connected)
            return edge->connected->binding;
    return map_prim_get_root(prim);
}

void no_fanout_point(bin_input_t* input) {
    input->fanout_source = nullptr;
    input->fanout_index = -1;
    input->polarity = -1;
}

// The arrival functions of an estimate entry, read at L.
delay_time_t entry_arrival(const fanout_entry_t& entry, double L) {
    fanout_bucket_t* bucket = entry.bucket;
    return bin_delay_compute_delay_pwl_delay(bucket->rise, bucket->fall, L + (bucket->load - entry.load));
}

// The load every fanout presents in a trial tree.
double trial_sink_load() {
    library_t* library = bin_delay::global.library;
    for (const char* text : SINK_GATES) {
        lib_gate_t* gate = library ? choose_smallest_gate(library, text) : nullptr;
        if (gate)
            return delay_get_load(gate->delay_info[0]);
    }
    return 0.0;
}

// One trial problem: all n fanouts in polarity k. The tree (its sink
// records its own) and its cost, or null.
array_t* solve_trial_problem(int n, int k, double sink_load, fanout_cost_t* cost) {
    fanout_info_t pair[2];
    for (int j = 0; j < 2; j++) {
        pair[j].sinks = nullptr;
        if (j == k) {
            pair[j].sinks = st_init_table(st_ptrcmp, st_ptrhash);
            for (int i = 0; i < n; i++) {
                gate_link_t* sink = ALLOC(gate_link_t, 1);
                *sink = {nullptr, i, sink_load, ZERO_DELAY};
                st_insert(pair[j].sinks, (char*)sink, nullptr);
            }
        }
        fanout_info_preprocess(&pair[j]);
    }
    array_t* tree = fanout_tree_alloc();
    *cost = {MINUS_INFINITY, 1073741824.0};
    bool served = bin_delay::global.load_estimation != 1 && trial_algorithm.optimize &&
                  trial_algorithm.optimize(pair, tree, cost);
    if (!served) {
        /* the trivial scheme, also when the balanced trees cannot serve */
        fanout_tree_free(tree, 0);
        tree = fanout_tree_alloc();
        *cost = {MINUS_INFINITY, 1073741824.0};
        served = noalg_optimize(pair, tree, cost);
    }
    if (served) {
        fanout_tree_add_edges(tree);
        fanout_tree_check(tree, cost, pair);
        fanout_tree_save_links(tree);
    } else {
        fanout_tree_free(tree, 0);
        tree = nullptr;
    }
    fanout_info_free(&pair[0], 1);
    fanout_info_free(&pair[1], 1);
    return tree;
}

// Keeps candidate when best is empty or candidate is better; frees the loser.
void keep_cheaper(array_t** best, fanout_cost_t* best_cost, array_t* candidate, fanout_cost_t* cost) {
    if (!candidate)
        return;
    if (*best && !fanout_opt_is_better_cost(cost, best_cost)) {
        fanout_tree_free(candidate, 1);
        return;
    }
    if (*best)
        fanout_tree_free(*best, 1);
    *best = candidate;
    *best_cost = *cost;
}

// The kept tree may serve the estimate: its source is the node, or the
// node's fanin when the node is an inverter of it.
bool is_fitting_source(node_t* node, node_t* source) {
    if (source == node)
        return true;
    return source && node_num_fanin(node) > 0 && is_inverter(node) && source == node_get_fanin(node, 0);
}

void clear_entries(fanout_estimate_t* estimate) {
    for (int p = 0; p < 2; p++)
        for (int i = 0; i < estimate->nfanout; i++)
            estimate->entries[p][i] = {PWL_INFINITY, nullptr};
}

// Fills the entries from the kept tree and releases it; false when some
// fanout got no entry in either polarity.
bool fill_from_kept_tree(node_t* node, fanout_estimate_t* estimate) {
    map_t* r = map_record_of(node);
    node_t* source = r->kept_source;
    int polarity = source == node ? estimate->polarity : 1 - estimate->polarity;
    clear_entries(estimate);
    fanout_delay_add_pwl_source(source, polarity);
    fanout_tree_extract_fanout_leaves(estimate, r->kept_tree);
    estimate->source_load[polarity] = fanout_tree_get_source_load(r->kept_tree);
    fanout_delay_free_sources();
    fanout_tree_free(r->kept_tree, 1);
    r->kept_tree = nullptr;
    for (int i = 0; i < estimate->nfanout; i++)
        if (!estimate->entries[0][i].bucket && !estimate->entries[1][i].bucket)
            return false;
    return true;
}

// The other polarity's entry of a fanout from the filled one: the same
// arrival, or the arrival through the best buffer or inverter.
void complete_entry(fanout_estimate_t* estimate, const fanout_entry_t& filled, fanout_entry_t* other) {
    fanout_bucket_t* bucket = fanout_est_fanout_bucket_alloc(estimate);
    bucket->load = filled.load;
    *other = {filled.load, bucket};
    if (bin_delay::global.skip_inverter_delay) {
        double shift = filled.bucket->load - filled.load;
        bucket->rise = pwl_shift(filled.bucket->rise, shift);
        bucket->fall = pwl_shift(filled.bucket->fall, shift);
        return;
    }
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    double best = PWL_INFINITY;
    for (int g = 0; g < n_gates[N_BUFFERS_INVERTERS]; g++) {
        lib_gate_t* gate = fanout_delay_get_gate(g);
        delay_time_t input = entry_arrival(filled, fanout_delay_get_buffer_load(g));
        delay_pwl_t out = bin_delay_compute_gate_pwl(gate, 1, &input);
        delay_time_t at = bin_delay_compute_delay_pwl_delay(out.rise, out.fall, filled.load);
        double worse = at.rise > at.fall ? at.rise : at.fall;
        if (worse < best) {
            best = worse;
            pwl_free(bucket->rise);
            pwl_free(bucket->fall);
            bucket->rise = out.rise;
            bucket->fall = out.fall;
        } else {
            pwl_free(out.rise);
            pwl_free(out.fall);
        }
    }
}

} // namespace

fanout_estimate_t* fanout_est_alloc_estimate(node_t* node) {
    int n = node_num_fanout(node);
    fanout_estimate_t* estimate = ALLOC(fanout_estimate_t, 1);
    estimate->nfanout = n;
    estimate->buckets = nullptr;
    for (int p = 0; p < 2; p++) {
        estimate->entries[p] = ALLOC(fanout_entry_t, n);
        for (int i = 0; i < n; i++)
            estimate->entries[p][i] = {PWL_INFINITY, nullptr};
        estimate->source_load[p] = PWL_INFINITY;
    }
    estimate->index_table = st_init_table(st_ptrcmp, st_ptrhash);
    int i = 0;
    for (node_t* fanout : node_fanouts(node))
        st_insert(estimate->index_table, (char*)fanout, (char*)(long)i++);
    estimate->complemented = 0;
    estimate->polarity = node_num_fanin(node) > 0 ? 1 : 0;
    return estimate;
}

fanout_bucket_t* fanout_est_fanout_bucket_alloc(fanout_estimate_t* estimate) {
    fanout_bucket_t* bucket = ALLOC(fanout_bucket_t, 1);
    *bucket = {0.0, nullptr, nullptr, estimate->buckets};
    estimate->buckets = bucket;
    return bucket;
}

void fanout_est_free_fanout_info(node_t* node) {
    bin_data_t* data = bin_data_of(node);
    if (!data || !data->estimate)
        return;
    fanout_estimate_t* estimate = data->estimate;
    while (estimate->buckets) {
        fanout_bucket_t* bucket = estimate->buckets;
        estimate->buckets = bucket->next;
        pwl_free(bucket->rise);
        pwl_free(bucket->fall);
        FREE(bucket);
    }
    FREE(estimate->entries[0]);
    FREE(estimate->entries[1]);
    if (estimate->index_table)
        st_free_table(estimate->index_table);
    FREE(estimate);
    data->estimate = nullptr;
}

void fanout_est_init_trial_algorithm(network_t* network) {
    trial_algorithm = fanout_alg_t{};
    balanced_init(network, &trial_algorithm);
}

void fanout_est_get_prim_pin_fanout(prim_t* prim, int i, bin_input_t* input) {
    node_t *fanin, *reader;
    if (prim) {
        fanin = prim->inputs[i]->binding;
        reader = reader_in_match(prim, prim->inputs[i]);
    } else {
        reader = input->node;
        fanin = node_get_fanin(reader, 0);
    }

    /* up through single-fanout inverters */
    int parity = 0;
    while (is_inverter(fanin) && node_num_fanout(fanin) == 1) {
        reader = fanin;
        fanin = node_get_fanin(fanin, 0);
        parity ^= 1;
    }

    bin_data_t* data = bin_data_of(fanin);
    int index;
    if (node_num_fanout(fanin) == 1 || !data || !data->estimate ||
        !st_lookup_int(data->estimate->index_table, (char*)reader, &index)) {
        no_fanout_point(input);
        return;
    }
    input->fanout_source = fanin;
    input->fanout_index = index;
    input->polarity = parity ? 1 - data->estimate->polarity : data->estimate->polarity;
}

delay_time_t fanout_est_get_pin_arrival_time(bin_input_t* input, double L) {
    bin_data_t* data = bin_data_of(input->fanout_source);
    const fanout_entry_t& entry = data->estimate->entries[input->polarity][input->fanout_index];
    /* an estimate not filled yet: the source's own curve */
    if (!entry.bucket)
        return bin_delay_compute_pwl_delay(data->arrival_pwl, L);
    return entry_arrival(entry, L);
}

delay_bucket_t* bin_delay_compute_gate_bucket(lib_gate_t* gate, int n, bin_input_t* inputs) {
    delay_bucket_t* bucket = delay_bucket_alloc(BUCKET_GATE, gate, n);
    std::vector<delay_time_t> arrivals(n);
    for (int i = 0; i < n; i++) {
        bin_input_t* input = &bucket->inputs[i];
        *input = inputs[i];

        /* the node the input is bound to */
        node_t* fanin = input->node;
        node_t* source = input->fanout_source;
        if (source) {
            fanout_estimate_t* estimate = bin_data_of(source)->estimate;
            if (estimate->polarity == input->polarity)
                fanin = source;
            else if (estimate->complemented)
                fanin = node_get_fanin(source, 0);
            else
                fanin = node_get_fanout(source, input->fanout_index);
        }
        bucket->fanins[i] = fanin;

        /* its arrival for the pin's load */
        double load = delay_get_load(gate->delay_info[i]);
        input->arrival = source ? fanout_est_get_pin_arrival_time(input, load)
                                : bin_delay_compute_pwl_delay(bin_data_of(fanin)->arrival_pwl, load);
        arrivals[i] = input->arrival;
        if (bin_delay::global.verbose > 2) {
            fprintf(quorout, "pin %d ", i);
            fprintf(quorout, "a(%2.3f,%2.3f) l(%2.3f)\n", input->arrival.rise, input->arrival.fall, load);
        }
    }
    delay_pwl_t pwl = bin_delay_compute_gate_pwl(gate, n, arrivals.data());
    bucket->rise = pwl.rise;
    bucket->fall = pwl.fall;
    pwl_set_data(bucket->rise, bucket);
    pwl_set_data(bucket->fall, bucket);
    return bucket;
}

void fanout_est_create_dummy_fanout_tree(node_t* node) {
    /* the candidate sources: the node's fanin (when the node inverts it) in
       polarity 0 and the node itself */
    struct candidate_t {
        node_t* source;
        int polarity;
    };
    std::vector<candidate_t> sources;
    bool has_fanins = node_num_fanin(node) > 0;
    if (has_fanins && is_inverter(node))
        sources.push_back({node_get_fanin(node, 0), 0});
    sources.push_back({node, has_fanins ? 1 : 0});

    int n = node_num_fanout(node);
    double sink_load = trial_sink_load();
    node_t* saved_root = current_root_node;
    current_root_node = node;

    array_t* best = nullptr;
    fanout_cost_t best_cost = {MINUS_INFINITY, 1073741824.0};
    node_t* best_source = nullptr;
    for (const candidate_t& candidate : sources) {
        /* the cheaper of the source's two polarities */
        fanout_delay_add_pwl_source(candidate.source, candidate.polarity);
        array_t* chosen = nullptr;
        fanout_cost_t chosen_cost = best_cost;
        for (int k = 0; k < 2; k++) {
            fanout_cost_t cost;
            array_t* tree = solve_trial_problem(n, k, sink_load, &cost);
            keep_cheaper(&chosen, &chosen_cost, tree, &cost);
        }
        fanout_delay_free_sources();

        /* then the cheaper of the sources */
        array_t* before = best;
        keep_cheaper(&best, &best_cost, chosen, &chosen_cost);
        if (best != before)
            best_source = candidate.source;
    }
    current_root_node = saved_root;

    map_t* r = map_record_of(node);
    if (r->kept_tree)
        fanout_tree_free(r->kept_tree, 1);
    r->kept_tree = best;
    r->kept_source = best_source;
}

fanout_estimate_t* fanout_est_compute_fanout_info(node_t* node, map_options_t* options) {
    fanout_estimate_t* estimate = bin_data_of(node)->estimate;
    map_t* r = map_record_of(node);

    /* 1, 2: the kept tree when it serves every fanout, else a trial tree */
    bool filled = false;
    if (r->kept_tree && is_fitting_source(node, r->kept_source))
        filled = fill_from_kept_tree(node, estimate);
    if (!filled) {
        fanout_est_create_dummy_fanout_tree(node);
        if (r->kept_tree)
            fill_from_kept_tree(node, estimate);
    }

    /* 3: the other polarity of every fanout */
    for (int i = 0; i < estimate->nfanout; i++) {
        fanout_entry_t* entries[2] = {&estimate->entries[0][i], &estimate->entries[1][i]};
        for (int p = 0; p < 2; p++)
            if (entries[p]->bucket && !entries[1 - p]->bucket)
                complete_entry(estimate, *entries[p], entries[1 - p]);
    }

    /* 4: where the signal comes from; a complement is taken only from the
       fanin of an inverter */
    node_t* source = r->kept_source;
    bool can_complement = node_num_fanin(node) > 0 && is_inverter(node);
    if (options->debug_check && estimate->polarity == 1 && can_complement) {
        estimate->complemented = 1;
        int p = source == node ? estimate->polarity : 1 - estimate->polarity;
        estimate->source_load[1 - p] = estimate->source_load[p];
    } else if (source == node || !can_complement) {
        estimate->complemented = 0;
    } else {
        estimate->complemented = 1;
        bin_data_t* data = bin_data_of(node);
        pwl_free(data->arrival_pwl);
        data->arrival_pwl = pwl_create_empty();
        bin_input_t input = {{PWL_INFINITY, PWL_INFINITY}, node, nullptr, -1, -1};
        fanout_est_get_prim_pin_fanout(nullptr, 0, &input);
        input.node = node_get_fanin(node, 0);
        lib_gate_t* inverter = lib_get_default_inverter();
        bin_delay_update_node_pwl(node, bin_delay_compute_gate_bucket(inverter, 1, &input));
        estimate->source_load[1] = 0.0;
    }
    return estimate;
}
