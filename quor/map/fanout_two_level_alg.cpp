// The "two_level" and "balanced" fanout algorithms: a source serves the
// sinks of one polarity with its own two-level tree and the others with a
// second one, or through one more gate carrying a two-level tree; the
// copies take their sinks by best fit or by load balance.
#include "map/fanout_internal.h"
#include "util/util.h"

namespace {

multidim_t* optimize_two_level(fanout_info_t* info_pair) {
    two_level_best_fit_fn = compute_best_fit_required_time;
    return optimize_one_source_all_sets_of_sinks(info_pair);
}

multidim_t* optimize_balanced(fanout_info_t* info_pair) {
    two_level_best_fit_fn = compute_balanced_required_time;
    return optimize_one_source_all_sets_of_sinks(info_pair);
}

// The merge entry of gate i at output polarity j serving set k from its
// two-level element.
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
                const two_level_t& element = two_level_at(own_table, i, j, 0, k);
                if (element.buffer < 0)
                    continue;
                if (i < n_gates[FIRST_SOURCE]) {
                    entry = buffer_merge_entry(i, element.required, element.area);
                    continue;
                }
                /* a source: the time required at the copies' inputs */
                double load = element.n_copies * fanout_delay_get_buffer_load(element.buffer);
                entry = source_merge_entry(i, element.required, load, element.n_copies, element.area);
            }
        }
    }
}

void build_selected_tree(fanout_info_t* info_pair, array_t* tree, selection_t* selection, multidim_t* own_table) {
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    int s = selection->source, j = selection->sink_index, g = selection->buffer;
    int p = fanout_delay_get_source_polarity(s);
    fanout_info_t* own = &info_pair[j];
    fanout_info_t* other = &info_pair[1 - j];
    two_level_t first = own->n_sinks > 0 ? two_level_at(own_table, s, p, 0, j) : TWO_LEVEL_INIT_VALUE;
    int first_copies = two_level_n_copies(&first);

    /* 2: nothing else to serve */
    if (other->n_sinks == 0) {
        fanout_tree_insert_gate(tree, s, first_copies);
        insert_two_level_tree(tree, own, 0, s, &first);
        return;
    }
    /* 3: the other set through gate g */
    if (g < n_gates[FIRST_SOURCE]) {
        int q = fanout_delay_get_buffer_polarity(g) ? 1 - p : p;
        two_level_t second = two_level_at(own_table, g, q, 0, 1 - j);
        fanout_tree_insert_gate(tree, s, first_copies + 1);
        insert_two_level_tree(tree, own, 0, s, &first);
        fanout_tree_insert_gate(tree, g, two_level_n_copies(&second));
        insert_two_level_tree(tree, other, 0, g, &second);
        return;
    }
    /* 4: both sets from the source */
    two_level_t second = two_level_at(own_table, s, p, 0, 1 - j);
    fanout_tree_insert_gate(tree, s, first_copies + two_level_n_copies(&second));
    insert_two_level_tree(tree, own, 0, s, &first);
    insert_two_level_tree(tree, other, 0, s, &second);
}

} // namespace

int two_level_optimize(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost) {
    generic_fanout_optimizer(info_pair, tree, cost, optimize_two_level, extract_merge_info, build_selected_tree);
    /* a library without the buffers a polarity needs leaves the problem unserved */
    return array_length(tree) > 0;
}

int balanced_optimize(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost) {
    generic_fanout_optimizer(info_pair, tree, cost, optimize_balanced, extract_merge_info, build_selected_tree);
    return array_length(tree) > 0;
}

void two_level_init(network_t*, fanout_alg_t* alg) { alg->optimize = two_level_optimize; }

void balanced_init(network_t*, fanout_alg_t* alg) { alg->optimize = balanced_optimize; }
