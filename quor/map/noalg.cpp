// The "noalg" fanout algorithm: every source drives the sinks of its own
// polarity directly and, when needed, one inverter drives all the others.
#include "map/fanout_internal.h"
#include "util/util.h"

// Runs the generic fanout optimizer with three callbacks that share one indexing: gates below
// FIRST_SOURCE are buffers, those from there to END_GATES are sources, and 0 or 1 picks the sink
// set of a polarity. The first callback prices each gate driving a whole set, the second turns
// those prices into merge entries, and the third writes the selected source and buffer out as a
// tree.
const noalg_entry_t NOALG_INIT_VALUE = {MINUS_INFINITY, 0.0};

namespace {

constexpr char noalg_file[] = "map/noalg";

// Own table [gate][sink set]: gate i driving every sink of the set.
multidim_t* optimize_one_source(fanout_info_t* info_pair) {
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    int dims[2] = {n_gates[END_GATES], 2};
    multidim_t* table = generic_multidim_alloc((int)sizeof(noalg_entry_t), 2, dims);
    for (int i = 0; i < n_gates[END_GATES]; i++) {
        int is_source = i >= n_gates[FIRST_SOURCE];
        for (int k = 0; k < 2; k++) {
            noalg_entry_t& entry = multidim_at<noalg_entry_t>(table, i, k);
            entry = NOALG_INIT_VALUE;
            // A source cannot drive the opposite polarity itself, so that entry stays at a
            // required time of minus infinity.
            if (is_source && fanout_delay_get_source_polarity(i) != k)
                continue;
            fanout_info_t* info = &info_pair[k];
            // An empty set constrains nothing and costs nothing, hence plus infinity and no area.
            if (info->n_sinks == 0) {
                entry = {PLUS_INFINITY, 0.0};
                continue;
            }
            double load = info->total_load + map_compute_wire_load(info->n_sinks);
            entry.required = fanout_delay_backward_load_dependent(info->min_required[0], i, load);
            entry.area = fanout_delay_get_area(i);
        }
    }
    return table;
}

// Fills only the entries whose two set indices are equal. A buffer's entry is built from its own
// required time and area, while a source's holds the bare sinks: their earliest required time,
// load and count, with no source delay or area included.
void extract_merge_info(fanout_info_t* info_pair, multidim_t* own_table, multidim_t* merge_table) {
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    /* a buffer serving one set */
    for (int i = 0; i < n_gates[FIRST_SOURCE]; i++) {
        for (int k = 0; k < 2; k++) {
            single_source_t& entry = multidim_at<single_source_t>(merge_table, i, k, k);
            if (info_pair[k].n_sinks == 0) {
                entry = EMPTY_SET_ENTRY;
                continue;
            }
            const noalg_entry_t& own = multidim_at<noalg_entry_t>(own_table, i, k);
            entry = buffer_merge_entry(i, own.required, own.area);
        }
    }
    /* a source driving the sinks of its polarity directly */
    for (int s = n_gates[FIRST_SOURCE]; s < n_gates[END_GATES]; s++) {
        int p = fanout_delay_get_source_polarity(s);
        fanout_info_t* info = &info_pair[p];
        single_source_t& entry = multidim_at<single_source_t>(merge_table, s, p, p);
        if (info->n_sinks == 0)
            entry = EMPTY_SET_ENTRY;
        else
            entry = {info->min_required[0], info->total_load, info->n_sinks, 0.0};
    }
}

// Lists each gate ahead of what it drives, with its fanout count. With 3 sinks in the selected set
// and 2 in the other, the source is entered with 4 fanouts, then its 3 sinks, then the buffer with
// 2 and its sinks.
void build_selected_tree(fanout_info_t* info_pair, array_t* tree, selection_t* selection, multidim_t*) {
    int j = selection->sink_index;
    fanout_info_t* own = &info_pair[j];
    fanout_info_t* other = &info_pair[1 - j];
    // With no sinks of the other polarity the source stands alone, and the selection's buffer is
    // not looked at.
    if (other->n_sinks == 0) {
        fanout_tree_insert_gate(tree, selection->source, own->n_sinks);
        noalg_insert_sinks(tree, own, 0, own->n_sinks);
        return;
    }
    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    if (selection->buffer >= n_gates[FIRST_SOURCE])
        fail(noalg_file, __LINE__, "can't service two polarities from same output");
    fanout_tree_insert_gate(tree, selection->source, own->n_sinks + 1);
    noalg_insert_sinks(tree, own, 0, own->n_sinks);
    fanout_tree_insert_gate(tree, selection->buffer, other->n_sinks);
    noalg_insert_sinks(tree, other, 0, other->n_sinks);
}

} // namespace

// Takes the half-open range [from, to) of the sorted sinks, so equal bounds insert nothing.
void noalg_insert_sinks(array_t* tree, fanout_info_t* info, int from, int to) {
    for (int i = from; i < to; i++)
        fanout_tree_insert_sink(tree, array_item(gate_link_t*, info->sorted, i));
}

// Success is read from the tree itself: an array left without entries returns 0.
int noalg_optimize(fanout_info_t* info_pair, array_t* tree, fanout_cost_t* cost) {
    generic_fanout_optimizer(info_pair, tree, cost, optimize_one_source, extract_merge_info,
                             build_selected_tree);
    /* only a library without inverters leaves a problem of both polarities unserved */
    return array_length(tree) > 0;
}

void noalg_init(network_t*, fanout_alg_t* alg) { alg->optimize = noalg_optimize; }
