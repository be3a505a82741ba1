// Comparison of two combinational networks with BDDs of their output
// drivers in one manager over a common variable order.
#include <cstdint>
#include <cstring>
#include <string>

#include "error/error.h"
#include "ntbdd/ntbdd_internal.h"
#include "util/util.h"

namespace {

const char* const source = "ntbdd/verify_ntwk";
const char* const mismatch = "The name/number of outputs of the two networks don't match.\n";

// Gives -1 both for a node not in the table and for one not yet ordered, so callers test for a
// negative index.
int index_of(st_table_t* leaves, node_t* node) {
    int index = -1;
    st_lookup_int(leaves, (const char*)node, &index);
    return index;
}

// The index itself is stored in the pointer-sized value, so the table's values own no memory.
void set_index(st_table_t* leaves, node_t* node, int index) {
    st_insert(leaves, (const char*)node, (char*)(intptr_t)index);
}

// Every entry of the table back to -1.
void reset_leaves(st_table_t* leaves, array_t* inputs) {
    // Walking the input list covers the table because ntbdd_input_leaves fills both from the same
    // primary inputs.
    for (int i = 0; i < array_length(inputs); i++)
        set_index(leaves, array_item(node_t*, inputs, i), -1);
}

// The outputs of b at the positions of a's equally named outputs; NULL
// (after the mismatch message) when the names differ.
array_t* matched_outputs(network_t* a, network_t* b, array_t* outputs_a) {
    // Keyed by the text of the names, since equally named outputs of two networks are different
    // nodes.
    st_table_t* positions = st_init_table(strcmp, st_strhash);
    for (int i = 0; i < array_length(outputs_a); i++)
        st_insert(positions, array_item(node_t*, outputs_a, i)->name, (char*)(intptr_t)i);
    array_t* outputs_b = array_make(node_t*, network_num_po(a));
    // Filling every slot first gives the array its full length, so the stores below can come in
    // b's order.
    for (int i = 0; i < network_num_po(a); i++)
        array_store(node_t*, outputs_b, i, (node_t*)nullptr);
    lsGen_t* gen;
    node_t* po;
    foreach_primary_output(b, gen, po) {
        int position;
        if (!st_lookup_int(positions, po->name, &position)) {
            // Leaving the foreach early means the generator has to be finished by hand.
            lsFinish(gen);
            error_append(mismatch);
            array_free(outputs_b);
            outputs_b = nullptr;
            break;
        }
        // With a's outputs f, g and b's listed as g, f, g is stored at 1 and f at 0, so equal
        // positions carry equal names.
        array_store(node_t*, outputs_b, position, po);
    }
    st_free_table(positions);
    return outputs_b;
}

void replace_by_drivers(array_t* outputs) {
    // Overwrites in place, so the positions matched by name now pair up the drivers.
    for (int i = 0; i < array_length(outputs); i++)
        array_store(node_t*, outputs, i, node_get_fanin(array_item(node_t*, outputs, i), 0));
}

// One report line: the cube's value of the input's variable (free is 0).
void append_value(array_t* cube, node_t* input, int index) {
    // A 2 marks a variable the cube leaves free; either value keeps the input inside the
    // difference, so 0 is as good as 1.
    int value = array_item(int, cube, index);
    std::string line = std::to_string(value == 2 ? 0 : value) + " " + node_name(input) + "\n";
    error_append(line.c_str());
}

void free_driver_bdds(node_t* a, node_t* b) {
    ntbdd_free_at_node(a);
    ntbdd_free_at_node(b);
}

} // namespace

// The caller frees both the table and the list; verification numbers through the list, whose order
// is that of the network's primary inputs.
st_table_t* ntbdd_input_leaves(network_t* network, array_t** inputs) {
    st_table_t* leaves = st_init_table(st_ptrcmp, st_ptrhash);
    if (inputs)
        *inputs = array_make(node_t*, 0);
    lsGen_t* gen;
    node_t* pi;
    foreach_primary_input(network, gen, pi) {
        set_index(leaves, pi, -1);
        if (inputs)
            array_store_last(node_t*, *inputs, pi);
    }
    return leaves;
}

