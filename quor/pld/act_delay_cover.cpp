// Delay-weighted covering of a node's multiplexer DAG: every block pattern
// priced by its blocks and the arrival time at its output, and the variable
// order of large nodes in delay mode (latest-arriving fanin first).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "pld/act_internal.h"

namespace {

constexpr int NOT_A_CANDIDATE = 1 << 30;
constexpr double NO_TIME = 1073741824.0;
constexpr int PATTERN_TABLE_SIZE = 12;

// The mapping context of one node.
struct delay_context_t {
    network_t* network;
    array_t* delays;
    st_table_t* cost_table;
    double mode;
};

bool is_shared(const act_vertex_t* v) { return v->multiple_fo != 0; }
bool is_absorbable(const act_vertex_t* v) { return v->value == ACT_DECISION && !is_shared(v); }

// The arrival time of the network node a vertex's variable names.
double variable_arrival(act_vertex_t* v, const delay_context_t& c) {
    return act_get_arrival_time(get_node_literal_of_vertex(v, c.network), c.cost_table);
}

// One block candidate: its area and the latest arrival among its inputs.
struct candidate_t {
    int area = 1;
    double latest = -NO_TIME;
    bool timed = false;
    const delay_context_t* context;

    // A child on a data input; `counted` adds its blocks to the area.
    void data(act_vertex_t* child, bool counted = true) {
        if (act_is_terminal(child))
            return;
        int blocks = map_act_delay(child, context->network, context->delays,
                                   context->cost_table, context->mode);
        if (counted)
            area += blocks;
        arrive(child->arrival_time);
    }
    // The variable of a vertex on a select input.
    void select(act_vertex_t* v) { arrive(variable_arrival(v, *context)); }
    void arrive(double t) {
        latest = timed ? std::max(latest, t) : t;
        timed = true;
    }
};

// Prices the eight patterns at v: areas and arrival times.
void price_patterns(act_vertex_t* v, const delay_context_t& c, int* areas, double* arrivals) {
    act_vertex_t *L = v->low, *H = v->high;
    double d = act_get_bddfanout_delay(v, c.delays);
    auto record = [&](int p, const candidate_t& k) {
        areas[p] = k.area;
        arrivals[p] = d + (k.timed ? k.latest : 0.0);
    };
    auto fresh = [&]() {
        candidate_t k;
        k.context = &c;
        return k;
    };

    /* the multiplexers alone */
    candidate_t k = fresh();
    k.data(L), k.data(H), k.select(v);
    record(0, k);
    if (is_absorbable(L)) {
        k = fresh();
        k.data(L->low), k.data(L->high), k.data(H), k.select(L), k.select(v);
        record(1, k);
    }
    if (is_absorbable(H)) {
        k = fresh();
        k.data(L), k.data(H->low), k.data(H->high), k.select(H), k.select(v);
        record(2, k);
    }
    if (is_absorbable(L) && is_absorbable(H)) {
        k = fresh();
        k.data(L->low), k.data(L->high), k.data(H->low), k.data(H->high);
        k.select(L), k.select(H), k.select(v);
        record(3, k);
    }

    /* the OR gate on the output select, whatever -o said */
    if (is_absorbable(L) && L->high == H && is_absorbable(L->low)) {
        k = fresh();
        k.data(L->low->low), k.data(L->low->high), k.data(H, false);
        k.select(L->low), k.select(v), k.select(L);
        record(4, k);
    }
    bool or_under_high = is_absorbable(H) && is_absorbable(H->low) && H->low->high == H->high;
    if (L->value == ACT_ZERO && or_under_high) {
        k = fresh();
        k.data(H->high), k.data(H->low->low);
        k.select(v), k.select(H), k.select(H->low);
        record(5, k);
    }
    if (L->value == ACT_ONE && or_under_high && H->high->value == ACT_ZERO &&
        H->low->low->value == ACT_ONE) {
        k = fresh();
        k.select(v), k.select(H), k.select(H->low);
        record(6, k);
    }
    if (H->value == ACT_ZERO && is_absorbable(L) && is_absorbable(L->low) &&
        L->low->high == L->high) {
        k = fresh();
        k.data(L->high), k.data(L->low->low);
        k.select(v), k.select(L), k.select(L->low);
        record(7, k);
    }
}

} // namespace

