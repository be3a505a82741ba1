// The ordered ACT of a node for the multiplexer mappers, over a variable
// order chosen from the shape of its cover: dedicated orders for an OR of
// literals and for single cubes, a decomposition-based order for two cubes,
// the exhaustive search for small nodes and the level order for large ones;
// in delay mode the order follows the fanins' arrival times.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "decomp/decomp.h"
#include "pld/act_internal.h"

namespace {

constexpr int OPTIMAL_STYLE = 2;

array_t* naming_order = nullptr;

void name_after_order(act_vertex_t* vertex) {
    if (vertex->value == ACT_DECISION)
        vertex->name = node_long_name(array_item(node_t*, naming_order, vertex->index));
}

// Takes from the two lists in the given rhythm (P positive, N negative,
// `repeat` the part repeated after the first `start` steps) until the list
// due next is empty, then the rest of the other; the sequence reversed.
array_t* alternate(const std::vector<node_t*>& positive, const std::vector<node_t*>& negative,
                   const char* rhythm, int start) {
    std::vector<node_t*> sequence;
    std::size_t p = 0, n = 0;
    int length = (int)strlen(rhythm);
    for (int step = 0;; step++) {
        int at = step < start ? step : start + (step - start) % (length - start);
        bool take_positive = rhythm[at] == 'P';
        const std::vector<node_t*>& due = take_positive ? positive : negative;
        std::size_t& taken = take_positive ? p : n;
        if (taken == due.size()) {
            const std::vector<node_t*>& other = take_positive ? negative : positive;
            std::size_t& other_taken = take_positive ? n : p;
            while (other_taken < other.size())
                sequence.push_back(other[other_taken++]);
            break;
        }
        sequence.push_back(due[taken++]);
    }
    array_t* order = array_make(node_t*, 0);
    for (std::size_t i = sequence.size(); i-- > 0;)
        array_store_last(node_t*, order, sequence[i]);
    return order;
}

// The fanins from the last to the first split by phase, then alternated.
array_t* phase_order(node_t* node, const char* rhythm, int start) {
    std::vector<node_t*> positive, negative;
    for (int i = node_num_fanin(node) - 1; i >= 0; i--) {
        node_t* fanin = node_get_fanin(node, i);
        input_phase_t phase = node_input_phase(node, fanin);
        if (phase == PHASE_POS_UNATE)
            positive.push_back(fanin);
        else if (phase == PHASE_NEG_UNATE)
            negative.push_back(fanin);
    }
    return alternate(positive, negative, rhythm, start);
}

// The local ACT over the order, named after it; the order is released and
// the entry's reference to it cleared.
act_vertex_t* build_over(node_t* node, array_t* order) {
    act_vertex_t* root = p_act_construct(node, order, 1);
    put_node_names_in_act(root, order);
    array_free(order);
    act_slot_of(node)->local->act->order = nullptr;
    return root;
}

// The exhaustive search; its order must exist.
act_vertex_t* build_optimal(node_t* node, double mode, st_table_t* cost_table,
                            network_t* network, array_t* delay_table, const char* missing) {
    array_t* nodes = array_make(node_t*, 1);
    array_store_last(node_t*, nodes, node);
    p_actCreate4Set(nodes, nullptr, 1, OPTIMAL_STYLE, mode, network, delay_table, cost_table);
    array_free(nodes);
    act_t* act = act_slot_of(node)->local->act;
    if (!act->order) {
        printf("%s", missing);
        exit(1);
    }
    put_node_names_in_act(act->root, act->order);
    return act->root;
}

// The order of a two-cube node from its good decomposition g(d, ...) when d
// is an OR of positive literals: g's other fanins, then d's, each from the
// last to the first; null otherwise.
array_t* divisor_order(node_t* node) {
    node_t* copy = node_dup(node);
    array_t* parts = decomp_good(copy);
    array_t* order = nullptr;
    if (array_length(parts) == 2) {
        node_t* g = array_item(node_t*, parts, 0);
        node_t* d = array_item(node_t*, parts, 1);
        bool positive_or = node_num_cube(d) == node_num_literal(d);
        for (int i = 0; positive_or && i < node_num_fanin(d); i++)
            positive_or = node_input_phase(d, node_get_fanin(d, i)) == PHASE_POS_UNATE;
        if (positive_or) {
            order = array_make(node_t*, 0);
            act_put_nodes(g, d, order);
            for (int i = node_num_fanin(d) - 1; i >= 0; i--)
                array_store_last(node_t*, order, node_get_fanin(d, i));
        }
    }
    for (int i = 0; i < array_length(parts); i++)
        node_free(array_item(node_t*, parts, i));
    array_free(parts);
    node_free(copy);
    return order;
}

} // namespace

