// The check that a network's logic implements the state transition graph it
// carries: every transition, taken from its source state's code and its
// input cube, must give the outputs and the destination's code.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "io/io.h"
#include "latch/latch.h"
#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "stg/stg.h"

namespace {

// The inputs and outputs that take part (no clocks, no control outputs),
// their leaves table and the manager of their BDDs.
struct StgCheck {
    network_t* network;
    array_t* inputs;
    array_t* outputs;
    st_table_t* leaves;
    bdd_manager_t* manager = nullptr;
};

const char* encoding_of(vertex_t* state) {
    return (const char*)g_get_v_slot_static(state, STG_STATE_ENCODING);
}

const char* state_name(vertex_t* state) {
    const char* name = (const char*)g_get_v_slot_static(state, STG_STATE_NAME);
    return name ? name : "";
}

// The next character of a code or a cube; past its end a string leaves the
// rest free.
char next_char(const char* text, int* at) {
    char c = text[*at];
    if (c)
        (*at)++;
    return c;
}

int index_of(st_table_t* leaves, node_t* node) {
    int index = -1;
    st_lookup_int(leaves, (const char*)node, &index);
    return index;
}

// Lists the inputs and outputs without a control node and numbers the
// inputs: the dfs order from the outputs, the others after it.
void number_inputs(StgCheck* check) {
    lsGen_t* gen;
    node_t* node;
    check->inputs = array_make(node_t*, 0);
    check->outputs = array_make(node_t*, 0);
    check->leaves = st_init_table(st_ptrcmp, st_ptrhash);
    foreach_primary_input(check->network, gen, node) {
        if (network_get_control(check->network, node))
            continue;
        array_store_last(node_t*, check->inputs, node);
        st_insert(check->leaves, (const char*)node, (char*)(intptr_t)-1);
    }
    foreach_primary_output(check->network, gen, node) {
        if (!network_get_control(check->network, node))
            array_store_last(node_t*, check->outputs, node);
    }
    array_t* visited = order_dfs(check->outputs, check->leaves, 0);
    if (visited)
        array_free(visited);
    int largest = 0;
    for (int i = 0; i < array_length(check->inputs); i++)
        if (index_of(check->leaves, array_item(node_t*, check->inputs, i)) > largest)
            largest = index_of(check->leaves, array_item(node_t*, check->inputs, i));
    int next = largest + 1;
    for (int i = 0; i < array_length(check->inputs); i++) {
        node_t* input = array_item(node_t*, check->inputs, i);
        if (index_of(check->leaves, input) < 0)
            st_insert(check->leaves, (const char*)input, (char*)(intptr_t)next++);
    }
    check->manager = ntbdd_start_manager(next);
}

// The BDDs of the inputs and outputs taking part, stored at the nodes; 0
// when the engine gives up.
int build_bdds(StgCheck* check) {
    if (!check->manager)
        return 0;
    for (array_t* nodes : {check->inputs, check->outputs})
        for (int i = 0; i < array_length(nodes); i++)
            if (!ntbdd_node_to_bdd(array_item(node_t*, nodes, i), check->manager, check->leaves))
                return 0;
    return 1;
}

// The inputs of one transition as a cube: latch outputs read the source
// code, the other inputs the input cube; a character other than 0 and 1
// leaves its input free.
bdd_t* transition_cube(StgCheck* check, const char* code, const char* input) {
    bdd_t* cube = bdd_one(check->manager);
    int at_code = 0, at_input = 0;
    for (int i = 0; i < array_length(check->inputs); i++) {
        node_t* pi = array_item(node_t*, check->inputs, i);
        char c = network_is_real_pi(check->network, pi) ? next_char(input, &at_input)
                                                        : next_char(code, &at_code);
        if (c != '0' && c != '1')
            continue;
        bdd_t* variable = bdd_get_variable(check->manager, index_of(check->leaves, pi));
        bdd_t* product = bdd_and(cube, variable, 1, c == '1');
        bdd_free(variable);
        bdd_free(cube);
        cube = product;
    }
    return cube;
}

// Checks every output under the cube against the destination code and the
// output string; 0 after the report of the first violation.
int outputs_hold(StgCheck* check, bdd_t* cube, const char* source_code, const char* dest_code,
                 const char* input, const char* output) {
    int at_code = 0, at_output = 0;
    for (int i = 0; i < array_length(check->outputs); i++) {
        node_t* po = array_item(node_t*, check->outputs, i);
        int is_latch_input = !network_is_real_po(check->network, po);
        char c = is_latch_input ? next_char(dest_code, &at_code) : next_char(output, &at_output);
        if (c != '0' && c != '1')
            continue;
        bdd_t* cofactor = bdd_cofactor(ntbdd_at_node(po), cube);
        int holds = bdd_is_tautology(cofactor, c == '1');
        bdd_free(cofactor);
        if (holds)
            continue;
        fprintf(quorerr, "%s",
                is_latch_input ? "failed on latch output node " : "failed on output node ");
        fprintf(quorerr, "(%s) ", node_name(po));
        fprintf(quorerr, "%s", c == '1' ? "(should have been 1)\n" : "(should have been 0)\n");
        fprintf(quorerr, "Present state: %s", source_code);
        fprintf(quorerr, " Input: %s\n", input);
        read_error("One of the STG edges did not simulate correctly");
        return 0;
    }
    return 1;
}

// Every transition in the graph's edge order; 0 at the first failure.
int transitions_hold(StgCheck* check, stg_t* stg) {
    for (lsHandle_t* item = g_get_edges(stg)->first; item; item = item->next) {
        edge_t* transition = (edge_t*)item->data;
        vertex_t* source = g_e_source(transition);
        vertex_t* dest = g_e_dest(transition);
        if (!encoding_of(source)) {
            fprintf(quorerr, "Network_stg_check:  \n");
            fprintf(quorerr, "State %s is missing its encoding\n", state_name(source));
            return 0;
        }
        if (!encoding_of(dest)) {
            fprintf(quorerr, "Network_stg_check:  ");
            fprintf(quorerr, "State %s is missing its encoding\n", state_name(dest));
            return 0;
        }
        const char* input = (const char*)g_get_e_slot_static(transition, STG_INPUT_CUBE);
        const char* output = (const char*)g_get_e_slot_static(transition, STG_OUTPUT_STRING);
        bdd_t* cube = transition_cube(check, encoding_of(source), input);
        int holds =
            outputs_hold(check, cube, encoding_of(source), encoding_of(dest), input, output);
        bdd_free(cube);
        if (!holds)
            return 0;
    }
    return 1;
}

} // namespace