int ntbdd_verify_network(network_t* a, network_t* b, int order_method, int verify_method) {
    /* step 1 */
    if (a == b)
        return 1;
    // Only one of them can be NULL here, as two NULLs already compared equal above. No message is
    // added.
    if (!a || !b)
        return 0;

    /* steps 2 and 3: the outputs of both, matched by name */
    if (network_num_po(a) != network_num_po(b)) {
        error_append(mismatch);
        return 0;
    }
    array_t* drivers_a = array_make(node_t*, 0);
    lsGen_t* gen;
    node_t* po;
    foreach_primary_output(a, gen, po) array_store_last(node_t*, drivers_a, po);
    array_t* drivers_b = matched_outputs(a, b, drivers_a);
    if (!drivers_b) {
        array_free(drivers_a);
        return 0;
    }

    /* steps 4 and 5 */
    replace_by_drivers(drivers_a);
    replace_by_drivers(drivers_b);
    array_t* inputs_a;
    array_t* inputs_b;
    st_table_t* leaves_a = ntbdd_input_leaves(a, &inputs_a);
    st_table_t* leaves_b = ntbdd_input_leaves(b, &inputs_b);

    /* step 6 */
    int equal = 1;
    // One order and one manager serve all the outputs, so BDDs of shared inner nodes are built
    // once.
    if (verify_method == 1) {
        equal = verify_all_together(drivers_a, inputs_a, leaves_a, drivers_b, inputs_b, leaves_b,
                                    order_method);
    } else if (verify_method == 0) {
        // Each output gets its own order and its own manager, and the loop stops at the first one
        // that differs.
        for (int i = 0; i < array_length(drivers_a) && equal; i++) {
            array_t* one_a = array_make(node_t*, 1);
            array_t* one_b = array_make(node_t*, 1);
            array_store_last(node_t*, one_a, array_item(node_t*, drivers_a, i));
            array_store_last(node_t*, one_b, array_item(node_t*, drivers_b, i));
            equal = verify_all_together(one_a, inputs_a, leaves_a, one_b, inputs_b, leaves_b,
                                        order_method);
            array_free(one_a);
            array_free(one_b);
        }
    } else {
        fail(source, __LINE__, "ntbdd_verify_network: unknown verify method");
    }

    /* step 7 */
    array_free(drivers_a);
    array_free(drivers_b);
    array_free(inputs_a);
    array_free(inputs_b);
    st_free_table(leaves_a);
    st_free_table(leaves_b);
    return equal;
}

