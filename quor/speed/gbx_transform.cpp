// The bypass transform's construction and driver: the bypasses to take
// (all by decreasing gain, or those on a minimum-weight cutset), the
// sensitisation condition and the multiplexer of each, and the passes
// repeated while the delay falls.
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <vector>

#include "decomp/decomp.h"
#include "error/error.h"
#include "maxflow/maxflow.h"
#include "network/network.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// Speeds up a network by letting a late signal skip a path: a multiplexer at the path's end takes
// the path's source directly whenever a change of it would travel the whole path.
// do_bypass_transform sets the mode flags and calls do_GBX, which runs one pass after another
// through do_gbx_transform or do_all_bypasses. A pass searches, hands the chosen bypasses to
// take_bypass one at a time, then clears the shared bypass list and tables. The node records must
// be built before a search, so the driver cleans them after a pass and rebuilds them before the
// next. It also keeps a copy of the network to restore when a pass gains nothing.
double latest_arrival(network_t* network) {
    double latest = 0.0;
    delay_latest_output(network, &latest);
    return latest;
}

// The network's nodes by id.
std::map<int, node_t*> nodes_by_id(network_t* network) {
    std::map<int, node_t*> nodes;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) nodes[node->id] = node;
    return nodes;
}

// The records are freed one by one first, so the list itself is destroyed without a free function.
// Clearing the pointer makes a second call return at once.
void free_bypass_list() {
    if (!bypasses)
        return;
    for (lsHandle_t* item = bypasses->first; item; item = item->next)
        free_bypass((gbx_bypass_t*)item->data);
    lsDestroy(bypasses, nullptr);
    bypasses = nullptr;
}

// Only search 1 picks the first routine; any other value picks the second.
lsList_t* find(network_t* network, double epsilon, double mux_estimate, int model, int search) {
    return search == 1 ? new_find_bypass_nodes(network, epsilon, mux_estimate, model)
                       : newer_find_bypass_nodes(network, epsilon, mux_estimate, model);
}

// The end of a pass: two-input gates again under the unit models when a
// multiplexer costs more than a gate, then a sweep.
void finish_pass(network_t* network, int model, double mux_delay) {
    // The multiplexer made by take_bypass is one node over the source, the condition and the
    // path's end. Splitting it into two-input gates makes the unit models charge more than one
    // gate for it; with a mux_delay of 1 or less it stays whole.
    if ((model == DELAY_MODEL_UNIT || model == DELAY_MODEL_UNIT_FANOUT) && mux_delay > 1)
        decomp_tech_network(network, 2, 2);
    network_sweep(network);
}

// The lead is a printf format and must hold exactly one %d, for the number taken.
void report_taken(int taken, int not_taken, const char* lead) {
    if (!gbx_verbose_mode)
        return;
    printf(lead, taken);
    if (not_taken)
        printf(" %d bypasses not taken\n", not_taken);
    else
        printf("\n");
}

// The timing and the node records of the network, from scratch.
void rebuild_records(network_t* network, int model) {
    // The old table is cleaned before the new one is built, since the network's nodes and arrivals
    // have changed since it was filled.
    gbx_clean_node_table(network);
    gbx_init_node_table(network, (delay_model_t)model);
}

void say(const char* text) {
    if (gbx_verbose_mode)
        printf("%s", text);
}

const char* outcome_text(int result) {
    switch (result) {
    case 1:
        return "Cutset found, bypasses taken.\n";
    case 2:
        return "Cutset not found, some bypasses taken.\n";
    case 3:
        return "Cutset not found, no bypasses taken.\n";
    default:
        return "No bypasses found\n";
    }
}

} // namespace

/* ---- one bypass ---- */

