// The "lt_trees" fanout algorithm: each polarity served by a chain of
// buffers whose every level drives a run of the sorted sinks directly,
// ending with the last sinks or with a two-level tree, the chains found by
// dynamic programming over the suffixes of the sinks; also the evaluation
// of one chain level shared with the mixed chains.
#include <algorithm>
#include <cmath>

#include "map/fanout_internal.h"
#include "util/util.h"

const lt_tree_t LT_TREE_INIT_VALUE = {-1, {-1, -1, MINUS_INFINITY, 0.0}, -1, {-1, -1}, MINUS_INFINITY, 0.0};

int fanout_alg_settings::lt_trees_max_gaps = 5;

namespace {

constexpr char lt_trees_file[] = "map/fanout_lt_trees";

double worst(delay_time_t t) { return fmin(t.rise, t.fall); }

delay_time_t min_time(delay_time_t a, delay_time_t b) { return {fmin(a.rise, b.rise), fmin(a.fall, b.fall)}; }

// The gap limit of the current run.
int n_gaps = 1;

// The output polarity of buffer j driven at polarity p.
int output_polarity(int j, int p) { return fanout_delay_get_buffer_polarity(j) ? 1 - p : p; }

// An element ending with the two-level tree of its table entry.
lt_tree_t two_level_ending(const two_level_t& two_level) {
    lt_tree_t element = LT_TREE_INIT_VALUE;
    element.balanced = 1;
    element.two_level = two_level;
    element.required = two_level.required;
    element.area = two_level.area;
    return element;
}

// Element (g, p, a, s, k): the two-level ending, or a level driving sinks
// a..b-1 and passing the rest to a buffer j of the chain.
void compute_element(multidim_t* table, multidim_t* two_level, fanout_info_t* info, int g, int p, int a, int s,
                     int k, int n_buffers) {
    int n = info->n_sinks;
    lt_tree_t& element = lt_tree_at(table, g, p, a, s, k);
    element = two_level_ending(two_level_at(two_level, g, p, a, s));
    /* a level of the other polarity drives no sink itself */
    int last = p == s ? n : a;
    for (int b = a; b <= last; b++) {
        for (int j = 0; j < n_buffers; j++) {
            int q = output_polarity(j, p);
            int gaps = q == s && b == a ? k - 1 : k;
            if (gaps < 0)
                continue;
            const lt_tree_t* rest = b < n ? &lt_tree_at(table, j, q, b, s, gaps) : nullptr;
            if (rest == &element)
                continue;
            if (lt_tree_keep_better(&element, lt_tree_evaluate_level(info, g, a, b, j, rest))) {
                element.balanced = 0;
                element.gate = j;
                element.split[s] = b;
            }
        }
    }
}

} // namespace

multidim_t* lt_trees_optimize_one_source(fanout_info_t* info_pair) {
    n_gaps = lt_tree_gap_limit(fanout_alg_settings::lt_trees_max_gaps);
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    multidim_t* two_level = two_level_optimize_for_lt_trees(info_pair);
    int positions = std::max(1, std::max(info_pair[0].n_sinks, info_pair[1].n_sinks));
    int dims[5] = {n_gates[END_GATES], 2, positions, 2, n_gaps};
    multidim_t* table = generic_multidim_alloc((int)sizeof(lt_tree_t), 5, dims);
    lt_tree_t* element = (lt_tree_t*)table->data;
    for (int i = 0; i < table->n_elts; i++)
        element[i] = LT_TREE_INIT_VALUE;

    /* an element referred to before it is computed is never chosen */
    for (int s = 0; s < 2; s++)
        for (int a = info_pair[s].n_sinks - 1; a >= 0; a--)
            for (int g = 0; g < n_gates[END_GATES]; g++)
                for (int k = 0; k < n_gaps; k++)
                    for (int p = 0; p < 2; p++) {
                        if (g >= n_gates[FIRST_SOURCE] && fanout_delay_get_source_polarity(g) != p)
                            continue;
                        compute_element(table, two_level, &info_pair[s], g, p, a, s, k,
                                        n_gates[N_BUFFERS_INVERTERS]);
                    }
    multidim_free(two_level);
    return table;
}

