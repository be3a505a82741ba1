// The BDD variables of prepared networks: variables of nodes, the pairing
// of present-state and next-state inputs, and the state variable arrays.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "latch/latch.h"
#include "ntbdd/ntbdd.h"
#include "seqbdd/seqbdd.h"

namespace {

// Turns the input order of a prepared network into BDD variables and keeps present-state and
// next-state inputs paired. extract_input_to_output_table builds the pairing through the latches;
// the two state array builders then take that table and walk it in one common order. Indices come
// from pi_ordering, and a node with no entry there yields -1.
int index_of(st_table_t* pi_ordering, node_t* node) {
    int index = -1;
    st_lookup_int(pi_ordering, (const char*)node, &index);
    return index;
}

// The present-state inputs of pi_ordering with their indices, by index.
std::vector<std::pair<int, node_t*>> present_states_by_index(st_table_t* pi_ordering,
                                                             st_table_t* present_to_next) {
    std::vector<std::pair<int, node_t*>> states;
    st_generator_t* gen = st_init_gen(pi_ordering);
    char* key;
    int index;
    while (st_gen_int(gen, &key, &index))
        if (st_lookup(present_to_next, key, nullptr))
            states.push_back({index, (node_t*)key});
    st_free_gen(gen);
    // The table yields its keys in no useful order. Sorting by index gives both state arrays the
    // same order, so entry k of each belongs to the same latch.
    std::sort(states.begin(), states.end());
    return states;
}

} // namespace

// Null nodes are skipped, so the result can be shorter than nodes and its positions need not
// match.
array_t* bdd_extract_var_array(bdd_manager_t* manager, array_t* nodes, st_table_t* pi_ordering) {
    array_t* vars = array_make(bdd_t*, 0);
    for (int k = 0; k < array_length(nodes); k++) {
        node_t* node = array_item(node_t*, nodes, k);
        if (!node)
            continue;
        bdd_t* var = ntbdd_at_node(node);
        // A node without a BDD gets the variable of its index, so it must be in pi_ordering. The
        // variable is also stored at the node for later calls to find.
        if (!var) {
            var = bdd_get_variable(manager, (unsigned int)index_of(pi_ordering, node));
            ntbdd_set_at_node(node, var);
        }
        array_store_last(bdd_t*, vars, var);
    }
    return vars;
}

st_table_t* extract_input_to_output_table(array_t* pis, array_t* next_state_pis,
                                          array_t* next_state_pos, network_t* network) {
    // Maps each next-state output to its position j, stored as an integer in the pointer-sized
    // value. The same j selects from next_state_pis, so the two arrays must run in parallel.
    st_table_t* position_of = st_init_table(st_ptrcmp, st_ptrhash);
    for (int j = 0; j < array_length(next_state_pos); j++)
        st_insert(position_of, (const char*)array_item(node_t*, next_state_pos, j),
                  (char*)(intptr_t)j);
    st_table_t* present_to_next = st_init_table(st_ptrcmp, st_ptrhash);
    for (int k = 0; k < array_length(pis); k++) {
        node_t* input = array_item(node_t*, pis, k);
        latch_t* latch = latch_from_node(input);
        int j;
        // A latch can be found from either of its ends, so the test keeps only inputs that are the
        // latch's output. If that latch's input is the output at position 2, the present state is
        // paired with next_state_pis[2]; other inputs get no entry.
        if (latch && latch->latch_output == input &&
            st_lookup_int(position_of, (const char*)latch->latch_input, &j))
            st_insert(present_to_next, (const char*)input,
                      (char*)array_item(node_t*, next_state_pis, j));
    }
    st_free_table(position_of);
    return present_to_next;
}

array_t* extract_state_input_vars(bdd_manager_t* manager, st_table_t* pi_ordering,
                                  st_table_t* present_to_next) {
    array_t* vars = array_make(bdd_t*, 0);
    for (const auto& state : present_states_by_index(pi_ordering, present_to_next))
        array_store_last(bdd_t*, vars, bdd_get_variable(manager, (unsigned int)state.first));
    return vars;
}

array_t* extract_state_output_vars(bdd_manager_t* manager, st_table_t* pi_ordering,
                                   st_table_t* present_to_next) {
    array_t* vars = array_make(bdd_t*, 0);
    // Order follows the present-state index, not the next-state one. With pairs 4 to 7 and 1 to 9,
    // the result holds variables 9, 7, matching 1, 4 from extract_state_input_vars.
    for (const auto& state : present_states_by_index(pi_ordering, present_to_next)) {
        char* next;
        st_lookup(present_to_next, (const char*)state.second, &next);
        int index = index_of(pi_ordering, (node_t*)next);
        array_store_last(bdd_t*, vars, bdd_get_variable(manager, (unsigned int)index));
    }
    return vars;
}