namespace {

// Whether p q is the zero function.
bool disjoint(node_t* p, node_t* q) {
    node_t* both = node_and(p, q);
    bool zero = node_function(both) == FUNC_ZERO;
    node_free(both);
    return zero;
}

// The phase in which a node v = prev p + prev' n + r passes a change of
// prev where it does (p xor n): 0 when v follows prev there (p' n = 0),
// 1 when it inverts it (p n' = 0); -1 when it never passes one (p = n) or
// its phase depends on its other inputs.
int sensitised_phase(node_t* p, node_t* n) {
    // Both tests look at functions, not at how the cover is written. With p = a and n = ab the
    // node reads prev in both phases, yet p'n is zero and pn' = ab' is not, so the answer is 0.
    // With p = a and n = b neither product is zero, and with p = n both are; equal answers give
    // -1.
    node_t* not_p = node_not(p);
    bool follows = disjoint(not_p, n);
    node_free(not_p);
    node_t* not_n = node_not(n);
    bool inverts = disjoint(p, not_n);
    node_free(not_n);
    if (follows == inverts)
        return -1;
    return inverts ? 1 : 0;
}

} // namespace

// The copy drops both names, so it can join a network that still holds the original under them.
node_t* node_my_dup(node_t* node) {
    node_t* copy = node_dup(node);
    node_name_free(copy->name);
    node_name_free(copy->short_name);
    return copy;
}

// Returns a new node, owned by the caller, that is f with h read in place of g; f itself is
// unchanged. Splitting f into p g + n g' + r and rebuilding it turns ga + g'b + c into ha + h'b +
// c. When g is not a fanin, the result is a plain copy of f.
node_t* replace_fanin(node_t* f, node_t* g, node_t* h) {
    if (node_get_fanin_index(f, g) < 0)
        return node_dup(f);
    node_t *p, *n, *r;
    node_algebraic_cofactor(f, g, &p, &n, &r);
    node_t* h_pos = node_literal(h, 1);
    node_t* h_neg = node_literal(h, 0);
    node_t* result;
    // A zero p or n drops its product, so h enters only in the phase that f used. If both are
    // zero, the result is just r.
    if (node_function(p) == FUNC_ZERO) {
        node_t* term = node_and(n, h_neg);
        result = node_or(term, r);
        node_free(term);
    } else if (node_function(n) == FUNC_ZERO) {
        node_t* term = node_and(p, h_pos);
        result = node_or(term, r);
        node_free(term);
    } else {
        node_t* first = node_and(p, h_pos);
        node_t* second = node_and(n, h_neg);
        node_t* both = node_or(first, second);
        result = node_or(both, r);
        node_free(first);
        node_free(second);
        node_free(both);
    }
    node_free(h_pos);
    node_free(h_neg);
    node_free(p);
    node_free(n);
    node_free(r);
    return result;
}

// Returns the root of the decomposed condition, now part of the network. The caller still owns the
// node it passed in and frees it.
node_t* add_opt_boolean_diff(node_t* condition, network_t* network, int model) {
    /* the condition alone, decomposed as speed_up decomposes a network */
    network_t* alone = network_create_from_node(condition);
    speed_options_t options{};
    speed_fill_options(&options, 0, nullptr);
    options.model = (delay_model_t)model;
    speed_set_delay_data(&options, 0);
    speed_init_decomp(alone, &options);

    /* its nodes copied into the network, fanins first */
    node_t* last = nullptr;
    // Fanins come before their readers in this order, so the copy field read below is already set,
    // and the last internal node copied is the root.
    array_t* order = network_dfs(alone);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node->type != NODE_INTERNAL)
            continue;
        node_t* copy = node_my_dup(node);
        for (int j = 0; j < node_num_fanin(node); j++) {
            node_t* fanin = node_get_fanin(node, j);
            // The small network has its own primary inputs, which stand for nodes of the large
            // one. They are matched by name, so those nodes must keep their names until this
            // point.
            if (fanin->type == NODE_PI) {
                copy->fanin[j] = network_find_node(network, node_long_name(fanin));
                if (!copy->fanin[j])
                    fail("speed/gbx", __LINE__, "Failed to retrieve the original node");
            } else {
                copy->fanin[j] = fanin->copy;
            }
        }
        node->copy = copy;
        // The fanins were redirected above, so the copy enters the network reading only nodes of
        // that network and none of the small one freed below.
        network_add_node(network, copy);
        last = copy;
    }
    array_free(order);
    network_free(alone);
    network_check(network);
    return last;
}

