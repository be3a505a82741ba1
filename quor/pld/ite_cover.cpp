// Covering an ITE with basic blocks: the DAG cut into trees at shared
// vertices, each tree covered by dynamic programming over the block's ten
// patterns (four without the OR gate).
#include <algorithm>
#include <cstdio>

#include "pld/ite_internal.h"

namespace {

const int INFINITY_COST = 1 << 30;

int is_leaf(ite_vertex_t* v) { return v->value != ITE_VERTEX; }

// Whether a data child can enter an input multiplexer of the block.
bool absorbable(ite_vertex_t* x) {
    if (x->multiple_fo != 0)
        return false;
    return x->value == ITE_VERTEX || act_vertex_ite_complemented(x);
}

// The cost of a data child taken into an input multiplexer.
int absorbed_cost(ite_vertex_t* x) {
    if (x->value != ITE_VERTEX)
        return 0;
    return act_map_ite(x->if_child) + act_map_ite(x->then_child) + act_map_ite(x->else_child);
}

// A child met again in the marking walk: a tree root of its own.
void meet_child(ite_vertex_t* child, int mark, array_t* roots) {
    if (child->mark == mark) {
        if (child->multiple_fo == 0)
            array_store_last(ite_vertex_t*, roots, child);
        child->multiple_fo++;
    } else {
        act_initialize_ite_area(child, roots);
    }
}

} // namespace

void act_initialize_ite_area(ite_vertex_t* v, array_t* roots) {
    for (;;) {
        v->pattern_num = -1;
        v->cost = 0;
        v->arrival_time = 0.0;
        v->mapped = 0;
        v->multiple_fo = 0;
        v->mark = !v->mark;
        if (is_leaf(v))
            return;
        meet_child(v->if_child, v->mark, roots);
        meet_child(v->then_child, v->mark, roots);
        ite_vertex_t* next = v->else_child;
        if (next->mark == v->mark) {
            if (next->multiple_fo == 0)
                array_store_last(ite_vertex_t*, roots, next);
            next->multiple_fo++;
            return;
        }
        v = next;
    }
}

int act_map_ite(ite_vertex_t* v) {
    /* a tree of its own, or already costed */
    if (v->multiple_fo != 0 && v != PRESENT_ITE)
        return 0;
    if (v->mapped)
        return v->cost;
    v->mapped = 1;

    /* leaves and the buffer form */
    if (ite_is_constant(v) || (v->value == ITE_LITERAL && v->phase == 1)) {
        v->cost = 0;
        return 0;
    }
    if (v->value == ITE_LITERAL) {
        v->cost = 1;
        v->pattern_num = 0;
        return 1;
    }
    if (ite_is_buffer(v)) {
        v->cost = 0;
        return 0;
    }

    /* the children */
    ite_vertex_t* I = v->if_child;
    ite_vertex_t* T = v->then_child;
    ite_vertex_t* E = v->else_child;
    int cI = act_map_ite(I), cT = act_map_ite(T), cE = act_map_ite(E);

    /* what the block can take in */
    bool absorb_T = absorbable(T), absorb_E = absorbable(E);
    int aT = absorb_T ? absorbed_cost(T) : 0;
    int aE = absorb_E ? absorbed_cost(E) : 0;
    bool or_select = act_is_or_used && I->value == ITE_VERTEX && I->then_child->value == ITE_ONE &&
                     I->multiple_fo == 0;
    int cOR = or_select ? act_map_ite(I->if_child) + act_map_ite(I->else_child) : 0;
    bool shared_then = false;
    if (act_is_or_used && E->value == ITE_VERTEX && E->multiple_fo == 0) {
        ite_vertex_t* T2 = E->then_child;
        shared_then = T2 == T || (T2->value == ITE_ZERO && T->value == ITE_ZERO) ||
                      (T2->value == ITE_ONE && T->value == ITE_ONE);
    }

    /* the patterns */
    int cost[10];
    std::fill(cost, cost + 10, INFINITY_COST);
    /* 0-7: the bits 4, 2 and 1 select by the OR, absorb ELSE, absorb THEN */
    for (int p = 0; p < 8; p++) {
        if ((p & 4 && !or_select) || (p & 2 && !absorb_E) || (p & 1 && !absorb_T))
            continue;
        cost[p] = (p & 4 ? cOR : cI) + (p & 2 ? aE : cE) + (p & 1 ? aT : cT) + 1;
    }
    if (shared_then) {
        ite_vertex_t* J = E->if_child;
        ite_vertex_t* K = E->else_child;
        int cJ = act_map_ite(J);
        cost[8] = cI + cJ + act_map_ite(E->then_child) + act_map_ite(K) + 1;
        if (absorbable(K))
            cost[9] = cI + cT + cJ + absorbed_cost(K) + 1;
    }

    /* the cheapest, the lower pattern on ties */
    int patterns = act_is_or_used ? 10 : 4;
    int best = 0;
    for (int p = 1; p < patterns; p++)
        if (cost[p] < cost[best])
            best = p;
    v->cost = cost[best];
    v->pattern_num = best;
    if (ACT_ITE_DEBUG > 3)
        printf("vertex id = %d, index = %d, cost = %d, name = %s, pattern_num = %d\n", v->id,
               v->index, v->cost, v->name ? v->name : "(null)", v->pattern_num);
    return v->cost;
}

int act_ite_map_trees(array_t* roots) {
    int total = 0;
    for (int i = array_length(roots) - 1; i >= 0; i--) {
        PRESENT_ITE = array_item(ite_vertex_t*, roots, i);
        total += act_map_ite(PRESENT_ITE);
    }
    PRESENT_ITE = nullptr;
    return total;
}

int act_ite_map_and_record(node_t* node) {
    ite_cost_t* record = ite_record_of(node);
    int cost = act_ite_make_tree_and_map(node);
    record->cost = cost;
    record->node = node;
    record->arrival_time = record->ite->arrival_time;
    return cost;
}

int act_ite_make_tree_and_map(node_t* node) {
    ite_cost_t* record = ite_record_of(node);
    ite_vertex_t* root = record->ite;

    /* the tree roots: the DAG's root and every vertex met twice */
    array_t* roots = array_make(ite_vertex_t*, 0);
    array_store_last(ite_vertex_t*, roots, root);
    act_initialize_ite_area(root, roots);
    if (ACT_ITE_DEBUG > 3) {
        /* the print numbers the vertices in their marks: cleared first */
        ite_clear_dag(root);
        ite_print_dag(root);
    }

    int total = act_ite_map_trees(roots);
    if (ACT_ITE_DEBUG)
        printf("number of total mux_structures used for the node %s = %d, arrival_time = %f\n",
               node_long_name(node), total, root->arrival_time);

    /* the marks cleared for the next walk */
    array_free(roots);
    ite_clear_dag(root);
    if (ACT_ITE_DEBUG > 1) {
        node_print(stdout, node);
        ite_print_dag(root);
    }
    return total;
}