int network_stg_check(network_t* network) {
    /* step 1: nothing to check, or a broken network */
    if (network_num_pi(network) == 0)
        return 1;
    if (!network_check(network)) {
        fprintf(quorerr, "network_stg_check: ");
        fprintf(quorerr, "network failed network_check\n");
        return 0;
    }
    stg_t* stg = network_stg(network);
    if (!stg)
        return 1;

    /* step 2 */
    fprintf(quorout, "Checking to see that the STG ");
    fprintf(quorout, "covers the network...\n");

    /* step 3: one latch per code bit */
    vertex_t* start = (vertex_t*)g_get_g_slot_static(stg, STG_START_STATE);
    const char* start_code = start ? encoding_of(start) : nullptr;
    int bits = start_code ? (int)strlen(start_code) : 0;
    if (lsLength(network->latch) != bits) {
        fprintf(quorerr, "network_stg_check: number of latches ");
        fprintf(quorerr, "does not match number of encoding bits");
        return 0;
    }

    /* step 4: the BDDs of the inputs and outputs taking part */
    StgCheck check;
    check.network = network;
    number_inputs(&check);
    int result = build_bdds(&check);

    /* steps 5 to 8: every transition, then the manager's end */
    if (result)
        result = transitions_hold(&check, stg);
    if (check.manager)
        ntbdd_end_manager(check.manager);
    array_free(check.inputs);
    array_free(check.outputs);
    st_free_table(check.leaves);
    return result;
}