// Returns 1 when the bypass was built and 0 when it no longer fits. Both refusals come before the
// first change, so a 0 leaves the network as it was.
int take_bypass(gbx_bypass_t* bypass, network_t* network, int model, double mux_estimate,
                double mux_delay) {
    /* every node of the bypass still there */
    std::map<int, node_t*> present = nodes_by_id(network);
    // The path is looked up by id because the sweep that ends an earlier call may have deleted
    // nodes, which would leave stored pointers dangling.
    std::vector<node_t*> path;
    for (int id : *bypass->ids) {
        auto found = present.find(id);
        if (found == present.end())
            return 0;
        path.push_back(found->second);
    }
    // The first id is the signal that skips ahead; the rest are the nodes it would have crossed.
    // At least two ids are needed, since the code below reads both ends of what remains.
    node_t* first = path.front();
    path.erase(path.begin());

    /* and still a path: an earlier bypass of the same pass may have moved
       the readers of one of its nodes to its multiplexer. Taken anyway, its
       first node would lose its dependence on first while still feeding
       that multiplexer. */
    node_t* reader_of = first;
    for (node_t* v : path) {
        if (node_get_fanin_index(v, reader_of) < 0)
            return 0;
        reader_of = v;
    }
    if (print_bypass_mode) {
        printf("Taking Bypass");
        print_bypass(bypass);
    }

    /* the condition: a change of first travels along the whole path; and
       the path's parity where it does, from the functions as they are now:
       a node's cover may read its path fanin in both phases although the
       node passes a change in one phase only, which the search counts as
       inverting. Where an edge's phase depends on its side inputs alone,
       the search's parity stays. */
    node_t* condition = node_constant(1);
    node_t* prev = first;
    int inverting = 0;
    bool every_edge_definite = true;
    for (node_t* v : path) {
        node_t *p, *n, *r;
        node_algebraic_cofactor(v, prev, &p, &n, &r);
        int edge = sensitised_phase(p, n);
        every_edge_definite = every_edge_definite && edge >= 0;
        // Inversions cancel in pairs: edge phases 1, 0, 1 give parity 0. An indefinite edge adds
        // nothing here, but it makes the whole computed parity be discarded further down.
        inverting ^= edge > 0 ? 1 : 0;
        // A node passes a change of prev exactly where p and n differ and r is 0. For v = prev a +
        // c this gives a c'. The product over the path is the condition.
        node_t* differ = node_xor(p, n);
        node_t* blocked = node_not(r);
        node_t* passes = node_and(differ, blocked);
        node_t* next = node_and(condition, passes);
        for (node_t* done : {p, n, r, differ, blocked, passes, condition})
            node_free(done);
        condition = next;
        prev = v;
    }
    // A condition of three or more fanins is decomposed for speed and its original freed; a
    // smaller one goes into the network as it is and belongs to it from then on.
    if (node_num_fanin(condition) >= 3) {
        node_t* built = add_opt_boolean_diff(condition, network, model);
        node_free(condition);
        condition = built;
    } else {
        network_add_node(network, condition);
    }
    network_check(network);

    /* the multiplexer, and a copy of the path for it when the path has
       other readers */
    node_t* last = path.back();
    // Tying off the path's first node changes what the path computes while the condition is 1,
    // which other readers must not see. With copies, they keep reading the original nodes.
    bool shared = false;
    for (node_t* v : path)
        shared = shared || node_num_fanout(v) >= 2;
    std::vector<node_t*> used = path;
    if (shared) {
        for (size_t i = 0; i < path.size(); i++) {
            node_t* copy = node_my_dup(path[i]);
            // The first copy goes on reading the source; later ones must read the copy before
            // them. Going upwards guarantees that used[i - 1] is already that copy.
            if (i > 0)
                for (int j = 0; j < copy->nin; j++)
                    if (copy->fanin[j] == path[i - 1])
                        copy->fanin[j] = used[i - 1];
            network_add_node(network, copy);
            used[i] = copy;
        }
    }
    if (!every_edge_definite)
        inverting = bypass->inverting;
    // The multiplexer is source·condition + through·condition'. On an inverting path the source
    // enters complemented, because the path's end equals first' while the condition holds.
    node_t* source = node_literal(first, inverting ? 0 : 1);
    node_t* select = node_literal(condition, 1);
    node_t* hold = node_literal(condition, 0);
    node_t* through = node_literal(used.back(), 1);
    node_t* taken = node_and(source, select);
    node_t* kept = node_and(through, hold);
    node_t* mux = node_or(taken, kept);
    for (node_t* done : {source, select, hold, through, taken, kept})
        node_free(done);
    // The multiplexer must be in the network before the readers move to it. The loop below skips
    // it because on an unshared path it reads last itself, and patching it would make it its own
    // fanin.
    network_add_node(network, mux);
    if (!network_check(network))
        printf("%s", error_string());

    /* the readers of the path's end read the multiplexer */
    for (node_t* fanout : node_fanouts(last))
        if (fanout != mux)
            node_patch_fanin(fanout, last, mux);

    /* the path's first node no longer depends on first */
    node_t* start = used.front();
    node_t *p, *n, *r;
    node_algebraic_cofactor(start, first, &p, &n, &r);
    // Either constant is correct: when the condition is 1 the multiplexer ignores the path, and
    // when it is 0 some edge blocks the change. The value is picked to simplify the start node. A
    // p or n of 1 makes the node constant 1, and a zero p or n removes the other product. For
    // first·a + c, p is a and n is 0, so the value 0 leaves just c.
    int value;
    if (node_function(p) == FUNC_ONE)
        value = 1;
    else if (node_function(n) == FUNC_ONE)
        value = 0;
    else if (node_function(p) == FUNC_ZERO)
        value = 1;
    else
        value = node_function(n) != FUNC_ZERO ? 1 : 0;
    node_free(p);
    node_free(n);
    node_free(r);
    node_t* constant = node_constant(value);
    network_add_node(network, constant);
    // Only the start node is cut off from first; the multiplexer, the condition and other readers
    // may still use it.
    node_patch_fanin(start, first, constant);
    // The id is saved because the sweep may remove or absorb the multiplexer, after which its
    // pointer could not be read.
    int mux_id = mux->id;
    network_sweep(network);

    std::map<int, node_t*> after = nodes_by_id(network);
    auto found = after.find(mux_id);
    if (found != after.end() && mux_estimate == 1.0 && mux_delay > 1 &&
        node_num_fanin(found->second) >= 3 && gbx_verbose_mode)
        printf("Mux has more than 2 inputs");
    return 1;
}

