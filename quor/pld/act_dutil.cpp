// Timing over a mapped network: forward and backward traces through the
// block delay table, slacks and critical nodes, collapse weights and the
// collapsible pairs, and topological indices.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "delay/delay.h"
#include "pld/act_internal.h"
#include "util/util.h"

namespace {

// Starting value for the minimum searches below. It also survives as a result, meaning that no
// fanout or no other fanin was found.
constexpr double INFINITE_TIME = 1073741824.0;

// The delay of a node's block through its fanouts; no fanout is fatal.
double block_delay(node_t* node, array_t* delays, int line) {
    if (node_num_fanout(node) == 0)
        fail("pld/act_dutil", line, "Error: act_delay_trace(): node with 0 fanout found");
    return act_delay_for_fanout(delays, node_num_fanout(node));
}

} // namespace

// Depth-first order puts fanins before their fanouts, so each arrival time read here has already
// been stored in the cost table by this pass. Primary inputs start from their delay-model time.
void act_delay_trace_forward(network_t* network, st_table_t* cost_table, array_t* delays) {
    array_t* order = network_dfs(network);
    node_t* latest = nullptr;
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        double arrival;
        if (node_type(node) == NODE_PI) {
            arrival = act_pi_arrival_time(node);
        } else if (node_type(node) == NODE_PO) {
            // An output has no block of its own, so it takes over its fanin's time without added
            // delay.
            arrival = act_get_arrival_time(node_get_fanin(node, 0), cost_table);
        } else {
            arrival = act_largest_fanin_arrival_time_at_node(node, cost_table);
            // The clamp turns the -1.0 that stands for no fanins into a start at time 0. With
            // fanins arriving at 2.0 and 3.5 and a block delay of 1.2, the node arrives at 4.7.
            arrival = std::max(arrival, 0.0) + block_delay(node, delays, 75);
        }
        act_set_arrival_time(node, cost_table, arrival);
        if (ACT_DEBUG)
            printf("---- arrival time of node %s = %f\n", node_long_name(node), arrival);
        // The strict comparison keeps the first of equally late outputs; the choice affects only
        // the printed line.
        if (node_type(node) == NODE_PO &&
            (!latest || arrival > act_get_arrival_time(latest, cost_table)))
            latest = node;
    }
    array_free(order);
    if (latest && (ACT_DEBUG || ACT_STATISTICS))
        printf("---- max arrival time is for node %s = %f\n", node_long_name(latest),
               act_get_arrival_time(latest, cost_table));
}

// Needs the arrival times of act_delay_trace_forward when no output has a required time of its
// own, since the latest arrival then becomes the target.
void act_delay_trace_backward(network_t* network, st_table_t* cost_table, array_t* delays) {
    /* the outputs: their own required times, else the latest given or arrival */
    double latest_given = -INFINITE_TIME;
    int given = 0;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        double required = delay_get_parameter(output, DELAY_REQUIRED_RISE);
        if (required != DELAY_NOT_SET) {
            latest_given = given ? std::max(latest_given, required) : required;
            given = 1;
        }
    }
    // If two outputs require 8 and 10 and a third gives nothing, the third gets 10.
    double fallback = given ? latest_given : act_get_max_arrival_time(network, cost_table);
    foreach_primary_output(network, gen, output) {
        double required = delay_get_parameter(output, DELAY_REQUIRED_RISE);
        act_set_required_time(output, cost_table, required != DELAY_NOT_SET ? required : fallback);
    }

    /* every other node after all its fanouts */
    array_t* order = network_dfs_from_input(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        // Outputs were set above; passing them through the loop would overwrite their times with
        // INFINITE_TIME, as they have no fanouts.
        if (node_type(node) == NODE_PO)
            continue;
        double required = INFINITE_TIME;
        for (node_t* fanout : node_fanouts(node)) {
            double at_fanout = act_get_required_time(fanout, cost_table);
            // A fanout's required time holds at its own output, so its block delay is taken off to
            // reach its inputs. A fanout required at 10 with delay 2 asks for 8, and an output
            // required at 9 asks for 9, so the node gets 8.
            if (node_type(fanout) != NODE_PO)
                at_fanout -= block_delay(fanout, delays, 178);
            required = std::min(required, at_fanout);
        }
        act_set_required_time(node, cost_table, required);
        if (ACT_DEBUG)
            printf("---- required time of node %s = %f\n", node_long_name(node), required);
    }
    array_free(order);
}