void put_node_names_in_act(act_vertex_t* root, array_t* order) {
    naming_order = order;
    traverse(root, name_after_order);
    naming_order = nullptr;
}

array_t* OR_literal_order(node_t* node) { return phase_order(node, "PNPPN", 2); }

array_t* single_cube_order(node_t* node) { return phase_order(node, "PPNNPNN", 4); }

array_t* act_get_corr_fanin_nodes(node_t* node, array_t* nodes) {
    array_t* same = array_make(node_t*, 0);
    for (int i = 0; i < array_length(nodes); i++)
        array_store_last(node_t*, same,
                         network_find_node(node_network(node),
                                           node_long_name(array_item(node_t*, nodes, i))));
    return same;
}

act_vertex_t* my_create_act_general(node_t* node) {
    /* small nodes: every order tried */
    if (node_num_fanin(node) <= MAXOPTIMAL)
        return build_optimal(node, 0.0, nullptr, nullptr, nullptr,
                             " Error: my_create_act_general(): optimal order list not\t\t\t\t"
                             "returned");

    /* large ones: the level order of its factored form */
    network_t* alone = network_create_from_node(node);
    array_t* roots = array_make(node_t*, 1);
    array_store_last(node_t*, roots, node_get_fanin(network_get_po(alone, 0), 0));
    array_t* levels = pld_order_nodes(roots, 1);
    array_t* order = act_get_corr_fanin_nodes(node, levels);
    array_free(levels);
    array_free(roots);
    network_free(alone);
    return build_over(node, order);
}

act_vertex_t* my_create_act(node_t* node, double mode, st_table_t* cost_table,
                            network_t* network, array_t* delay_table) {
    /* delay mode: latest fanin first, or the weighted exhaustive search */
    if (mode != 0.0) {
        if (node_num_fanin(node) > MAXOPTIMAL)
            return build_over(node, act_order_for_delay(node, cost_table));
        return build_optimal(node, mode, cost_table, network, delay_table,
                             " Error: my_create_act(): optimal order list not\t\t\t\t\treturned");
    }

    /* area mode by the shape of the cover */
    int m = node_num_cube(node), l = node_num_literal(node), f = node_num_fanin(node);
    if (m == 0)
        return build_optimal(node, 0.0, nullptr, nullptr, nullptr,
                             " Error: my_create_act(): optimal order list not\t\t\t\t\treturned");
    if (m == l && m == f)
        return build_over(node, OR_literal_order(node));
    if (m == 1 && l == f)
        return build_over(node, single_cube_order(node));
    if (m == l || m == 1)
        return my_create_act_general(node);
    if (l == f) {
        /* every fanin once: the cube orders, last cube first */
        array_t* order = array_make(node_t*, 0);
        for (int c = m - 1; c >= 0; c--) {
            node_t* cube = pld_make_node_from_cube(node, node_get_cube(node, c));
            array_t* cube_order = single_cube_order(cube);
            array_append(order, cube_order);
            array_free(cube_order);
            node_free(cube);
        }
        return build_over(node, order);
    }
    if (m == 2) {
        array_t* order = divisor_order(node);
        if (order)
            return build_over(node, order);
    }
    return my_create_act_general(node);
}