/* ---- passes ---- */

int bypass_compare(const void* a, const void* b) {
    // The arguments point to bypass pointers, as for qsort. The result is negative when the first
    // bypass outweighs the second by at least 1, so heavier ones come first: 7 against 4 gives -3.
    const gbx_bypass_t* x = *(gbx_bypass_t* const*)a;
    const gbx_bypass_t* y = *(gbx_bypass_t* const*)b;
    return (int)(y->weight - x->weight);
}

// The less slack, the higher the bucket. With epsilon 2, slack 0 falls in bucket 2, slack 0.5 in
// bucket 1 and slack 2 in bucket 0. The clamp keeps negative slacks in the last bucket, so the
// index fits an array of last + 1 entries.
int gbx_bucket_of(double slack, double epsilon) {
    int last = (int)std::floor(epsilon + 0.5);
    int bucket = (int)std::floor(epsilon - slack);
    return std::min(std::max(bucket, 0), last);
}

// One node of a bucket outweighs all nodes of the lower buckets together plus base - 1. Sizes 2
// and 3 with base 10 give weights 10 and 30, since 9 + 2·10 = 29.
std::vector<int> gbx_bucket_weights(const std::vector<int>& sizes, long long base) {
    std::vector<int> weights(sizes.size());
    long long total = base - 1;
    long long weight = base;
    for (size_t i = 0; i < sizes.size(); i++) {
        weights[i] = (int)std::min(weight, (long long)INT_MAX);
        total += (long long)sizes[i] * weights[i];
        // Weights stop growing at INT_MAX, and from there on buckets may share a weight. The sums
        // are kept in long long so they can pass that limit without overflow.
        weight = total >= INT_MAX ? INT_MAX : total + 1;
    }
    return weights;
}

