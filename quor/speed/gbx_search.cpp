// The bypass transform's timing records of the nodes, its bypass records,
// and the two searches for paths that a critical signal may skip: the
// older one follows single critical fanouts, the newer one branches.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "network/network.h"
#include "speed/speed_internal.h"
#include "util/util.h"

// Records slack, weight and phase for the fanin edges of a traced network, then uses them to find
// chains of nodes whose delay fits within the slack or arrival margin of their side inputs.
// gbx_init_node_table must run before either search, because gbx_record reads the table it builds.
// find_bypasses resets the result globals and hands possible first edges to one of two tracers.
// Both begin with start_trace and end in keep_bypass, which either frees a bypass or registers it
// in bypasses and, by last node, in bypass_table.
delay_model_t gbx_delay_model = DELAY_MODEL_UNIT;
// Owns the node records from gbx_init_node_table until gbx_clean_node_table, which frees them and
// sets this back to null.
st_table_t* gbx_node_table = nullptr;
lsList_t* bypasses = nullptr;
// Holds pointers to bypasses keyed by their last node; freeing the table frees none of them.
st_table_t* bypass_table = nullptr;
int start_node_mode = 0;
int gbx_verbose_mode = 0;
int print_bypass_mode = 0;

namespace {

double later_edge(delay_time_t t) { return std::max(t.rise, t.fall); }

// The codes index the phase names in print_node_bp_record, so the two must stay in step. A primary
// output counts as positive.
int phase_code(node_t* node, node_t* fanin) {
    if (node->type == NODE_PO)
        return 0;
    switch (node_input_phase(node, fanin)) {
    case PHASE_POS_UNATE:
        return 0;
    case PHASE_NEG_UNATE:
        return 1;
    case PHASE_BINATE:
        return 2;
    default:
        return 3;
    }
}

// The latest arrival among the node's fanins other than `except`.
double latest_other_fanin(node_t* node, node_t* except) {
    // Remains -10000 when there is no other fanin, so a margin taken against it is huge and a lone
    // input does not limit a path.
    double latest = -10000.0;
    for (int i = 0; i < node_num_fanin(node); i++) {
        node_t* fanin = node_get_fanin(node, i);
        if (fanin != except)
            latest = std::max(latest, later_edge(delay_arrival_time(fanin)));
    }
    return latest;
}

int fanin_position(node_t* node, node_t* fanin) { return node_get_fanin_index(node, fanin); }

bool is_unate(int phase) { return phase == 0 || phase == 1; }

void toggle_parity(gbx_bypass_t* bypass, int phase) {
    // For codes 0 and 1 this is an exclusive or: an inverting edge on an inverting bypass gives 0.
    bypass->inverting = phase != bypass->inverting ? 1 : 0;
}

void add_path_node(gbx_bypass_t* bypass, node_t* node) {
    // The list, the ids and last must change together. The ids hold one entry more than the list,
    // because new_bypass starts them with the first node.
    lsNewEnd(bypass->nodes, (lsGeneric)node, nullptr);
    bypass->ids->push_back(node->id);
    bypass->last = node;
}

// Keeps a traced bypass when it gains and beats any bypass recorded for
// the same last node; frees it otherwise.
void keep_bypass(gbx_bypass_t* bypass, double mux_delay, bool announce_replacement) {
    // The multiplexer's delay is charged once, at the end of the trace: weight 3 with a delay of 1
    // leaves a gain of 2. The bypass is freed or registered here, so the caller must not touch it
    // afterwards.
    bypass->weight -= mux_delay;
    if (bypass->weight <= 0) {
        free_bypass(bypass);
        return;
    }
    char* value;
    if (st_lookup(bypass_table, (char*)bypass->last, &value)) {
        // On equal weight the bypass already recorded stays and the new one is freed.
        if (((gbx_bypass_t*)value)->weight >= bypass->weight) {
            free_bypass(bypass);
            return;
        }
        if (announce_replacement)
            printf("Debug - Need to delete previous bypass");
    }
    register_bypass(bypass);
}

// The start of a trace from the edge (fanin, node): the bypass of the
// first edge, or null when the edge cannot start one.
gbx_bypass_t* start_trace(node_t* node, node_t* fanin, int model, double* edge_slack,
                          double* side) {
    gbx_bp_record_t* record = gbx_record(node);
    int k = fanin_position(node, fanin);
    double s = record->fanin_slack[k];
    double w = record->fanin_weight[k];
    *side = 1e29;
    for (int i = 0; i < node_num_fanin(node); i++)
        if (i != k)
            *side = std::min(*side, record->fanin_slack[i]);
    double margin;
    // In this mode a small node may start a trace even when its edge weighs more than the slack
    // gap. The gap must be above zero and gets 1 added: side 1.5 and s 1 give a margin of 1.5.
    if (start_node_mode && (model == DELAY_MODEL_UNIT || model == DELAY_MODEL_UNIT_FANOUT) &&
        node_num_fanin(node) <= 2) {
        if (*side - s <= 0)
            return nullptr;
        margin = *side - s + 1;
    } else {
        // Here the side inputs must have at least the edge's delay to spare: side 3 and s 1 give a
        // margin of 2, enough for a weight of 2 but not 2.5.
        margin = *side - s;
        if (margin < w)
            return nullptr;
    }
    *edge_slack = s;
    return new_bypass(fanin, node, w, margin, record->fanin_phase[k]);
}

lsList_t* find_bypasses(network_t* network, double eps, double mux_delay, int model,
                        void (*trace)(node_t*, node_t*, double, double, int)) {
    // Frees the table of the last search but not the list that search returned, which is left to
    // its caller.
    clean_global_tables();
    bypass_table = st_init_table(st_ptrcmp, st_ptrhash);
    bypasses = lsCreate();
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* p = array_item(node_t*, order, i);
        if (p->type == NODE_PO || gbx_record(p)->slack > eps)
            continue;
        for (node_t* q : node_fanouts(p)) {
            if (q->type == NODE_PO)
                continue;
            gbx_bp_record_t* record = gbx_record(q);
            // A node has one path_fanin, so it can start a trace from that fanin alone. The phase
            // must be unate because start_trace stores it directly as the inverting flag.
            if (record->slack > eps || record->path_fanin != p ||
                !is_unate(record->fanin_phase[fanin_position(q, p)]))
                continue;
            trace(q, p, eps, mux_delay, model);
        }
    }
    array_free(order);
    return bypasses;
}

} // namespace

