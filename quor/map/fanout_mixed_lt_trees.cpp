// The "mixed_lt_trees" fanout algorithm: one chain of buffers and inverters
// serves both polarities, every level driving a run of the sorted sinks of
// its own polarity, the chain ending when both sets are served or with a
// two-level tree for the set that remains; found by dynamic programming
// over the pairs of suffixes of the two sets.
#include <cmath>

#include "map/fanout_internal.h"
#include "util/util.h"

int fanout_alg_settings::mixed_lt_trees_max_gaps = 3;
int fanout_alg_settings::mixed_lt_trees_max_x = 10;
int fanout_alg_settings::mixed_lt_trees_max_y = 10;

namespace {

constexpr char mixed_lt_trees_file[] = "map/fanout_mixed_lt_trees";

double worst(delay_time_t t) { return fmin(t.rise, t.fall); }

// One run: the sink sets, their sizes, the gap limit and the table
// [gate][output polarity][position in set 0][position in set 1][gaps left].
struct mixed_run_t {
    fanout_info_t* info_pair;
    int n[2];
    int n_gaps;
    multidim_t* table;
};

lt_tree_t& element_at(const mixed_run_t& run, int gate, int polarity, const int* position, int gaps) {
    return multidim_at<lt_tree_t>(run.table, gate, polarity, position[0], position[1], gaps);
}

bool exhausted(const mixed_run_t& run, const int* position, int set) { return position[set] == run.n[set]; }

bool both_exhausted(const mixed_run_t& run, const int* position) {
    return exhausted(run, position, 0) && exhausted(run, position, 1);
}

int output_polarity(int j, int p) { return fanout_delay_get_buffer_polarity(j) ? 1 - p : p; }

// Element (g, p, position, k): the empty chain when both sets are served;
// the two-level ending for the one set left; a level of polarity p driving
// a run of set p and passing the rest to a buffer j.
void compute_element(const mixed_run_t& run, multidim_t* two_level, int g, int p, const int* position, int k,
                     int n_buffers) {
    lt_tree_t& element = element_at(run, g, p, position, k);
    if (both_exhausted(run, position)) {
        element = LT_TREE_INIT_VALUE;
        element.balanced = 0;
        element.required = PLUS_INFINITY;
        element.area = 0.0;
        return;
    }
    if (exhausted(run, position, 0) || exhausted(run, position, 1)) {
        int other = exhausted(run, position, 0) ? 1 : 0;
        const two_level_t& ending = two_level_at(two_level, g, p, position[other], other);
        element = LT_TREE_INIT_VALUE;
        element.balanced = 1;
        element.two_level = ending;
        element.required = ending.required;
        element.area = ending.area;
    }
    int h = position[p];
    for (int b = h; b <= run.n[p]; b++) {
        for (int j = 0; j < n_buffers; j++) {
            int q = output_polarity(j, p);
            int next[2] = {position[0], position[1]};
            next[p] = b;
            int gaps = b == h && h < run.n[p] ? k - 1 : k;
            if (gaps < 0)
                continue;
            const lt_tree_t* rest = both_exhausted(run, next) ? nullptr : &element_at(run, j, q, next, gaps);
            if (rest == &element)
                continue;
            if (lt_tree_keep_better(&element, lt_tree_evaluate_level(&run.info_pair[p], g, h, b, j, rest))) {
                element.balanced = 0;
                element.gate = j;
                element.split[0] = next[0];
                element.split[1] = next[1];
            }
        }
    }
}

void fill_table(const mixed_run_t& run, multidim_t* two_level) {
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    lt_tree_t* element = (lt_tree_t*)run.table->data;
    for (int i = 0; i < run.table->n_elts; i++)
        element[i] = LT_TREE_INIT_VALUE;
    /* an element referred to before it is computed is never chosen */
    int position[2];
    for (position[0] = run.n[0]; position[0] >= 0; position[0]--)
        for (position[1] = run.n[1]; position[1] >= 0; position[1]--)
            for (int g = 0; g < n_gates[END_GATES]; g++)
                for (int k = 0; k < run.n_gaps; k++)
                    for (int p = 0; p < 2; p++) {
                        if (g >= n_gates[FIRST_SOURCE] && fanout_delay_get_source_polarity(g) != p)
                            continue;
                        compute_element(run, two_level, g, p, position, k, n_gates[N_BUFFERS_INVERTERS]);
                    }
}

// The number of children of the level of gate g at polarity p.
int get_n_fanouts(const mixed_run_t& run, int g, int p, const int* position, int gaps) {
    if (both_exhausted(run, position))
        return 0;
    const lt_tree_t& element = element_at(run, g, p, position, gaps);
    if (element.balanced == 1)
        return two_level_n_copies(&element.two_level);
    int direct = element.split[p] - position[p];
    return both_exhausted(run, element.split) ? direct : direct + 1;
}

// Appends the chain below source s (the source with its children first).
void build_chain(const mixed_run_t& run, array_t* tree, int s) {
    int g = s, p = fanout_delay_get_source_polarity(s);
    int position[2] = {0, 0};
    int gaps = run.n_gaps - 1;
    fanout_tree_insert_gate(tree, s, get_n_fanouts(run, g, p, position, gaps));
    for (;;) {
        const lt_tree_t& element = element_at(run, g, p, position, gaps);
        if (element.balanced == 1) {
            if (!exhausted(run, position, 0) && !exhausted(run, position, 1))
                fail(mixed_lt_trees_file, __LINE__, "can't use two level when sinks of both polarities remain");
            int other = exhausted(run, position, 0) ? 1 : 0;
            two_level_t ending = element.two_level;
            insert_two_level_tree(tree, &run.info_pair[other], position[other], g, &ending);
            return;
        }
        if (element.balanced != 0)
            fail(mixed_lt_trees_file, __LINE__, "illegal value of field lt_tree_t.balanced");
        int h = position[p];
        noalg_insert_sinks(tree, &run.info_pair[p], h, element.split[p]);
        if (both_exhausted(run, element.split))
            return;
        if (h < run.n[p] && element.split[p] == h)
            gaps--;
        int q = output_polarity(element.gate, p);
        g = element.gate;
        position[0] = element.split[0];
        position[1] = element.split[1];
        p = q;
        fanout_tree_insert_gate(tree, g, get_n_fanouts(run, g, p, position, gaps));
    }
}

} // namespace

