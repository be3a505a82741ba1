// The variable order of the prepared network: supports of outputs over the
// input positions, depth-first orders of inputs, and the order that puts
// each next-state input right after the inputs its function first needs.
#include <cstdint>
#include <vector>

#include "ntbdd/ntbdd.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace {

// Input node -> its position in the input list.
st_table_t* input_positions(network_t* network) {
    st_table_t* positions = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* input;
    int position = 0;
    foreach_primary_input(network, gen, input)
        st_insert(positions, (const char*)input, (char*)(intptr_t)position++);
    return positions;
}

// The positions of the inputs in the node's transitive fanin.
var_set_t* support_of(node_t* root, st_table_t* positions, int n_inputs) {
    var_set_t* support = var_set_new(n_inputs);
    st_table_t* visited = st_init_table(st_ptrcmp, st_ptrhash);
    std::vector<node_t*> pending = {root};
    st_insert(visited, (const char*)root, nullptr);
    while (!pending.empty()) {
        node_t* node = pending.back();
        pending.pop_back();
        int position;
        if (node->type == NODE_PI && st_lookup_int(positions, (const char*)node, &position))
            var_set_set_elt(support, position);
        for (int i = 0; i < node->nin; i++)
            if (!st_lookup(visited, (const char*)node->fanin[i], nullptr)) {
                st_insert(visited, (const char*)node->fanin[i], nullptr);
                pending.push_back(node->fanin[i]);
            }
    }
    st_free_table(visited);
    return support;
}

array_t* supports_of(network_t* network, array_t* nodes, st_table_t* positions) {
    array_t* supports = array_make(var_set_t*, array_length(nodes));
    for (int k = 0; k < array_length(nodes); k++)
        array_store_last(
            var_set_t*, supports,
            support_of(array_item(node_t*, nodes, k), positions, network_num_pi(network)));
    return supports;
}

// Appends the input to the order when it is still unplaced.
void place(array_t* result, st_table_t* unplaced, node_t* input) {
    char* key = (char*)input;
    if (st_delete(unplaced, &key, nullptr))
        array_store_last(node_t*, result, input);
}

} // namespace

array_t* extract_support_info(network_t* network, array_t* nodes) {
    st_table_t* positions = input_positions(network);
    array_t* supports = supports_of(network, nodes, positions);
    st_free_table(positions);
    return supports;
}

array_t* get_remaining_po(network_t* network, array_t* next_state_pos) {
    st_table_t* next_state = st_init_table(st_ptrcmp, st_ptrhash);
    for (int j = 0; j < array_length(next_state_pos); j++)
        st_insert(next_state, (const char*)array_item(node_t*, next_state_pos, j), nullptr);
    array_t* remaining = array_make(node_t*, 0);
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen,
                           output) if (!st_lookup(next_state, (const char*)output, nullptr))
        array_store_last(node_t*, remaining, output);
    st_free_table(next_state);
    return remaining;
}

array_t* order_nodes(array_t* roots, int mode) {
    if (!roots || array_length(roots) == 0)
        return nullptr;

    /* every input of the roots' network unordered, then ordered from them */
    network_t* network = node_network(array_item(node_t*, roots, 0));
    st_table_t* leaves = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input)
        st_insert(leaves, (const char*)input, (char*)(intptr_t)-1);
    array_t* walked = order_dfs(roots, leaves, mode == 2);
    if (walked)
        array_free(walked);

    /* the ordered inputs at their indices */
    array_t* ordered = array_make(node_t*, 0);
    st_generator_t* leaf_gen = st_init_gen(leaves);
    char* leaf;
    int index;
    while (st_gen_int(leaf_gen, &leaf, &index))
        if (index >= 0)
            array_store(node_t*, ordered, index, (node_t*)leaf);
    st_free_gen(leaf_gen);
    st_free_table(leaves);
    return ordered;
}

st_table_t* get_pi_ordering(network_t* network, array_t* next_state_pos, array_t* next_state_pis) {
    /* step 1: positions of every input, supports of the next-state outputs */
    st_table_t* positions = input_positions(network);
    st_table_t* unplaced = st_copy(positions);
    array_t* supports = supports_of(network, next_state_pos, positions);

    /* step 2: the depth-first orders */
    array_t* order = order_nodes(next_state_pos, 2);
    array_t* remaining_pos = get_remaining_po(network, next_state_pos);
    array_t* rest = order_nodes(remaining_pos, 1);
    array_free(remaining_pos);

    /* step 3: each next-state input after the inputs its function needs first */
    array_t* result = array_make(node_t*, network_num_pi(network));
    int cursor = 0;
    for (int j = 0; j < array_length(next_state_pos); j++) {
        var_set_t* support = array_item(var_set_t*, supports, j);
        int position;
        while (
            order && cursor < array_length(order) &&
            st_lookup_int(positions, (const char*)array_item(node_t*, order, cursor), &position) &&
            var_set_get_elt(support, position))
            place(result, unplaced, array_item(node_t*, order, cursor++));
        place(result, unplaced, array_item(node_t*, next_state_pis, j));
    }

    /* step 4: the inputs of the other outputs, then the rest in input order */
    for (int k = 0; rest && k < array_length(rest); k++)
        place(result, unplaced, array_item(node_t*, rest, k));
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input) place(result, unplaced, input);

    /* step 5 */
    st_table_t* ordering = st_init_table(st_ptrcmp, st_ptrhash);
    for (int k = 0; k < array_length(result); k++)
        st_insert(ordering, (const char*)array_item(node_t*, result, k), (char*)(intptr_t)k);
    for (int j = 0; j < array_length(supports); j++)
        var_set_free(array_item(var_set_t*, supports, j));
    array_free(supports);
    array_free(result);
    if (order)
        array_free(order);
    if (rest)
        array_free(rest);
    st_free_table(positions);
    st_free_table(unplaced);
    return ordering;
}