/* ---- node records ---- */

gbx_bp_record_t* new_node_bp_record(node_t* node) {
    // Needs a finished delay trace, since the slack, required and arrival times are read from it.
    gbx_bp_record_t* record = ALLOC(gbx_bp_record_t, 1);
    *record = gbx_bp_record_t{};
    record->slack = std::min(delay_slack_time(node).rise, delay_slack_time(node).fall);
    // A primary input keeps null arrays, which print_node_bp_record tests for.
    if (node->type == NODE_PI)
        return record;

    int n = node_num_fanin(node);
    record->fanin_slack = ALLOC(double, n > 0 ? n : 1);
    record->fanin_weight = ALLOC(double, n > 0 ? n : 1);
    record->fanin_phase = ALLOC(int, n > 0 ? n : 1);
    delay_time_t required = delay_required_time(node);
    double smallest = 1e30, second = 1e30;
    for (int i = 0; i < n; i++) {
        node_t* fanin = node_get_fanin(node, i);
        delay_time_t d = delay_node_pin(node, i, gbx_delay_model);
        delay_time_t a = delay_arrival_time(fanin);
        int phase = phase_code(node, fanin);
        double slack;
        if (phase == 0)
            slack = std::min(required.rise - d.rise - a.rise, required.fall - d.fall - a.fall);
        else if (phase == 1)
            slack = std::min(required.rise - d.fall - a.rise, required.fall - d.rise - a.fall);
        else {
            // A binate or unknown phase pairs the earlier required time with the larger delay.
            // Required (10, 8), delay (3, 1) and arrival (4, 1) give m = 5 and slack 1, where a
            // positive phase would give 3.
            double m = std::min(required.rise, required.fall) - std::max(d.rise, d.fall);
            slack = std::min(m - a.rise, m - a.fall);
        }
        record->fanin_slack[i] = slack;
        record->fanin_weight[i] = std::max(d.rise, d.fall);
        record->fanin_phase[i] = phase;

        /* the smallest edge slack (a later fanin wins a tie) and the next */
        if (slack <= smallest) {
            // The old smallest must move to second before it is overwritten.
            second = smallest;
            smallest = slack;
            record->path_fanin = fanin;
        } else if (slack < second) {
            second = slack;
        }
    }
    // Slacks 2, 5, 2 end with smallest and second both 2, so the value is 0, which path_fanouts
    // rejects. A single fanin gets a value near 1e29, as no side input limits it.
    if (n >= 2)
        record->off_path_slack = second - smallest;
    else if (n == 1)
        record->off_path_slack = 1e29 - record->fanin_slack[0];
    return record;
}