// Returns 0 when the search finds nothing, 3 when no bypass on the cut could be taken, 2 when some
// were taken but the cut also crosses a zero-slack node without a bypass, and 1 otherwise.
int do_gbx_transform(network_t* network, double epsilon, double mux_estimate, int model, int search,
                     double mux_delay) {
    lsList_t* found = find(network, epsilon, mux_estimate, model, search);
    if (lsLength(found) == 0) {
        clean_global_tables();
        free_bypass_list();
        return 0;
    }

    /* the bypasses' costs: heavier bypasses cost less */
    double heaviest = -1e30;
    int count = 0;
    for (lsHandle_t* item = found->first; item; item = item->next, count++)
        heaviest = std::max(heaviest, ((gbx_bypass_t*)item->data)->weight);
    double w_top = 1 + heaviest;
    long long largest_cost = 0;
    for (lsHandle_t* item = found->first; item; item = item->next) {
        gbx_bypass_t* bypass = (gbx_bypass_t*)item->data;
        // Costs start at 1 for the heaviest bypass, so the cut prefers it and none is free.
        // Weights 5 and 3 give w_top 6 and costs 1 and 3.
        bypass->cost = (int)(w_top + 0.5 - bypass->weight);
        largest_cost = std::max(largest_cost, (long long)bypass->cost);
    }
    // This bounds the cost of all bypasses together. With costs 1 and 3 it is 6, so a node
    // weighing k + 1 = 7 is dearer than cutting both.
    long long k = largest_cost * count;

    /* node weights: bypass ends their cost, critical nodes by bucket, the
       rest above all bypasses */
    st_table_t* weights = st_init_table(st_ptrcmp, st_ptrhash);
    int last_bucket = (int)std::floor(epsilon + 0.5);
    std::vector<std::vector<node_t*>> buckets(last_bucket + 1);
    int relaxed = 0;
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        char* value;
        if (st_lookup(bypass_table, (char*)node, &value)) {
            st_insert(weights, (char*)node, (char*)(intptr_t)((gbx_bypass_t*)value)->cost);
            continue;
        }
        if (node->type == NODE_PI || node->type == NODE_PO)
            continue;
        // The worse of the rising and falling slack decides how critical a node is.
        double slack = std::min(delay_slack_time(node).rise, delay_slack_time(node).fall);
        if (slack <= epsilon) {
            buckets[gbx_bucket_of(slack, epsilon)].push_back(node);
        } else {
            st_insert(weights, (char*)node, (char*)(intptr_t)std::min(k + 1, (long long)INT_MAX));
            relaxed++;
        }
    }
    array_free(order);
    std::vector<int> sizes;
    for (const auto& bucket : buckets)
        sizes.push_back((int)bucket.size());
    // The base exceeds the relaxed nodes and the bypasses combined: with k = 6 and two relaxed
    // nodes it is 3·7 = 21 against 2·7 + 6 = 20. It needs the final relaxed count, so critical
    // nodes wait in buckets until the walk is over.
    std::vector<int> bucket_weight = gbx_bucket_weights(sizes, (relaxed + 1) * (k + 1));
    for (size_t b = 0; b < buckets.size(); b++)
        for (node_t* node : buckets[b])
            st_insert(weights, (char*)node, (char*)(intptr_t)bucket_weight[b]);

    /* the cut, and the bypasses on it */
    array_t* cut = cutset_interface(network, weights, 1073741824);
    // The cut is read completely, slacks included, before any bypass is taken, because take_bypass
    // rewires and sweeps the network and may delete nodes that the cut still names.
    std::vector<gbx_bypass_t*> on_cut;
    bool incomplete = false;
    for (int i = 0; i < array_length(cut); i++) {
        node_t* node = array_item(node_t*, cut, i);
        char* value;
        if (st_lookup(bypass_table, (char*)node, &value))
            on_cut.push_back((gbx_bypass_t*)value);
        else if (std::min(delay_slack_time(node).rise, delay_slack_time(node).fall) == 0.0)
            incomplete = true;
    }
    array_free(cut);
    st_free_table(weights);
    int taken = 0, not_taken = 0;
    for (gbx_bypass_t* bypass : on_cut) {
        if (take_bypass(bypass, network, model, mux_estimate, mux_delay))
            taken++;
        else
            not_taken++;
    }
    report_taken(taken, not_taken, "%d bypasses taken");
    // The tables and the list go only after the last take_bypass, which reads the bypass records
    // they hold.
    clean_global_tables();
    free_bypass_list();
    finish_pass(network, model, mux_delay);
    if (taken == 0)
        return 3;
    return incomplete ? 2 : 1;
}

