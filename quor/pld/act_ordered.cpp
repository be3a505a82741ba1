// Ordered ACTs of a node's function: the decision tree over a variable
// order, its reduction by key sorting, the exhaustive search for the best
// order, and the construction of local and global ACTs for a set of nodes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "pld/act_internal.h"
#include "quor.h"
#include "simplify/simplify.h"
#include "util/util.h"

namespace {

// A fresh vertex of an ordered ACT over n variables.
act_vertex_t* ordered_vertex(int n) {
    act_vertex_t* v = ALLOC(act_vertex_t, 1);
    *v = act_vertex_t{};
    v->size = n;
    v->pattern_num = -1;
    return v;
}

// pos + rest, simplified without don't cares; the parts are released.
node_t* cofactor_sum(node_t* part, node_t* rest) {
    node_t* sum = node_or(part, rest);
    simplify_node(sum, SIM_METHOD_SNOCOMP, SIM_DCTYPE_NONE, SIM_ACCEPT_FCT_LITS,
                  SIM_FILTER_DISJ_SUPPORT, nullptr);
    return sum;
}

} // namespace

// Splits f on the order's variables from position start and returns an unshared tree, which
// callers pass to actReduce. A child is built from i + 1, so indices strictly grow along a path,
// as actReduce's bottom-up pass requires. The caller keeps ownership of f. For f = ab over (a, b),
// the root has index 0, its low child is terminal 0 with index 2, and its high child splits b at
// index 1.
act_vertex_t* p_actCreateStep(node_t* f, int start, array_t* order, int flag) {
    (void)flag;
    int n = array_length(order);
    act_vertex_t* v = ordered_vertex(n);

    /* a constant: the terminal of its value */
    int constant = pld_constant_value(f);
    if (constant >= 0) {
        v->value = constant;
        // Terminals take index n, one past the last variable, so they form a level of their own in
        // the reduction.
        v->index = n;
        return v;
    }

    /* the first remaining variable the function depends on */
    for (int i = start; i < n; i++) {
        node_t* variable = array_item(node_t*, order, i);
        // A variable outside the fanins cannot affect f, so it gets no vertex and the position is
        // skipped.
        if (node_get_fanin_index(f, variable) < 0)
            continue;
        node_t *pos, *neg, *rest;
        // With f = v pos + v' neg + rest, setting v to 1 leaves pos + rest and setting it to 0
        // leaves neg + rest. For ab + c split on a, f1 is b + c and f0 is c.
        node_algebraic_cofactor(f, variable, &pos, &neg, &rest);
        node_t* f1 = cofactor_sum(pos, rest);
        node_t* f0 = cofactor_sum(neg, rest);
        node_free(pos);
        node_free(neg);
        node_free(rest);
        // Equal cofactors mean that f does not really depend on this fanin. Both are dropped and
        // the unchanged f is tried against the next variable.
        if (!my_node_equal(f0, f1)) {
            v->value = ACT_DECISION;
            v->index = i;
            v->low = p_actCreateStep(f0, i + 1, order, 1);
            v->high = p_actCreateStep(f1, i + 1, order, 1);
            node_free(f0);
            node_free(f1);
            return v;
        }
        node_free(f0);
        node_free(f1);
    }

    /* nothing left to split on */
    v->value = ACT_ONE;
    v->index = n;
    return v;
}

namespace {

// A vertex and its reduction key.
struct reduce_key_t {
    int key0, key1;
    act_vertex_t* vertex;
};

// The traverse callback receives nothing but a vertex, so the target lists reach it through this
// variable. It is set just around the traversal in actReduce, which therefore must not be nested
// inside another one.
array_t* reduce_lists = nullptr;

void list_for_reduction(act_vertex_t* vertex) {
    array_store_last(act_vertex_t*, array_item(array_t*, reduce_lists, vertex->index), vertex);
}

constexpr int REMOVED_MARK = 3;

} // namespace