gbx_bp_record_t* gbx_record(node_t* node) {
    // Stays null for a node that was not in the network when the table was built. The searches
    // dereference the result, so build the table again after adding nodes.
    char* value = nullptr;
    st_lookup(gbx_node_table, (char*)node, &value);
    return (gbx_bp_record_t*)value;
}

void gbx_init_node_table(network_t* network, delay_model_t model) {
    // Set before the records are made, because new_node_bp_record reads it for pin delays, and
    // those must match the model of the trace.
    gbx_delay_model = model;
    delay_trace(network, model);
    gbx_node_table = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        st_insert(gbx_node_table, (char*)node, (char*)new_node_bp_record(node));
    }
    array_free(order);
}

void gbx_clean_node_table(network_t*) {
    // Makes a second call harmless.
    if (!gbx_node_table)
        return;
    st_generator_t* walk = st_init_gen(gbx_node_table);
    char *key, *value;
    while (st_gen(walk, &key, &value))
        destroy_bp_record((gbx_bp_record_t*)value);
    st_free_gen(walk);
    st_free_table(gbx_node_table);
    gbx_node_table = nullptr;
}

void destroy_bp_record(gbx_bp_record_t* record) {
    FREE(record->fanin_slack);
    FREE(record->fanin_weight);
    FREE(record->fanin_phase);
    FREE(record);
}

double retrieve_slack(node_t* node, node_t* fanin) {
    // The position is used directly as an index, so fanin must really feed node, and node must not
    // be a primary input; the same holds for the weight and phase lookups below.
    return gbx_record(node)->fanin_slack[fanin_position(node, fanin)];
}

double gbx_weight(node_t* node, node_t* fanin) {
    return gbx_record(node)->fanin_weight[fanin_position(node, fanin)];
}

int retrieve_phase(node_t* node, node_t* fanin) {
    return gbx_record(node)->fanin_phase[fanin_position(node, fanin)];
}

void print_node_bp_record(node_t* node, gbx_bp_record_t* record) {
    static const char* const phases[] = {"positive", "negative", "binate", "unknown"};
    printf("Printing record for node %s.  Slack %f mark %d.  Path fanin %s, off-path slack %f\n",
           node_name(node), record->slack, record->mark,
           record->path_fanin ? node_name(record->path_fanin) : "none", record->off_path_slack);
    for (int i = 0; record->fanin_slack && i < node_num_fanin(node); i++)
        printf("fanin %s slack %f weight %f phase %s\n", node_name(node_get_fanin(node, i)),
               record->fanin_slack[i], record->fanin_weight[i], phases[record->fanin_phase[i] & 3]);
}