namespace {

// The load and the number of fanouts the chain of an element presents to
// its gate.
void element_fanout(fanout_info_t* info, const lt_tree_t& element, int s, double* load, int* count) {
    if (element.balanced == 1) {
        *count = element.two_level.n_copies;
        *load = *count * fanout_delay_get_buffer_load(element.two_level.buffer);
        return;
    }
    int split = element.split[s];
    *count = split;
    *load = info->cumulative_load[split];
    if (split < info->n_sinks) {
        *count += 1;
        *load += fanout_delay_get_buffer_load(element.gate);
    }
}

void extract_merge_info(fanout_info_t* info_pair, multidim_t* own_table, multidim_t* merge_table) {
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    for (int i = 0; i < n_gates[END_GATES]; i++) {
        for (int j = 0; j < 2; j++) {
            for (int k = 0; k < 2; k++) {
                single_source_t& entry = multidim_at<single_source_t>(merge_table, i, j, k);
                if (info_pair[k].n_sinks == 0) {
                    entry = EMPTY_SET_ENTRY;
                    continue;
                }
                bool is_source = i >= n_gates[FIRST_SOURCE];
                if (is_source && fanout_delay_get_source_polarity(i) != j)
                    continue;
                const lt_tree_t& element = lt_tree_at(own_table, i, j, 0, k, n_gaps - 1);
                if (element.balanced < 0 || (element.balanced == 1 && element.two_level.buffer < 0))
                    continue;
                if (!is_source) {
                    entry = buffer_merge_entry(i, element.required, element.area);
                    continue;
                }
                /* a source: the time required at the inputs it drives */
                double load;
                int count;
                element_fanout(&info_pair[k], element, k, &load, &count);
                entry = source_merge_entry(i, element.required, load, count, element.area);
            }
        }
    }
}

// The number of children of the level of gate g at polarity p serving set
// s from position a.
int get_n_fanouts(multidim_t* table, fanout_info_t* info, int g, int p, int a, int s, int gaps) {
    int n = info->n_sinks;
    if (a >= n)
        return 0;
    const lt_tree_t& element = lt_tree_at(table, g, p, a, s, gaps);
    if (element.balanced == 1)
        return two_level_n_copies(&element.two_level);
    int split = element.split[s];
    return split == n ? n - a : split - a + 1;
}

// Appends the chain of gate g at polarity p serving set s, level by level
// (the gate itself is the caller's).
void insert_lt_tree(array_t* tree, multidim_t* table, fanout_info_t* info, int g, int p, int s) {
    int n = info->n_sinks;
    int gaps = n_gaps - 1;
    for (int a = 0; a < n;) {
        const lt_tree_t& element = lt_tree_at(table, g, p, a, s, gaps);
        if (element.balanced == 1) {
            two_level_t ending = element.two_level;
            insert_two_level_tree(tree, info, a, g, &ending);
            return;
        }
        if (element.balanced != 0)
            fail(lt_trees_file, __LINE__, "illegal value of field lt_tree_t.balanced");
        int split = element.split[s];
        noalg_insert_sinks(tree, info, a, split);
        if (split == n)
            return;
        int q = output_polarity(element.gate, p);
        if (q == s && split == a)
            gaps--;
        g = element.gate;
        p = q;
        a = split;
        fanout_tree_insert_gate(tree, g, get_n_fanouts(table, info, g, p, a, s, gaps));
    }
}

void build_selected_tree(fanout_info_t* info_pair, array_t* tree, selection_t* selection, multidim_t* own_table) {
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    int s = selection->source, j = selection->sink_index, i = selection->buffer;
    int p = fanout_delay_get_source_polarity(s);
    int gaps = n_gaps - 1;
    int own_children = get_n_fanouts(own_table, &info_pair[j], s, p, 0, j, gaps);
    if (info_pair[1 - j].n_sinks == 0) {
        fanout_tree_insert_gate(tree, s, own_children);
        insert_lt_tree(tree, own_table, &info_pair[j], s, p, j);
        return;
    }
    if (i >= n_gates[FIRST_SOURCE]) {
        int other_children = get_n_fanouts(own_table, &info_pair[1 - j], s, p, 0, 1 - j, gaps);
        fanout_tree_insert_gate(tree, s, own_children + other_children);
        insert_lt_tree(tree, own_table, &info_pair[j], s, p, j);
        insert_lt_tree(tree, own_table, &info_pair[1 - j], s, p, 1 - j);
        return;
    }
    int q = output_polarity(i, p);
    fanout_tree_insert_gate(tree, s, own_children + 1);
    insert_lt_tree(tree, own_table, &info_pair[j], s, p, j);
    fanout_tree_insert_gate(tree, i, get_n_fanouts(own_table, &info_pair[1 - j], i, q, 0, 1 - j, gaps));
    insert_lt_tree(tree, own_table, &info_pair[1 - j], i, q, 1 - j);
}

} // namespace

lt_level_t lt_tree_evaluate_level(fanout_info_t* info, int gate, int from, int to, int next, const lt_tree_t* rest) {
    delay_time_t minimum = PLUS_INFINITY;
    double load = info->cumulative_load[to] - info->cumulative_load[from];
    int fanouts = to - from;
    double area = fanout_delay_get_area(gate);
    if (rest) {
        minimum = fanout_delay_backward_intrinsic(rest->required, next);
        load += fanout_delay_get_buffer_load(next);
        fanouts++;
        area += rest->area;
    }
    if (from < to)
        minimum = min_time(minimum, info->min_required[from]);
    return {fanout_delay_backward_load_dependent(minimum, gate, load + map_compute_wire_load(fanouts)), area};
}

int lt_tree_keep_better(lt_tree_t* element, lt_level_t candidate) {
    if (worst(candidate.required) <= worst(element->required))
        return 0;
    element->required = candidate.required;
    element->area = candidate.area;
    return 1;
}

int lt_trees_optimize(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost) {
    generic_fanout_optimizer(info_pair, tree, cost, lt_trees_optimize_one_source, extract_merge_info,
                             build_selected_tree);
    return array_length(tree) > 0;
}

void lt_trees_init(network_t*, fanout_alg_t* alg) { alg->optimize = lt_trees_optimize; }

void lt_trees_set_max_n_gaps(fanout_alg_t*, fanout_prop_t* prop) { fanout_alg_settings::lt_trees_max_gaps = prop->value; }
