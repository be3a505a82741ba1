// The single-source combination scheme shared by the table-driven fanout
// algorithms: each source serves the sinks of one polarity through its own
// structure and the others through one more gate; the best combination is
// built. Also the choice of the time with the largest worst component.
#include <cmath>

#include "map/fanout_internal.h"
#include "util/util.h"

const single_source_t SINGLE_SOURCE_INIT_VALUE = {MINUS_INFINITY, 0.0, 0, 0.0};
const single_source_t EMPTY_SET_ENTRY = {PLUS_INFINITY, 0.0, 0, 0.0};

single_source_t buffer_merge_entry(int i, delay_time_t required, double area) {
    return {fanout_delay_backward_intrinsic(required, i), fanout_delay_get_buffer_load(i), 1, area};
}

single_source_t source_merge_entry(int i, delay_time_t required, double load, int count, double area) {
    delay_time_t own = fanout_delay_backward_load_dependent(ZERO_DELAY, i, load + map_compute_wire_load(count));
    return {{required.rise - own.rise, required.fall - own.fall}, load, count, area};
}

namespace {

double worst(delay_time_t t) { return fmin(t.rise, t.fall); }

// The merge table [gate][input polarity][sink set], every entry
// unavailable.
multidim_t* alloc_merge_table(int n_gates) {
    int dims[3] = {n_gates, 2, 2};
    multidim_t* table = generic_multidim_alloc((int)sizeof(single_source_t), 3, dims);
    for (int g = 0; g < n_gates; g++)
        for (int p = 0; p < 2; p++)
            for (int s = 0; s < 2; s++)
                multidim_at<single_source_t>(table, g, p, s) = SINGLE_SOURCE_INIT_VALUE;
    return table;
}

// The polarity at the input of gate i when source s of polarity h drives
// it: h for a non-inverting buffer and for s itself, 1-h for an inverter.
int input_polarity(int i, int h, const int* n_gates) {
    if (i < n_gates[N_BUFFERS] || i >= n_gates[FIRST_SOURCE])
        return h;
    return 1 - h;
}

// The candidate of source s serving set j through its own structure (a)
// and the other set through gate i (b).
fanout_cost_t combine(int s, const single_source_t& a, const single_source_t& b) {
    delay_time_t minimum = {fmin(a.required.rise, b.required.rise), fmin(a.required.fall, b.required.fall)};
    double load = a.load + b.load + map_compute_wire_load(a.n_fanouts + b.n_fanouts);
    return {fanout_delay_backward_load_dependent(minimum, s, load), a.area + b.area};
}

} // namespace

void generic_fanout_optimizer(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost,
                              one_source_fn one_source, merge_fn merge, build_fn build) {
    /* 1: the algorithm's own table and the merge table */
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    multidim_t* own_table = one_source(info_pair);
    multidim_t* merge_table = alloc_merge_table(n_gates[END_GATES]);
    merge(info_pair, own_table, merge_table);

    /* 2-3: the best combination of every source, the best source */
    cost->slack = MINUS_INFINITY;
    cost->area = 1073741824.0;
    selection_t selection = {-1, -1, -1};
    for (int s = n_gates[FIRST_SOURCE]; s < n_gates[END_GATES]; s++) {
        int h = fanout_delay_get_source_polarity(s);
        fanout_cost_t best = {MINUS_INFINITY, 1073741824.0};
        selection_t chosen = {-1, -1, -1};
        for (int j = 0; j < 2; j++) {
            const single_source_t& a = multidim_at<single_source_t>(merge_table, s, h, j);
            for (int i = 0; i < n_gates[END_GATES]; i++) {
                if (i >= n_gates[FIRST_SOURCE] && i != s)
                    continue;
                const single_source_t& b =
                    multidim_at<single_source_t>(merge_table, i, input_polarity(i, h, n_gates), 1 - j);
                fanout_cost_t candidate = combine(s, a, b);
                if (worst(candidate.slack) > worst(best.slack)) {
                    best = candidate;
                    chosen = {s, j, i};
                }
            }
        }
        if (chosen.source >= 0 && worst(best.slack) > worst(cost->slack)) {
            *cost = best;
            selection = chosen;
        }
    }

    /* 4: the chosen tree */
    if (selection.source >= 0)
        build(info_pair, tree, &selection, own_table);
    multidim_free(own_table);
    multidim_free(merge_table);
}

int find_minimum_index(const delay_time_t* times, int count) {
    int index = 0;
    double best = worst(MINUS_INFINITY);
    for (int i = 0; i < count; i++) {
        if (worst(times[i]) > best) {
            best = worst(times[i]);
            index = i;
        }
    }
    return index;
}
