// Two-level fanout trees: a driver feeding parallel copies of one buffer or
// inverter, the sinks distributed over the copies by best fit or by load
// balance; the best such tree of a driver, the tables of the best trees of
// every gate, and the appending of a chosen tree's copies and sinks.
#include <algorithm>
#include <cmath>
#include <vector>

#include "map/fanout_internal.h"
#include "quor.h"
#include "util/util.h"

const two_level_t TWO_LEVEL_INIT_VALUE = {-1, -1, MINUS_INFINITY, 0.0};

two_level_fit_fn two_level_best_fit_fn = compute_best_fit_required_time;

namespace {

double worst(delay_time_t t) { return fmin(t.rise, t.fall); }

delay_time_t min_time(delay_time_t a, delay_time_t b) { return {fmin(a.rise, b.rise), fmin(a.fall, b.fall)}; }

gate_link_t* sorted_sink(fanout_info_t* info, int i) { return array_item(gate_link_t*, info->sorted, i); }

// Adds a sink to a copy.
void take_sink(two_level_copy_t* copy, gate_link_t* sink) {
    copy->required = min_time(copy->required, sink->required);
    copy->load += sink->load;
    copy->count++;
}

// The conclusion shared by both rules: the copies left without sinks are
// dropped (the assignment renumbered), and the running result is taken
// back through the copies' intrinsic delay and the driver's load-dependent
// delay at the copies' input loads.
delay_time_t conclude_assignment(const std::vector<two_level_copy_t>& copies, int driver, int buffer,
                                 delay_time_t running, int n_sinks, int* n_copies, int* assignment) {
    std::vector<int> renumbered(copies.size(), -1);
    int used = 0;
    for (std::size_t c = 0; c < copies.size(); c++)
        if (copies[c].count > 0)
            renumbered[c] = used++;
    if (used < (int)copies.size()) {
        fprintf(quorout, "balanced: Some buffers in the two-level tree are not assigned sinks\n");
        if (assignment)
            for (int i = 0; i < n_sinks; i++)
                assignment[i] = renumbered[assignment[i]];
    }
    *n_copies = used;
    double load = used * fanout_delay_get_buffer_load(buffer) + map_compute_wire_load(used);
    return fanout_delay_backward_load_dependent(fanout_delay_backward_intrinsic(running, buffer), driver, load);
}

// The range of indices of the candidate copies: the inverters, or the
// non-inverting buffers.
void candidate_buffers(int inverting, int* first, int* end) {
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    *first = inverting ? n_gates[N_BUFFERS] : 0;
    *end = inverting ? n_gates[N_BUFFERS_INVERTERS] : n_gates[N_BUFFERS];
}

// A table [gate][output polarity][position][set], every element unset.
multidim_t* alloc_two_level_table(fanout_info_t* info_pair) {
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    int positions = std::max(1, std::max(info_pair[0].n_sinks, info_pair[1].n_sinks));
    int dims[4] = {n_gates[END_GATES], 2, positions, 2};
    multidim_t* table = generic_multidim_alloc((int)sizeof(two_level_t), 4, dims);
    two_level_t* element = (two_level_t*)table->data;
    for (int i = 0; i < table->n_elts; i++)
        element[i] = TWO_LEVEL_INIT_VALUE;
    return table;
}

// Fills the elements of every gate, both output polarities (a source only
// its own) and every non-empty set, at position 0 only or at every
// position of the set.
void fill_two_level_table(multidim_t* table, fanout_info_t* info_pair, bool every_position) {
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    for (int g = 0; g < n_gates[END_GATES]; g++) {
        for (int p = 0; p < 2; p++) {
            if (g >= n_gates[FIRST_SOURCE] && fanout_delay_get_source_polarity(g) != p)
                continue;
            for (int s = 0; s < 2; s++) {
                int last = every_position ? info_pair[s].n_sinks : std::min(1, info_pair[s].n_sinks);
                for (int position = 0; position < last; position++)
                    best_one_source(&info_pair[s], &two_level_at(table, g, p, position, s), g, position, p != s);
            }
        }
    }
}

} // namespace