int mixed_lt_trees_optimize(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost) {
    /* 1: both polarities, not both beyond their limits */
    mixed_run_t run = {info_pair, {info_pair[0].n_sinks, info_pair[1].n_sinks},
                       lt_tree_gap_limit(fanout_alg_settings::mixed_lt_trees_max_gaps), nullptr};
    if (run.n[0] == 0 || run.n[1] == 0)
        return 0;
    if (run.n[0] > fanout_alg_settings::mixed_lt_trees_max_x && run.n[1] > fanout_alg_settings::mixed_lt_trees_max_y)
        return 0;
    multidim_t* two_level = two_level_optimize_for_lt_trees(info_pair);

    /* 2: the table */
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    int dims[5] = {n_gates[END_GATES], 2, run.n[0] + 1, run.n[1] + 1, run.n_gaps};
    run.table = generic_multidim_alloc((int)sizeof(lt_tree_t), 5, dims);
    fill_table(run, two_level);
    multidim_free(two_level);

    /* 3: the best source, the first on ties */
    int best = -1;
    cost->slack = MINUS_INFINITY;
    cost->area = 1073741824.0;
    int start[2] = {0, 0};
    for (int s = n_gates[FIRST_SOURCE]; s < n_gates[END_GATES]; s++) {
        const lt_tree_t& element = element_at(run, s, fanout_delay_get_source_polarity(s), start, run.n_gaps - 1);
        if (worst(element.required) > worst(cost->slack)) {
            best = s;
            cost->slack = element.required;
            cost->area = element.area;
        }
    }

    /* 4: its chain */
    if (best >= 0)
        build_chain(run, tree, best);
    multidim_free(run.table);
    return best >= 0;
}

void mixed_lt_trees_init(network_t*, fanout_alg_t* alg) { alg->optimize = mixed_lt_trees_optimize; }

void mixed_lt_trees_set_max_n_gaps(fanout_alg_t*, fanout_prop_t* prop) {
    fanout_alg_settings::mixed_lt_trees_max_gaps = prop->value;
}
void mixed_lt_trees_set_max_x_index(fanout_alg_t*, fanout_prop_t* prop) {
    fanout_alg_settings::mixed_lt_trees_max_x = prop->value;
}
void mixed_lt_trees_set_max_y_index(fanout_alg_t*, fanout_prop_t* prop) {
    fanout_alg_settings::mixed_lt_trees_max_y = prop->value;
}