// Merges equal subgraphs and drops vertices whose two children are the same, working in place. The
// root passed in may itself be freed, so callers must go on with the returned vertex. Each index
// must lie in 0..size, and a child's index must exceed its parent's.
act_vertex_t* actReduce(act_vertex_t* root) {
    /* the vertices by index */
    int n = root->size;
    array_t* lists = array_make(array_t*, n + 1);
    for (int i = 0; i <= n; i++)
        array_store_last(array_t*, lists, array_make(act_vertex_t*, 0));
    reduce_lists = lists;
    traverse(root, list_for_reduction);
    reduce_lists = nullptr;

    /* level by level from the terminals: equal keys share one number */
    std::vector<act_vertex_t*> representative;
    // Numbers are dense and match positions in representative, so an id leads straight to its
    // surviving vertex. For a xor b, the four terminals share ids 0 and 1, the two b vertices have
    // keys (0,1) and (1,0) and get 2 and 3, and the root gets 4: seven vertices become five.
    int id = -1;
    for (int k = n; k >= 0; k--) {
        array_t* list = array_item(array_t*, lists, k);
        std::vector<reduce_key_t> keys;
        for (int j = 0; j < array_length(list); j++) {
            act_vertex_t* v = array_item(act_vertex_t*, list, j);
            if (k == n) {
                keys.push_back({v->value, v->value, v});
            } else if (v->low->id == v->high->id) {
                // Both branches lead to the same function, so the vertex borrows its child's id.
                // Parents looking that id up then bypass this vertex.
                v->id = v->low->id;
                v->mark = REMOVED_MARK;
            } else {
                keys.push_back({v->low->id, v->high->id, v});
            }
        }
        // Sorting puts equal keys side by side, so comparing with the previous entry finds every
        // duplicate. Being stable, it keeps the earliest listed vertex of a run as the survivor.
        std::stable_sort(keys.begin(), keys.end(), [](const reduce_key_t& a, const reduce_key_t& b) {
            return a.key0 != b.key0 ? a.key0 < b.key0 : a.key1 < b.key1;
        });
        for (std::size_t j = 0; j < keys.size(); j++) {
            act_vertex_t* v = keys[j].vertex;
            if (j > 0 && keys[j].key0 == keys[j - 1].key0 && keys[j].key1 == keys[j - 1].key1) {
                v->id = id;
                v->mark = REMOVED_MARK;
                continue;
            }
            v->id = ++id;
            representative.push_back(v);
            if (k < n) {
                // The children may be marked for removal, so the links are moved to the survivors
                // before anything is freed.
                v->low = representative[v->low->id];
                v->high = representative[v->high->id];
            }
        }
    }
    // This also covers a redundant root, whose borrowed id names the survivor below it. The id has
    // to be read before the sweep, which may free the root.
    act_vertex_t* result = representative[root->id];

    /* the removed vertices go */
    for (int k = 0; k <= n; k++) {
        // Freeing waits until all levels are numbered, since upper levels still read the ids of
        // removed children.
        array_t* list = array_item(array_t*, lists, k);
        for (int j = 0; j < array_length(list); j++) {
            act_vertex_t* v = array_item(act_vertex_t*, list, j);
            if (v->mark == REMOVED_MARK)
                FREE(v);
        }
        array_free(list);
    }
    array_free(lists);
    return result;
}

act_vertex_t* p_terminalDag(int value, int n) {
    act_vertex_t* v = ordered_vertex(n);
    v->value = value;
    v->index = n;
    v->node = node_constant(value);
    return v;
}

void act_print_array(array_t* order) {
    if (!ACT_DEBUG)
        return;
    printf("creating bdd for order ");
    for (int i = 0; i < array_length(order); i++)
        printf("%s", node_long_name(array_item(node_t*, order, i)));
    printf("\n");
}

/* the best order */

namespace {

// The state of one exhaustive search.
struct order_search_t {
    node_t* node;
    // The three best_ pointers refer to the caller's variables, so improvements survive the
    // recursion. Area mode compares against best_cost; delay mode compares against best_delay,
    // which holds the weighted value and not a bare arrival time.
    int* best_cost;
    double* best_delay;
    array_t** best_order;
    float weight;
    network_t* network;
    array_t* delays;
    st_table_t* cost_table;
};

void swap_entries(array_t* order, int i, int j) {
    node_t* held = array_item(node_t*, order, i);
    array_store(node_t*, order, i, array_item(node_t*, order, j));
    array_store(node_t*, order, j, held);
}

// Maps the ACT of the node over the current order and keeps the order when
// it beats the best so far.
void evaluate_order(array_t* order, order_search_t& s) {
    if (ACT_DEBUG) {
        printf("creating bdd for order ");
        for (int i = 0; i < array_length(order); i++)
            printf("%s", node_long_name(array_item(node_t*, order, i)));
        printf("\n");
    }
    // Each order gets a freshly built ACT, because the mapping writes costs and patterns into the
    // vertices.
    act_vertex_t* root = actReduce(p_actCreateStep(s.node, 0, order, 1));
    root->node = s.node;
    put_node_names_in_act(root, order);
    bool better;
    act_cost_t* record;
    if (s.weight == 0.0f) {
        record = make_tree_and_map(s.node, root);
        better = record->cost < *s.best_cost;
        if (better)
            *s.best_cost = record->cost;
    } else {
        record = make_tree_and_map_delay(s.node, root, s.network, s.delays, s.cost_table,
                                         s.weight);
        // A blend of delay and area: weight 0.5, arrival time 4.0 and cost 3 give 3.5. The
        // comparison is strict, so the earliest order wins a tie.
        double value = s.weight * record->arrival_time + (1 - s.weight) * record->cost;
        better = value < *s.best_delay;
        if (better)
            *s.best_delay = value;
    }
    if (better) {
        if (*s.best_order)
            array_free(*s.best_order);
        *s.best_order = array_dup(order);
    }
    p_dagDestroy(root);
    // A plain FREE is enough here, as the vertices have just been destroyed; free_cost_struct
    // would also try to release an ACT.
    FREE(record);
}

// Runs through the orders of the first k entries by single swaps (Heap's algorithm). From abc with
// k = 3, the orders evaluated are abc, bac, cab, acb, bca, cba. The array is left in the last
// arrangement reached, not restored.
void permute(array_t* order, int k, order_search_t& s) {
    bool go_on_cut = s.weight == 0.0f;
    // In area mode, no further recursion starts once an order costs one block or less. Delay mode
    // has no such cut and tries every order.
    auto may_recurse = [&]() { return !go_on_cut || *s.best_cost > 1; };
    if (k <= 2) {
        evaluate_order(order, s);
        if (k < 2)
            return;
    } else if (may_recurse()) {
        permute(order, k - 1, s);
    }
    for (int i = 0; i < k - 1; i++) {
        // The parity of k picks the partner: entry 0 for odd k, entry i for even k. This choice
        // brings a new entry to the last place each time, so no order is missed or repeated.
        swap_entries(order, k - 1, k % 2 ? 0 : i);
        if (k == 2)
            evaluate_order(order, s);
        else if (may_recurse())
            permute(order, k - 1, s);
    }
}

} // namespace