/* ---- bypass records ---- */

gbx_bypass_t* new_bypass(node_t* first, node_t* node, double weight, double slack, int inverting) {
    // The struct comes from ALLOC but ids from new, so release it through free_bypass, which
    // matches both.
    gbx_bypass_t* bypass = ALLOC(gbx_bypass_t, 1);
    *bypass = gbx_bypass_t{};
    bypass->first = first;
    bypass->weight = weight;
    bypass->slack = slack;
    bypass->path_margin = slack;
    bypass->inverting = inverting;
    bypass->first_arrival = later_edge(delay_arrival_time(first));
    bypass->side_arrival = latest_other_fanin(node, first);
    bypass->nodes = lsCreate();
    // The first node appears in ids but not in nodes, which begins with the node it feeds.
    bypass->ids = new std::vector<int>{first->id};
    add_path_node(bypass, node);
    return bypass;
}

gbx_bypass_t* bypass_copy(gbx_bypass_t* bypass) {
    gbx_bypass_t* copy = ALLOC(gbx_bypass_t, 1);
    *copy = *bypass;
    // The struct assignment copied the pointers, so the list and ids are rebuilt; otherwise
    // freeing one bypass would destroy the other's path.
    copy->nodes = lsCreate();
    for (lsHandle_t* item = bypass->nodes->first; item; item = item->next)
        lsNewEnd(copy->nodes, item->data, nullptr);
    copy->ids = new std::vector<int>(*bypass->ids);
    return copy;
}

gbx_bypass_t* bypass_dup(gbx_bypass_t* bypass) { return bypass_copy(bypass); }

void free_bypass(gbx_bypass_t* bypass) {
    // Drops the list alone; the network nodes it names are untouched.
    lsDestroy(bypass->nodes, nullptr);
    delete bypass->ids;
    FREE(bypass);
}

gbx_bp_record_t* bypass_new_add_node(gbx_bypass_t* bypass, node_t* next, node_t* prev) {
    gbx_bp_record_t* record = gbx_record(next);
    int k = fanin_position(next, prev);
    if (node_num_fanout(prev) >= 2)
        bypass->multi_fanout = prev;
    // Lowers the margin to what this step allows: if prev arrives at 6 and the latest other fanin
    // at 2, a margin of 5 becomes 4.
    bypass->path_margin = std::min(
        bypass->path_margin, later_edge(delay_arrival_time(prev)) - latest_other_fanin(next, prev));
    bypass->weight += record->fanin_weight[k];
    toggle_parity(bypass, record->fanin_phase[k]);
    bypass->slack = std::min(bypass->slack, record->off_path_slack);
    add_path_node(bypass, next);
    return record;
}

gbx_bp_record_t* bypass_add_node(gbx_bypass_t* bypass, node_t* next, node_t* prev,
                                 double edge_weight) {
    gbx_bp_record_t* record = gbx_record(next);
    if (node_num_fanout(prev) > 1)
        bypass->multi_fanout = prev;
    // Takes the weight from the caller and leaves path_margin unchanged, unlike
    // bypass_new_add_node.
    bypass->weight += edge_weight;
    toggle_parity(bypass, record->fanin_phase[fanin_position(next, prev)]);
    bypass->slack = std::min(bypass->slack, record->off_path_slack);
    add_path_node(bypass, next);
    return record;
}

void register_bypass(gbx_bypass_t* bypass) {
    st_insert(bypass_table, (char*)bypass->last, (char*)bypass);
    lsNewBegin(bypasses, (lsGeneric)bypass, nullptr);
    // Marks the nodes on the path; the first node is not in the list and so is not marked through
    // it.
    for (lsHandle_t* item = bypass->nodes->first; item; item = item->next)
        gbx_record((node_t*)item->data)->mark = 1;
}

