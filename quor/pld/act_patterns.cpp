// The basic block of the multiplexer module, the eight ways a piece of a
// multiplexer DAG fits into it, and the area covering of a node's ACT.
#include <cstdio>

#include "pld/act_internal.h"

act_vertex_t* PRESENT_ACT = nullptr;
array_t* multiple_fo_array = nullptr;
int act_is_or_used = 1;

namespace {

constexpr int NOT_A_CANDIDATE = 1 << 30;
constexpr int PATTERN_TABLE_SIZE = 12;

bool is_shared(const act_vertex_t* v) { return v->multiple_fo != 0; }

// A decision vertex that a pattern may take into its block.
bool is_absorbable(const act_vertex_t* v) { return v->value == ACT_DECISION && !is_shared(v); }

// The cost of a vertex used as a block input: nothing for a terminal, a
// literal or another tree's root, else the blocks of its own covering.
int input_cost(act_vertex_t* u) {
    if (act_is_terminal(u) || act_is_literal_vertex(u) || (is_shared(u) && u != PRESENT_ACT))
        return 0;
    return map_act(u);
}

// The candidate costs of the eight patterns at v.
void price_patterns(act_vertex_t* v, int* costs) {
    act_vertex_t *L = v->low, *H = v->high;

    /* the multiplexers alone */
    costs[0] = input_cost(L) + input_cost(H) + 1;
    if (is_absorbable(L))
        costs[1] = input_cost(H) + input_cost(L->low) + input_cost(L->high) + 1;
    if (is_absorbable(H))
        costs[2] = input_cost(L) + input_cost(H->low) + input_cost(H->high) + 1;
    if (is_absorbable(L) && is_absorbable(H))
        costs[3] = input_cost(L->low) + input_cost(L->high) + input_cost(H->low) +
                   input_cost(H->high) + 1;
    if (!act_is_or_used)
        return;

    /* the OR gate on the output select */
    if (is_absorbable(L) && L->high == H && is_absorbable(L->low))
        costs[4] = input_cost(L->low->low) + input_cost(L->low->high) + 1;
    bool or_under_high =
        is_absorbable(H) && is_absorbable(H->low) && H->low->high == H->high;
    if (L->value == ACT_ZERO && or_under_high)
        costs[5] = input_cost(H->high) + input_cost(H->low->low) + 1;
    if (L->value == ACT_ONE && or_under_high && H->high->value == ACT_ZERO &&
        H->low->low->value == ACT_ONE)
        costs[6] = 1;
    if (H->value == ACT_ZERO && is_absorbable(L) && is_absorbable(L->low) &&
        L->low->high == L->high)
        costs[7] = input_cost(L->high) + input_cost(L->low->low) + 1;
}

} // namespace

node_t* act_mux_node(node_t* s, node_t* a, node_t* b) {
    /* s' a + s b */
    node_t* not_s = node_not(s);
    node_t* low = node_and(not_s, a);
    node_t* high = node_and(s, b);
    node_t* sum = node_or(low, high);
    node_t* mux = node_simplify(sum, nullptr, 2);
    for (node_t* part : {not_s, low, high, sum})
        node_free(part);
    return mux;
}

int map_act(act_vertex_t* v) {
    if (v->mapped)
        return v->cost;
    if (is_shared(v) && v != PRESENT_ACT) {
        v->cost = 0;
        return 0;
    }
    v->mapped = 1;
    if (act_is_terminal(v) || act_is_literal_vertex(v)) {
        v->cost = 0;
        return 0;
    }

    /* the cheapest candidate, the lower pattern on a tie */
    int costs[PATTERN_TABLE_SIZE];
    for (int& cost : costs)
        cost = NOT_A_CANDIDATE;
    price_patterns(v, costs);
    int patterns = act_is_or_used ? PATTERN_TABLE_SIZE : 4;
    int best = 0;
    for (int p = 1; p < patterns; p++)
        if (costs[p] < costs[best])
            best = p;
    v->pattern_num = best;
    v->cost = costs[best];
    return v->cost;
}

void act_init_multiple_fo_array(act_vertex_t* root) {
    multiple_fo_array = array_make(act_vertex_t*, 0);
    array_store_last(act_vertex_t*, multiple_fo_array, root);
}

int map_act_trees(node_t* node, act_vertex_t* act) {
    /* the roots of the block trees: the ACT's root and every shared vertex */
    act_init_multiple_fo_array(act);
    act_initialize_act_area(act, multiple_fo_array);

    /* each tree covered on its own, the last listed first */
    int total = 0;
    for (int i = array_length(multiple_fo_array) - 1; i >= 0; i--) {
        PRESENT_ACT = array_item(act_vertex_t*, multiple_fo_array, i);
        total += map_act(PRESENT_ACT);
    }
    PRESENT_ACT = nullptr;
    if (ACT_DEBUG)
        printf("total mux_structures used for the node %s = %d, arrival_time = %f\n",
               node_long_name(node), total, act->arrival_time);
    array_free(multiple_fo_array);
    multiple_fo_array = nullptr;
    return total;
}

act_cost_t* make_tree_and_map(node_t* node, act_vertex_t* act) {
    int total = map_act_trees(node, act);
    return act_allocate_cost_node(node, total, act->arrival_time, -1.0, -1.0, 0, 0.0, -1.0, act);
}

void print_multiple_fo_array(array_t* array) {
    printf("---- printing multiple_fo_vertices---");
    for (int i = 0; i < array_length(array); i++) {
        act_vertex_t* vertex = array_item(act_vertex_t*, array, i);
        printf(" index = %d, id = %d, num_fanouts = %d\n ", vertex->index, vertex->id,
               vertex->multiple_fo + 1);
    }
    printf("\n");
}