// Both traces must have run before this. A negative slack means the signal arrives later than
// required.
void act_set_slack_node(node_t* node, st_table_t* cost_table) {
    act_cost_t* record = act_cost_of(node, cost_table);
    record->slack = record->required_time - record->arrival_time;
}

void act_set_slack_network(network_t* network, st_table_t* cost_table) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) { act_set_slack_node(node, cost_table); }
}

void act_find_critical_nodes(network_t* network, st_table_t* cost_table, double threshold) {
    int critical = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        act_cost_t* record = act_cost_of(node, cost_table);
        // The flag is rewritten for every node, so marks from an earlier threshold do not linger.
        // A slack equal to the threshold counts as critical.
        record->is_critical = record->slack <= threshold;
        critical += record->is_critical;
    }
    if (ACT_DEBUG)
        printf(" threshold slack = %f, Number of critical nodes = %d\n", threshold, critical);
}

double act_get_max_arrival_time(network_t* network, st_table_t* cost_table) {
    // Returned only when the network has no primary outputs; otherwise the first output's arrival
    // replaces it, even if that is lower.
    double latest = -1.0;
    int any = 0;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        double arrival = act_get_arrival_time(output, cost_table);
        latest = any ? std::max(latest, arrival) : arrival;
        any = 1;
    }
    return latest;
}

/* collapse weights and collapsible pairs */

double act_compute_area_weight_node_for_collapse(node_t* node, act_cost_t* record) {
    if (node_type(node) != NODE_INTERNAL)
        return -1.0;
    // A node with one fanout adds no area weight, while one of cost 3 with two fanouts weighs 3.
    return node_num_fanout(node) == 1 ? 0.0 : record->cost;
}

double act_smallest_fanin_arrival_time_at_fanout_except_node(node_t* fanout,
                                                             st_table_t* cost_table,
                                                             node_t* node) {
    // Stays INFINITE_TIME when the fanout has no fanin but this node, which the pair search tests
    // for.
    double least = INFINITE_TIME;
    for (int i = 0; i < node_num_fanin(fanout); i++) {
        node_t* fanin = node_get_fanin(fanout, i);
        if (fanin != node)
            least = std::min(least, act_get_arrival_time(fanin, cost_table));
    }
    return least;
}

double act_largest_fanin_arrival_time_at_node(node_t* node, st_table_t* cost_table) {
    // Doubles as the answer for a node without fanins and as a floor: an arrival below -1.0 is not
    // seen.
    double latest = -1.0;
    for (int i = 0; i < node_num_fanin(node); i++)
        latest = std::max(latest, act_get_arrival_time(node_get_fanin(node, i), cost_table));
    return latest;
}

act_collapsible_pair_t* act_allocate_collapsible_pair() {
    act_collapsible_pair_t* pair = ALLOC(act_collapsible_pair_t, 1);
    *pair = act_collapsible_pair_t{};
    return pair;
}

// Sorts by ascending weight. The array elements are pointers to pairs, hence the double
// indirection, and the weights are compared rather than subtracted because a difference cut to int
// would make close weights look equal.
int c_pair_compare_function(const void* a, const void* b) {
    double wa = (*(act_collapsible_pair_t* const*)a)->weight;
    double wb = (*(act_collapsible_pair_t* const*)b)->weight;
    return wa < wb ? -1 : wa > wb ? 1 : 0;
}