void print_bypass(gbx_bypass_t* bypass) {
    printf("%s Bypass: weight %f nodes %d first node %s last node %s\n",
           bypass->inverting ? "Inverting" : "Noninverting", bypass->weight,
           lsLength(bypass->nodes), node_name(bypass->first), node_name(bypass->last));
    printf("Nodes: ");
    for (lsHandle_t* item = bypass->nodes->first; item; item = item->next)
        printf("%s ", node_name((node_t*)item->data));
    printf("\n");
}

void clean_global_tables() {
    if (bypass_table)
        st_free_table(bypass_table);
    bypass_table = nullptr;
}

/* ---- searches ---- */

node_t* path_fanout(node_t* node, double eps) {
    node_t* found = nullptr;
    for (node_t* fanout : node_fanouts(node)) {
        gbx_bp_record_t* record = gbx_record(fanout);
        // Tested before the slack, so even a fanout that is not critical ends the path if its
        // worst edge comes from another fanin.
        if (record->path_fanin != node)
            return nullptr;
        if (record->slack > eps)
            continue;
        // A second critical fanout also gives null, which keeps the older search to a single path.
        if (fanout->type == NODE_PO || !is_unate(record->fanin_phase[fanin_position(fanout, node)]) ||
            found)
            return nullptr;
        found = fanout;
    }
    return found;
}

lsList_t* path_fanouts(node_t* node, double eps) {
    // The caller must destroy the list, which is empty rather than null when nothing qualifies.
    lsList_t* list = lsCreate();
    for (node_t* fanout : node_fanouts(node)) {
        if (fanout->type == NODE_PO)
            continue;
        gbx_bp_record_t* record = gbx_record(fanout);
        int k = fanin_position(fanout, node);
        if (record->fanin_slack[k] <= eps && is_unate(record->fanin_phase[k]) &&
            record->path_fanin == node && record->off_path_slack != 0)
            lsNewEnd(list, (lsGeneric)fanout, nullptr);
    }
    return list;
}

int bypass_is_extensible(gbx_bypass_t* bypass, node_t* next, node_t* prev, double edge_weight) {
    if (next->type == NODE_PO)
        return 0;
    // Tests the step without changing the bypass. Weight 2, path margin 5 and an arrival gap of 4
    // accept an edge of 1 (4 >= 3) but not one of 3 (4 < 5).
    double margin = std::min(
        later_edge(delay_arrival_time(prev)) - latest_other_fanin(next, prev), bypass->path_margin);
    return margin >= edge_weight + bypass->weight;
}

lsList_t* bypass_extension_fanouts(gbx_bypass_t* bypass, node_t* node) {
    // Stays null when no fanout fits, which is what ends the loop in extend_bypass.
    lsList_t* list = nullptr;
    for (node_t* fanout : node_fanouts(node)) {
        double edge_weight = fanout->type == NODE_PO ? 0.0 : gbx_weight(fanout, node);
        if (!bypass_is_extensible(bypass, fanout, node, edge_weight))
            continue;
        if (!list)
            list = lsCreate();
        lsNewEnd(list, (lsGeneric)fanout, nullptr);
    }
    return list;
}

void new_trace_bypass(node_t* node, node_t* fanin, double eps, double mux_delay, int model) {
    double s, side;
    gbx_bypass_t* bypass = start_trace(node, fanin, model, &s, &side);
    if (!bypass)
        return;

    /* a single path through the only critical fanout of each node */
    node_t* prev = node;
    node_t* next = path_fanout(node, eps);
    // With s 0, weight 1 and side 3, a next edge of weight 1 whose side slack is 2.5 lowers side
    // to 2.5 and raises the weight to 2. Another edge of weight 1 would need 3, so the trace stops
    // at 2.
    while (s + bypass->weight <= side && next) {
        gbx_bp_record_t* record = gbx_record(next);
        int k = fanin_position(next, prev);
        for (int i = 0; i < node_num_fanin(next); i++)
            if (i != k)
                side = std::min(side, record->fanin_slack[i]);
        // Checked before the bypass is changed, so a node that does not fit is never part of it.
        if (side < s + bypass->weight + record->fanin_weight[k])
            break;
        if (node_num_fanout(prev) > 1)
            bypass->multi_fanout = prev;
        bypass->weight += record->fanin_weight[k];
        toggle_parity(bypass, record->fanin_phase[k]);
        bypass->slack = std::min(bypass->slack, record->off_path_slack);
        add_path_node(bypass, next);
        prev = next;
        next = path_fanout(next, eps);
    }
    keep_bypass(bypass, mux_delay, false);
}