node_t* get_node_literal_of_vertex(act_vertex_t* vertex, network_t* network) {
    node_t* node = vertex->name ? network_find_node(network, vertex->name) : nullptr;
    if (!node) {
        printf(" get_node_literal_of_network(): node is NULL\n");
        exit(1);
    }
    return node;
}

int map_act_delay(act_vertex_t* v, network_t* network, array_t* delays, st_table_t* cost_table,
                  double mode) {
    delay_context_t c{network, delays, cost_table, mode};

    /* terminals, other trees' roots, vertices already covered, literals */
    if (act_is_terminal(v)) {
        v->mapped = 1;
        v->cost = 0;
        v->arrival_time = 0.0;
        return 0;
    }
    if (is_shared(v) && v != PRESENT_ACT)
        return 0;
    if (v->mapped)
        return v->cost;
    if (act_is_literal_vertex(v)) {
        v->mapped = 1;
        v->cost = 0;
        v->arrival_time = variable_arrival(v, c);
        return 0;
    }

    /* the least weighted cost, the lower pattern on a tie */
    int areas[PATTERN_TABLE_SIZE];
    double arrivals[PATTERN_TABLE_SIZE];
    for (int p = 0; p < PATTERN_TABLE_SIZE; p++) {
        areas[p] = NOT_A_CANDIDATE;
        arrivals[p] = NO_TIME;
    }
    price_patterns(v, c, areas, arrivals);
    int best = 0;
    double best_cost = (1 - mode) * areas[0] + mode * arrivals[0];
    for (int p = 1; p < PATTERN_TABLE_SIZE; p++) {
        double weighted = (1 - mode) * areas[p] + mode * arrivals[p];
        if (weighted < best_cost) {
            best = p;
            best_cost = weighted;
        }
    }
    v->cost = areas[best];
    v->pattern_num = best;
    v->arrival_time = arrivals[best];
    v->mapped = 1;
    return v->cost;
}

act_cost_t* make_tree_and_map_delay(node_t* node, act_vertex_t* act, network_t* network,
                                    array_t* delays, st_table_t* cost_table, double mode) {
    /* the roots of the block trees */
    act_init_multiple_fo_array(act);
    act_initialize_act_delay(act);
    make_multiple_fo_array_delay(act, multiple_fo_array);

    /* each tree covered on its own, the last listed first */
    int total = 0;
    for (int i = array_length(multiple_fo_array) - 1; i >= 0; i--) {
        PRESENT_ACT = array_item(act_vertex_t*, multiple_fo_array, i);
        total += map_act_delay(PRESENT_ACT, network, delays, cost_table, mode);
    }
    PRESENT_ACT = nullptr;
    array_free(multiple_fo_array);
    multiple_fo_array = nullptr;
    if (ACT_DEBUG)
        printf("number of total mux_structures used for the node %s = %d, arrival_time = %f\n",
               node_long_name(node), total, act->arrival_time);

    /* the node's output drives all its fanouts */
    double arrival = act->arrival_time +
                     act_get_node_delay_correction(node, delays, 1, node_num_fanout(node));
    return act_allocate_cost_node(node, total, arrival, -1.0, -1.0, 0, 0.0,
                                  (1 - mode) * total + mode * arrival, act);
}

int arrival_compare_fn(const void* a, const void* b) {
    double ta = (*(act_cost_t* const*)a)->arrival_time;
    double tb = (*(act_cost_t* const*)b)->arrival_time;
    return ta > tb ? -1 : ta < tb ? 1 : 0;
}

array_t* act_order_for_delay(node_t* node, st_table_t* cost_table) {
    node_function_t function = node_function(node);
    if (function == FUNC_PI || function == FUNC_PO || function == FUNC_ZERO ||
        function == FUNC_ONE)
        return nullptr;

    /* the fanins' records, latest first */
    std::vector<act_cost_t*> records;
    for (int i = 0; i < node_num_fanin(node); i++)
        records.push_back(act_cost_of(node_get_fanin(node, i), cost_table));
    std::stable_sort(records.begin(), records.end(), [](act_cost_t* a, act_cost_t* b) {
        return arrival_compare_fn(&a, &b) < 0;
    });
    array_t* order = array_make(node_t*, 0);
    if (ACT_DEBUG)
        printf("printing delay order_list for node %s\n", node_long_name(node));
    for (std::size_t i = 0; i < records.size(); i++) {
        array_store_last(node_t*, order, records[i]->node);
        if (ACT_DEBUG)
            printf("order_list[%d] = %s\n", (int)i, node_long_name(records[i]->node));
    }
    return order;
}