delay_time_t compute_best_fit_required_time(fanout_info_t* info, int driver, int position, int buffer,
                                             int* n_copies, int* assignment) {
    if (*n_copies < 1)
        return MINUS_INFINITY;
    std::vector<two_level_copy_t> copies(*n_copies, {PLUS_INFINITY, 0.0, 0});
    delay_time_t running = PLUS_INFINITY;
    for (int i = position; i < info->n_sinks; i++) {
        gate_link_t* sink = sorted_sink(info, i);
        /* the copy where the sink hurts least, the first on ties */
        int best = 0;
        delay_time_t best_trial = MINUS_INFINITY;
        for (int c = 0; c < *n_copies; c++) {
            double load = copies[c].load + sink->load + map_compute_wire_load(copies[c].count + 1);
            delay_time_t trial = fanout_delay_backward_load_dependent(min_time(copies[c].required, sink->required),
                                                                      buffer, load);
            if (c == 0 || worst(trial) > worst(best_trial)) {
                best = c;
                best_trial = trial;
            }
        }
        take_sink(&copies[best], sink);
        running = min_time(running, best_trial);
        if (assignment)
            assignment[i - position] = best;
    }
    return conclude_assignment(copies, driver, buffer, running, info->n_sinks - position, n_copies, assignment);
}

delay_time_t compute_balanced_required_time(fanout_info_t* info, int driver, int position, int buffer,
                                            int* n_copies, int* assignment) {
    if (*n_copies < 1)
        return MINUS_INFINITY;
    std::vector<two_level_copy_t> copies(*n_copies, {PLUS_INFINITY, 0.0, 0});
    /* each sink to the least loaded copy, the first on ties */
    for (int i = position; i < info->n_sinks; i++) {
        int best = 0;
        for (int c = 1; c < *n_copies; c++)
            if (copies[c].load < copies[best].load)
                best = c;
        take_sink(&copies[best], sorted_sink(info, i));
        if (assignment)
            assignment[i - position] = best;
    }
    delay_time_t running = PLUS_INFINITY;
    for (const two_level_copy_t& copy : copies) {
        if (copy.count == 0)
            continue;
        double load = copy.load + map_compute_wire_load(copy.count);
        running = min_time(running, fanout_delay_backward_load_dependent(copy.required, buffer, load));
    }
    return conclude_assignment(copies, driver, buffer, running, info->n_sinks - position, n_copies, assignment);
}

void best_one_source(fanout_info_t* info, two_level_t* element, int driver, int position, int inverting) {
    int n = info->n_sinks - position;
    if (n <= 0)
        return;
    double load = info->total_load - info->cumulative_load[position] + map_compute_wire_load(n);
    int first, end;
    candidate_buffers(inverting, &first, &end);
    for (int b = first; b < end; b++) {
        int k = compute_best_number_of_inverters(driver, b, load, n);
        if (k < 1)
            continue;
        delay_time_t required = two_level_best_fit_fn(info, driver, position, b, &k, nullptr);
        if (worst(required) > worst(element->required))
            *element = {b, k, required, fanout_delay_get_area(driver) + k * fanout_delay_get_area(b)};
    }
}

multidim_t* optimize_one_source_all_sets_of_sinks(fanout_info_t* info_pair) {
    multidim_t* table = alloc_two_level_table(info_pair);
    fill_two_level_table(table, info_pair, false);
    return table;
}

multidim_t* two_level_optimize_for_lt_trees(fanout_info_t* info_pair) {
    two_level_best_fit_fn = compute_best_fit_required_time;
    multidim_t* table = alloc_two_level_table(info_pair);
    fill_two_level_table(table, info_pair, true);
    return table;
}

void insert_two_level_tree(array_t* tree, fanout_info_t* info, int position, int driver, two_level_t* element) {
    int k = two_level_n_copies(element);
    int n = info->n_sinks - position;
    if (k == 0 || n <= 0)
        return;
    /* the rule in force, again with the recorded count, gives each sink's copy */
    std::vector<int> assignment(n);
    two_level_best_fit_fn(info, driver, position, element->buffer, &k, assignment.data());
    for (int c = 0; c < k; c++) {
        int count = 0;
        for (int i = 0; i < n; i++)
            count += assignment[i] == c;
        fanout_tree_insert_gate(tree, element->buffer, count);
        for (int i = 0; i < n; i++)
            if (assignment[i] == c)
                fanout_tree_insert_sink(tree, sorted_sink(info, position + i));
    }
}