// The caller must set the starting bounds beforehand and set *best_order to null, because a
// non-null array there is freed at the first improvement.
void p_permute(node_t* node, array_t* order, int k, int* best_cost, double* best_delay,
               array_t** best_order, double weight, network_t* network, array_t* delays,
               st_table_t* cost_table) {
    order_search_t search{node,   best_cost, best_delay, best_order, (float)weight,
                          network, delays,    cost_table};
    permute(order, k, search);
}

// Rewrites order in place with the best arrangement found and returns the unreduced tree over it.
// The work grows with the factorial of the fanin count, hence the MAXOPTIMAL limit, above which
// the order stays as given.
act_vertex_t* p_optimalDag(node_t* node, array_t* order, double weight, network_t* network,
                           array_t* delays, st_table_t* cost_table) {
    int n = array_length(order);
    if (n > MAXOPTIMAL) {
        fprintf(quorout, "Optimal ordering too expensive for node %s, fanin ordering chosen\n",
                node_long_name(node));
    } else {
        int best_cost = 100000;
        double best_delay = 100000.0;
        array_t* best_order = nullptr;
        p_permute(node, order, n, &best_cost, &best_delay, &best_order, weight, network, delays,
                  cost_table);
        // The search leaves order permuted, so the winner is copied back. If nothing beat the
        // starting bounds, best_order is null and the last arrangement stands.
        for (int i = 0; best_order && i < n; i++)
            array_store(node_t*, order, i, array_item(node_t*, best_order, i));
        if (best_order)
            array_free(best_order);
    }
    // The tree is built anew because evaluate_order destroyed every ACT it tried.
    return p_actCreateStep(node, 0, order, 1);
}

/* ACTs of a set of nodes */

void p_actCreate4Set(array_t* nodes, array_t* order, int local, int style, double weight,
                     network_t* network, array_t* delays, st_table_t* cost_table) {
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node_type(node) == NODE_PO)
            continue;
        act_slot_t* slot = act_slot_of(node);

        /* the ACT over the primary inputs */
        if (!local) {
            p_applyCreate(node, order);
            slot->global->order_style = style;
            continue;
        }

        /* the order of the local ACT: given, shuffled or the best one */
        array_t* node_order = order ? order : pld_get_array_of_fanins(node);
        act_vertex_t* tree;
        if (style == 1) {
            array_t* shuffled = pld_shuffle(node_order);
            array_free(node_order);
            node_order = shuffled;
            tree = p_actCreateStep(node, 0, node_order, 1);
        } else if (style == 2) {
            tree = p_optimalDag(node, node_order, weight, network, delays, cost_table);
        } else {
            tree = p_actCreateStep(node, 0, node_order, 1);
        }

        /* the reduced ACT in the local entry, owning its order */
        act_t* act = ALLOC(act_t, 1);
        act->root = actReduce(tree);
        act->order = node_order;
        act->name = util_strsav(node_long_name(node) ? node_long_name(node) : "");
        act_entry_t* entry = ALLOC(act_entry_t, 1);
        entry->act = act;
        // Above MAXOPTIMAL fanins the style is recorded as 0, which for style 2 matches
        // p_optimalDag having kept the given order.
        entry->order_style = node_num_fanin(node) > MAXOPTIMAL ? 0 : style;
        slot->local = entry;
    }
}

act_vertex_t* p_act_construct(node_t* node, array_t* order, int local) {
    if (!local) {
        p_applyCreate(node, order);
        return act_slot_of(node)->global->act->root;
    }
    array_t* nodes = array_make(node_t*, 1);
    array_store_last(node_t*, nodes, node);
    // Style 0 takes the order as it stands and does no costing, so the network, delay and cost
    // arguments can be null.
    p_actCreate4Set(nodes, order, 1, 0, 0.0, nullptr, nullptr, nullptr);
    array_free(nodes);
    // The root still belongs to the node's local entry; a caller that wants to own it must also
    // clear it there.
    return act_slot_of(node)->local->act->root;
}