// Returns 1 as soon as the search found a bypass, even if none could be taken, so the driver
// relies on the measured delay. The parameters are ordered differently from do_gbx_transform, and
// a mix-up of int and double would convert silently.
int do_all_bypasses(network_t* network, double epsilon, double mux_estimate, double mux_delay,
                    int model, int search) {
    lsList_t* found = find(network, epsilon, mux_estimate, model, search);
    if (lsLength(found) == 0) {
        clean_global_tables();
        free_bypass_list();
        return 0;
    }
    // The order matters because taking one bypass can break the path of a later one; the heavier
    // ones therefore get the first chance.
    std::vector<gbx_bypass_t*> ordered;
    for (lsHandle_t* item = found->first; item; item = item->next)
        ordered.push_back((gbx_bypass_t*)item->data);
    std::stable_sort(ordered.begin(), ordered.end(), [](gbx_bypass_t* a, gbx_bypass_t* b) {
        return bypass_compare(&a, &b) < 0;
    });
    int taken = 0, not_taken = 0;
    for (gbx_bypass_t* bypass : ordered) {
        if (take_bypass(bypass, network, model, mux_estimate, mux_delay))
            taken++;
        else
            not_taken++;
    }
    report_taken(taken, not_taken, " %d bypasses taken");
    clean_global_tables();
    free_bypass_list();
    finish_pass(network, model, mux_delay);
    return 1;
}

/* ---- the driver ---- */

int do_bypass_transform(network_t** network, double epsilon, int eps_from_target, double mux_delay,
                        int model, int search, int verbose, int use_cutset) {
    start_node_mode = 1;
    gbx_verbose_mode = verbose ? 1 : 0;
    print_bypass_mode = verbose ? 1 : 0;
    // No target is passed, so do_GBX aims at half the starting delay.
    do_GBX(network, eps_from_target, epsilon, search, mux_delay, 0.0, 0, model, use_cutset);
    return 0;
}