// Uses the critical flags, arrival times and f's area_weight, all of which must be set beforehand.
// Nodes that do not qualify give an empty array, not null, so the caller can append and free it
// without a check. The caller owns the array and its pairs.
array_t* act_compute_area_delay_weight_node_for_collapse(node_t* f, act_cost_t* record_f,
                                                         st_table_t* cost_table, double mode) {
    array_t* pairs = array_make(act_collapsible_pair_t*, 0);
    if (node_type(f) != NODE_INTERNAL || !record_f->is_critical)
        return pairs;
    double latest_fanin = act_largest_fanin_arrival_time_at_node(f, cost_table);
    for (node_t* r : node_fanouts(f)) {
        if (node_type(r) == NODE_PO || !act_cost_of(r, cost_table)->is_critical)
            continue;
        double other = act_smallest_fanin_arrival_time_at_fanout_except_node(r, cost_table, f);
        // A pair is kept only if f's latest fanin arrives after the earliest other fanin of r.
        // Without another fanin there is nothing to compare with.
        if (other >= INFINITE_TIME || latest_fanin <= other)
            continue;
        act_collapsible_pair_t* pair = act_allocate_collapsible_pair();
        pair->node_name = util_strsav(node_long_name(f));
        pair->fanout_name = util_strsav(node_long_name(r));
        // mode blends time (1) with area (0). For latest_fanin 5, other 2, mode 0.75 and area
        // weight 4 this is 3 * 0.75 + 0.25 * 4 = 3.25.
        pair->weight = (latest_fanin - other) * mode + (1 - mode) * record_f->area_weight;
        array_store_last(act_collapsible_pair_t*, pairs, pair);
    }
    return pairs;
}

array_t* act_compute_area_delay_weight_network_for_collapse(network_t* network,
                                                            st_table_t* cost_table, float mode) {
    /* the area weights first, then the pairs in node-list order */
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) == NODE_INTERNAL) {
            act_cost_t* record = act_cost_of(node, cost_table);
            // Stored for all internal nodes before any pair is built, because the pair weights
            // read it back from the record.
            record->area_weight = act_compute_area_weight_node_for_collapse(node, record);
        }
    }
    array_t* pairs = array_make(act_collapsible_pair_t*, 0);
    foreach_node(network, gen, node) {
        if (node_type(node) != NODE_INTERNAL)
            continue;
        array_t* node_pairs = act_compute_area_delay_weight_node_for_collapse(
            node, act_cost_of(node, cost_table), cost_table, mode);
        array_append(pairs, node_pairs);
        // Only the per-node array goes; the pairs it pointed to now belong to the combined array.
        array_free(node_pairs);
    }
    return pairs;
}

/* topological indices */

st_table_t* act_assign_topol_indices_network(network_t* network) {
    st_table_t* table = st_init_table(strcmp, st_strhash);
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        act_topol_t* entry = ALLOC(act_topol_t, 1);
        // The entry's own copy of the name is also the table key, so key and entry must be
        // released together.
        entry->name = util_strsav(node_long_name(array_item(node_t*, order, i)));
        // Depth-first position: a fanin has a smaller index than its fanouts.
        entry->index = i;
        st_insert(table, entry->name, (char*)entry);
    }
    array_free(order);
    return table;
}

int act_topol_compare_function(const void* a, const void* b) {
    // Indices are never negative, so the subtraction cannot overflow.
    return (*(act_topol_t* const*)a)->index - (*(act_topol_t* const*)b)->index;
}

array_t* act_topol_sort_fanins(node_t* node, st_table_t* topol_table, network_t* network) {
    std::vector<act_topol_t*> entries;
    for (int i = 0; i < node_num_fanin(node); i++) {
        char* entry = nullptr;
        // Each fanin needs an entry under its current long name, since the sort reads the index
        // through this pointer.
        st_lookup(topol_table, node_long_name(node_get_fanin(node, i)), &entry);
        entries.push_back((act_topol_t*)entry);
    }
    // The comparison function expects pointers to array elements, as qsort passes them, so the
    // addresses of the two parameters are handed over.
    std::stable_sort(entries.begin(), entries.end(), [](act_topol_t* a, act_topol_t* b) {
        return act_topol_compare_function(&a, &b) < 0;
    });
    array_t* fanins = array_make(node_t*, 0);
    // Nodes are found again by name, so the result holds whatever node bears that name in the
    // given network. The caller frees the array.
    for (act_topol_t* entry : entries)
        array_store_last(node_t*, fanins, network_find_node(network, entry->name));
    return fanins;
}

void free_topol_struct(act_topol_t* entry) {
    FREE(entry->name);
    FREE(entry);
}

int act_delete_topol_table_entry(char* key, char* value, char* arg) {
    (void)key;
    (void)arg;
    free_topol_struct((act_topol_t*)value);
    // In the st library this value is ST_DELETE: st_foreach drops the entry, whose key was freed
    // with the record.
    return 2;
}

// Empties the table but leaves the table itself for the caller to free.
void act_delete_topol_table_entries(st_table_t* topol_table) {
    st_foreach(topol_table, act_delete_topol_table_entry, nullptr);
}