void extend_bypass(gbx_bypass_t* bypass, node_t* node, double mux_delay) {
    lsList_t* fanouts = bypass_extension_fanouts(bypass, bypass->last);
    while (bypass->path_margin >= bypass->weight && fanouts) {
        /* every member but the last branches off in a copy */
        node_t* prev = bypass->last;
        // Copies are made while the bypass still ends at prev; extending it first would put its
        // new node into the branches. Three fitting fanouts give two copies, and the bypass itself
        // takes the third.
        for (lsHandle_t* item = fanouts->first; item && item->next; item = item->next) {
            gbx_bypass_t* branch = bypass_copy(bypass);
            bypass_new_add_node(branch, (node_t*)item->data, prev);
            extend_bypass(branch, node, mux_delay);
        }
        bypass_new_add_node(bypass, (node_t*)fanouts->last->data, prev);
        // The old list is finished with once its last member is used, and the next one is taken
        // from the new end of the path.
        lsDestroy(fanouts, nullptr);
        fanouts = bypass_extension_fanouts(bypass, bypass->last);
    }
    if (fanouts)
        lsDestroy(fanouts, nullptr);
    // Each recursive call settles its own branch here, so the caller must not use or free a bypass
    // it passed in.
    keep_bypass(bypass, mux_delay, true);
}

// The slack limit is not used: find_bypasses applies it to the first edge, and later steps are
// bounded by arrival margins alone.
void newer_trace_bypass(node_t* node, node_t* fanin, double, double mux_delay, int model) {
    double s, side;
    gbx_bypass_t* bypass = start_trace(node, fanin, model, &s, &side);
    if (!bypass)
        return;
    // Can be true only after the relaxed start, where a margin of 1.5 may meet a weight of 2; the
    // ordinary start has already compared them.
    if (bypass->weight > bypass->path_margin) {
        free_bypass(bypass);
        return;
    }
    extend_bypass(bypass, node, mux_delay);
}

lsList_t* new_find_bypass_nodes(network_t* network, double eps, double mux_delay, int model) {
    return find_bypasses(network, eps, mux_delay, model, new_trace_bypass);
}

lsList_t* newer_find_bypass_nodes(network_t* network, double eps, double mux_delay, int model) {
    return find_bypasses(network, eps, mux_delay, model, newer_trace_bypass);
}

void print_epsilon_paths(node_t* node, double eps, std::vector<node_t*>& path) {
    path.push_back(node);
    if (node->type == NODE_PO) {
        for (node_t* member : path)
            printf("%s ", node_name(member));
        printf("\n");
    } else {
        // Branches are followed separately, so a node where paths meet again is printed once for
        // each path through it. The slacks come from the delay trace, not from the node table.
        for (node_t* fanout : node_fanouts(node))
            if (std::min(delay_slack_time(fanout).rise, delay_slack_time(fanout).fall) <= eps)
                print_epsilon_paths(fanout, eps, path);
    }
    // Restores the shared path for the caller's next fanout.
    path.pop_back();
}

void print_epsilon_network(network_t* network, double eps) {
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input) {
        std::vector<node_t*> path;
        // The test is strict here, while the fanouts accept equality: an input with slack exactly
        // eps starts no path.
        if (std::min(delay_slack_time(input).rise, delay_slack_time(input).fall) < eps)
            print_epsilon_paths(input, eps, path);
    }
}