// The network comes by double pointer because undoing a pass frees it and puts the saved copy in
// its place. Node pointers a caller held from before may then be dead.
int do_GBX(network_t** network, int eps_from_target, double epsilon, int search, double mux_delay,
           double target, int target_given, int model, int use_cutset) {
    /* two-input gates under the unit models, then the records */
    if (model == DELAY_MODEL_UNIT || model == DELAY_MODEL_UNIT_FANOUT)
        decomp_tech_network(*network, 2, 2);
    network_sweep(*network);
    gbx_node_table = nullptr;
    gbx_init_node_table(*network, (delay_model_t)model);

    double delay = latest_arrival(*network);
    if (!target_given)
        target = delay * 0.5;
    // Epsilon becomes the whole excess over the target, so nodes with slack up to that amount
    // count as critical.
    if (eps_from_target)
        epsilon = delay - target;
    // The estimate steers only the search and may be lowered on a retry, while mux_delay keeps the
    // real cost for building and finishing.
    double mux_estimate = mux_delay;
    while (delay > target) {
        /* a pass on the network, its copy saved */
        double old_delay = delay;
        // With a given target epsilon follows the remaining excess. Otherwise it can only shrink,
        // so a halving by a last shot lasts: after 5 is cut to 2.5, an excess of 4 still leaves
        // 2.5.
        if (eps_from_target)
            epsilon = target_given ? delay - target : std::min(epsilon, delay - target);
        if (gbx_verbose_mode)
            printf("Searching for bypasses, delay = %f\n", delay);
        network_t* saved = network_dup(*network);
        int result = use_cutset
                         ? do_gbx_transform(*network, epsilon, mux_estimate, model, search, mux_delay)
                         : do_all_bypasses(*network, epsilon, mux_estimate, mux_delay, model, search);
        // The records are dropped while the network they describe still exists, and the arrivals
        // are traced again because the pass changed the gates.
        gbx_clean_node_table(*network);
        delay_trace(*network, (delay_model_t)model);
        delay = latest_arrival(*network);
        if (delay <= target) {
            if (gbx_verbose_mode && target_given)
                printf("Success! sped up the network to the target\n");
            network_free(saved);
            return 0;
        }

        /* a pass that did not lower the delay is undone */
        if (delay >= old_delay && (result == 1 || result == 2)) {
            say("No improvement - rejecting changes\n");
            network_free(*network);
            *network = saved;
            // The saved copy is now the current network, so this name must let go of it before the
            // free below.
            saved = nullptr;
            delay = old_delay;
            // A rejected full pass is treated like an empty search, which leads to the retry with
            // a cheaper multiplexer. A rejected partial pass keeps its 2 and goes to the smaller
            // epsilon.
            if (result == 1)
                result = 0;
        }
        network_free(saved);

        if (result == 1) {
            if (gbx_verbose_mode)
                printf(use_cutset ? "Cutset found, bypasses taken.  Gain %f should be > 0\n"
                                  : "Bypasses taken.  Gain %f\n",
                       old_delay - delay);
            // The records were cleaned after the pass, and the next search needs them.
            rebuild_records(*network, model);
            continue;
        }

        /* the last shots: a smaller epsilon, or a cheaper multiplexer */
        int last_shot;
        if (result == 2 || result == 3) {
            if (result == 2) {
                say("Cutset not found, some bypasses taken.\n");
                if (gbx_verbose_mode)
                    printf("Delay is %f\n", delay);
            } else {
                say("Cutset not found, no bypasses taken.\n");
            }
            // Epsilon is halved only when both it and the target were derived here, and only while
            // it is above 1: 3 becomes 1.5, then 0.75, and the next failure gives up.
            if (!target_given && eps_from_target && epsilon > 1) {
                epsilon /= 2;
                say("Trying again with smaller epsilon\n");
            } else {
                say("Giving up\n");
                gbx_clean_node_table(*network);
                return 0;
            }
            rebuild_records(*network, model);
            saved = network_dup(*network);
            // Results 2 and 3 come only from the cutset pass, so the retry uses it without testing
            // use_cutset.
            last_shot = do_gbx_transform(*network, epsilon, mux_estimate, model, search, mux_delay);
            say(outcome_text(last_shot));
        } else {
            say("No bypasses found,");
            // With an estimate already at 1 or less the retry at 1.0 would not be any more
            // optimistic, so the driver stops.
            if (delay != old_delay || mux_estimate <= 1) {
                say(" giving up\n");
                gbx_clean_node_table(*network);
                return 0;
            }
            say(" trying again with smaller estimated mux delay\n");
            saved = network_dup(*network);
            rebuild_records(*network, model);
            last_shot =
                use_cutset ? do_gbx_transform(*network, epsilon, 1.0, model, search, mux_delay)
                           : do_all_bypasses(*network, epsilon, 1.0, mux_delay, model, search);
            // The estimate of 1.0 serves this one shot; if it succeeds, later passes search with
            // 2.0.
            mux_estimate = 2.0;
        }
        gbx_clean_node_table(*network);
        delay_trace(*network, (delay_model_t)model);
        double shot_delay = latest_arrival(*network);
        if (result == 0 && last_shot == 1 && gbx_verbose_mode)
            printf(use_cutset ? "Cutset found, bypasses taken.  Gain %f should be > 0\n"
                              : "Bypasses taken.  Gain %f\n",
                   delay - shot_delay);
        else if (result == 0)
            say(outcome_text(last_shot));
        // The shot must beat the delay left by the pass before it; an equal delay counts as a miss
        // and brings back the copy taken just before the shot. The records were already cleaned
        // above.
        if (shot_delay >= delay) {
            say("Last shot missed, quitting\n");
            network_free(*network);
            *network = saved;
            return 0;
        }
        say("Last Shot hit, kicking the can again\n");
        network_free(saved);
        delay = shot_delay;
        rebuild_records(*network, model);
    }
    // Reached when the target is met by a last shot or was met from the start; in both cases the
    // records are still in place.
    gbx_clean_node_table(*network);
    return 0;
}