// Renumbers both leaves tables, then builds and compares the drivers pairwise. Equally named
// inputs must get the same variable, or equal functions would have different BDDs. Returns 1 only
// when every pair is equal.
int verify_all_together(array_t* drivers_a, array_t* inputs_a, st_table_t* leaves_a,
                        array_t* drivers_b, array_t* inputs_b, st_table_t* leaves_b,
                        int order_method) {
    /* step 1: a fresh order of a's inputs (indices of an earlier ordering
       would let two inputs share a variable) */
    reset_leaves(leaves_a, inputs_a);
    reset_leaves(leaves_b, inputs_b);
    if (order_method == 0) {
        // Only the indices written into leaves_a matter; the returned node list is dropped, and is
        // NULL when there are no drivers.
        array_t* order = order_dfs(drivers_a, leaves_a, 0);
        if (order)
            array_free(order);
    } else if (order_method == 1) {
        order_random(drivers_a, leaves_a, 0);
    } else {
        fail(source, __LINE__, "verify_all_together: unknown order method");
    }

    /* step 2: a's unordered inputs after the ordered ones */
    int largest = 0;
    // Inputs outside the drivers' fanin are still -1 after order_dfs. With x=1, y=0, z=-1, largest
    // is 1, z gets 2 and next ends at 3. When no input was ordered, largest stays 0 and numbering
    // starts at 1.
    for (int i = 0; i < array_length(inputs_a); i++)
        if (index_of(leaves_a, array_item(node_t*, inputs_a, i)) > largest)
            largest = index_of(leaves_a, array_item(node_t*, inputs_a, i));
    int next = largest + 1;
    for (int i = 0; i < array_length(inputs_a); i++) {
        node_t* input = array_item(node_t*, inputs_a, i);
        if (index_of(leaves_a, input) < 0)
            set_index(leaves_a, input, next++);
    }

    /* step 3: b's inputs by name, the others on new variables */
    for (int i = 0; i < array_length(inputs_b); i++) {
        node_t* input = array_item(node_t*, inputs_b, i);
        int index = -1;
        for (int j = 0; j < array_length(inputs_a) && index < 0; j++) {
            node_t* partner = array_item(node_t*, inputs_a, j);
            if (strcmp(partner->name, input->name) == 0)
                index = index_of(leaves_a, partner);
        }
        // All of a's inputs have an index by now, so a negative one means there is no input of
        // that name. Continuing the example, an input w found only in b gets 3 and next becomes 4.
        set_index(leaves_b, input, index >= 0 ? index : next++);
    }

    /* steps 4 and 5: the drivers compared position by position */
    bdd_manager_t* manager = ntbdd_start_manager(next);
    int equal = 1;
    for (int i = 0; i < array_length(drivers_a) && equal; i++) {
        node_t* driver_a = array_item(node_t*, drivers_a, i);
        node_t* driver_b = array_item(node_t*, drivers_b, i);
        bdd_t* bdd_a = ntbdd_node_to_bdd(driver_a, manager, leaves_a);
        bdd_t* bdd_b = bdd_a ? ntbdd_node_to_bdd(driver_b, manager, leaves_b) : nullptr;
        if (!bdd_a || !bdd_b) {
            // A BDD that could not be built also gives 0, so that result alone does not prove a
            // difference; the message tells the cases apart.
            error_append("ntbdd_verify_network: the BDDs could not be built\n");
            equal = 0;
        } else if (!bdd_equal(bdd_a, bdd_b)) {
            report_error(inputs_a, leaves_a, inputs_b, leaves_b, bdd_a, bdd_b, driver_a);
            equal = 0;
        }
        // The nodes own bdd_a and bdd_b, so both handles end here and the report has to come
        // before.
        free_driver_bdds(driver_a, driver_b);
    }

    /* step 6: the manager's end frees the other BDDs at the nodes */
    ntbdd_end_manager(manager);
    return equal;
}

void report_error(array_t* inputs_a, st_table_t* leaves_a, array_t* inputs_b, st_table_t* leaves_b,
                  bdd_t* bdd_a, bdd_t* bdd_b, node_t* driver_a) {
    /* step 1: the first cube of the difference */
    bdd_t* diff = bdd_xor(bdd_a, bdd_b);
    array_t* cube = nullptr;
    bdd_gen_t* gen = diff ? bdd_first_cube(diff, &cube) : nullptr;

    /* step 2 */
    std::string head =
        std::string("Networks differ on (at least) primary output ") + node_name(driver_a) + "\n";
    error_append(head.c_str());
    error_append("Incorrect input is:\n");

    /* steps 3 and 4: a's inputs, then those only b has */
    if (gen && bdd_gen_read_status(gen) == 1) {
        // Inputs found only in b were numbered after all of a's, so an index above a's largest
        // identifies them. With x=0, y=1 in a and y=1, w=2 in b, the first loop reports x and y,
        // the second only w.
        int largest = -1;
        for (int i = 0; i < array_length(inputs_a); i++) {
            node_t* input = array_item(node_t*, inputs_a, i);
            int index = index_of(leaves_a, input);
            append_value(cube, input, index);
            if (index > largest)
                largest = index;
        }
        for (int i = 0; i < array_length(inputs_b); i++) {
            node_t* input = array_item(node_t*, inputs_b, i);
            int index = index_of(leaves_b, input);
            if (index > largest)
                append_value(cube, input, index);
        }
    }

    /* step 5 */
    if (gen)
        bdd_gen_free(gen);
    if (diff)
        bdd_free(diff);
    error_append("\n");
}
