// Network information for verification: the record, its extraction (inputs,
// initial states, next-state outputs and inputs, transition parts or the
// consistency output, the variable order) and the equivalence nodes.
#include <string>

#include "latch/latch.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace {

const char network_info_file[] = "seqbdd/network_info";

// The walk cannot be stopped from inside, so a callback that is finished has to return early on
// each later latch. It must not remove the latch it is given, as the next link is read afterwards.
template <typename Each> void for_each_latch(network_t* network, Each each) {
    for (lsHandle_t* item = network->latch->first; item; item = item->next)
        each((latch_t*)item->data);
}

// Adds the node and names it.
void add_named(network_t* network, node_t* node, const char* name) {
    network_add_node(network, node);
    // The network gets its own copy of the name, so callers can pass literals.
    network_change_node_name(network, node, util_strsav(name));
}

// The output "initial_state", 1 exactly on the initial states; null after
// the message for a latch without a proper initial value. An expired time
// limit cuts the conjunction short: the run it belongs to gives up.
node_t* initial_state_output(network_t* network) {
    // Starts from 1 and ANDs one literal per latch: initial values 1, 0 and 2 on a, b and c give a
    // AND NOT b. With no latches it stays 1.
    node_t* states = node_constant(1);
    bool proper = true;
    for_each_latch(network, [&](latch_t* latch) {
        // A latch with value 2 adds no literal, so both of its values count as initial.
        if (!proper || latch->initial_value == 2 || util_time_limit_expired())
            return;
        if (latch->initial_value != 0 && latch->initial_value != 1) {
            fprintf(quorout, "Latch with input: %s and output: %s is not properly initialized. \n",
                    node_long_name(latch->latch_input), node_long_name(latch->latch_output));
            proper = false;
            return;
        }
        // The literal is positive for 1 and complemented for 0, so the value serves directly as
        // the phase.
        node_t* literal = node_literal(latch->latch_output, latch->initial_value);
        node_t* conjunction = node_and(states, literal);
        node_free(literal);
        node_free(states);
        states = conjunction;
    });
    if (!proper) {
        // The conjunction has not joined the network yet, so it must be freed here.
        node_free(states);
        return nullptr;
    }
    add_named(network, states, "initial_state");
    return network_add_primary_output(network, states);
}

// One new input "%s:y%d" per next-state output.
array_t* add_next_state_inputs(network_t* network, array_t* next_state_pos) {
    // Entry j pairs with next_state_pos[j], and build_equivalence_node depends on that shared
    // order.
    array_t* inputs = array_make(node_t*, array_length(next_state_pos));
    for (int j = 0; j < array_length(next_state_pos); j++) {
        node_t* output = array_item(node_t*, next_state_pos, j);
        node_t* input = node_alloc();
        // The ":y" suffix matters beyond being unique: get_manual_order cuts it off to look the
        // input up under its output's name.
        input->name =
            util_strsav((std::string(node_long_name(output)) + ":y" + std::to_string(j)).c_str());
        network_add_primary_input(network, input);
        array_store_last(node_t*, inputs, input);
    }
    return inputs;
}

// The consistency output of a product: the next-state equivalence of each
// machine, ANDed.
node_t* product_consistency_output(network_t* network, output_info_t* info) {
    // Carries over between outputs, so one without an entry in po_machine joins the machine of the
    // last one found. With no table at all everything goes to machine 0.
    int machine = 0;
    array_t* inputs[2] = {array_make(node_t*, 0), array_make(node_t*, 0)};
    array_t* outputs[2] = {array_make(node_t*, 0), array_make(node_t*, 0)};
    for (int j = 0; j < array_length(info->next_state_pos); j++) {
        node_t* output = array_item(node_t*, info->next_state_pos, j);
        int found;
        // The values in po_machine index the two-element arrays below, so they must be 0 or 1.
        if (info->po_machine && st_lookup_int(info->po_machine, node_long_name(output), &found))
            machine = found;
        array_store_last(node_t*, inputs[machine], array_item(node_t*, info->next_state_pis, j));
        array_store_last(node_t*, outputs[machine], output);
    }
    for (int m = 0; m < 2; m++) {
        // A machine without next-state outputs gets the constant 1, which leaves the AND below
        // unaffected.
        info->machine_equiv[m] =
            build_equivalence_node(network, inputs[m], outputs[m], nullptr, nullptr);
        array_free(inputs[m]);
        array_free(outputs[m]);
    }
    node_t* both = node_and(info->machine_equiv[0], info->machine_equiv[1]);
    add_named(network, both, "consistency:output");
    return network_add_primary_output(network, both);
}

// A primary output carries no function of its own, so its driver stands in for it. The result is
// outside the network and the caller frees it.
node_t* positive_literal(node_t* node) {
    return node_literal(node->type == NODE_PO ? node->fanin[0] : node, 1);
}

} // namespace

// Overwrites every field without freeing anything, so it is meant for a record that owns nothing
// yet.
void output_info_init(output_info_t* info) { *info = output_info_t{}; }

// Frees the containers but not the nodes, which belong to the network. Each pointer is cleared, so
// a second call does nothing.
void output_info_free(output_info_t* info) {
    array_t** arrays[] = {
        &info->pis,          &info->real_pis,        &info->next_state_pos, &info->next_state_pis,
        &info->output_nodes, &info->transition_nodes};
    for (array_t** array : arrays)
        if (*array) {
            array_free(*array);
            *array = nullptr;
        }
    if (info->pi_ordering) {
        st_free_table(info->pi_ordering);
        info->pi_ordering = nullptr;
    }
    // This table owns its name strings, unlike pi_ordering, whose keys are nodes. The names go
    // first, while the table can still be walked.
    if (info->po_machine) {
        st_generator_t* gen = st_init_gen(info->po_machine);
        char* name;
        while (st_gen(gen, &name, nullptr))
            FREE(name);
        st_free_gen(gen);
        st_free_table(info->po_machine);
        info->po_machine = nullptr;
    }
}

// Adds outputs and, except for BULL_METHOD, inputs to the network. It returns 0 only when the
// manual order is incomplete; a bad initial latch value shows as a null init_po, which callers
// must test themselves.
int extract_network_info(network_t* network, verif_options_t* options) {
    output_info_t* info = options->output_info;

    /* step 1 */
    if (options->verbose > 0)
        report_elapsed_time(options, "extract network info");

    /* step 2: the inputs */
    info->pis = array_make(node_t*, 0);
    info->real_pis = array_make(node_t*, 0);
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input) {
        array_store_last(node_t*, info->pis, input);
        if (network_is_real_pi(network, input))
            array_store_last(node_t*, info->real_pis, input);
    }

    /* step 3: the initial states */
    info->init_po = initial_state_output(network);

    /* step 4: the next-state outputs */
    array_t* latch_inputs = array_make(node_t*, 0);
    for_each_latch(network, [&](latch_t* latch) {
        array_store_last(node_t*, latch_inputs, latch->latch_input);
    });

    /* step 5: by method */
    switch (options->method) {
    case BULL_METHOD:
        info->next_state_pos = get_po_ordering(network, latch_inputs, options);
        break;
    case PRODUCT_METHOD: {
        info->next_state_pos = get_po_ordering(network, latch_inputs, options);
        info->next_state_pis = add_next_state_inputs(network, info->next_state_pos);
        info->transition_nodes = array_make(node_t*, 0);
        // Only the parts are wanted. The conjunction is built to obtain them and deleted at once,
        // while the parts stay in the network.
        node_t* conjunction = build_equivalence_node(
            network, info->next_state_pis, info->next_state_pos, nullptr, info->transition_nodes);
        network_delete_node(network, conjunction);
        break;
    }
    case CONSISTENCY_METHOD:
        info->next_state_pos = get_po_ordering(network, latch_inputs, options);
        info->next_state_pis = add_next_state_inputs(network, info->next_state_pos);
        // A product keeps one equivalence per machine in machine_equiv besides the joint output; a
        // single machine needs only the output.
        if (info->is_product) {
            info->consistency_po = product_consistency_output(network, info);
        } else {
            node_t* equivalence = build_equivalence_node(
                network, info->next_state_pis, info->next_state_pos, "consistency:output", nullptr);
            info->consistency_po = network_add_primary_output(network, equivalence);
        }
        break;
    default:
        fail(network_info_file, __LINE__, "unregistered range computation method");
    }
    array_free(latch_inputs);

    /* step 6: the variable order */
    if (options->method == BULL_METHOD)
        return 1;
    info->pi_ordering = get_pi_ordering(network, info->next_state_pos, info->next_state_pis);
    // Overwrites the computed indices with those of the order network. If a name is missing, the
    // computed order remains and 0 is returned.
    if (options->use_manual_order)
        return get_manual_order(info->pi_ordering, options);
    return 1;
}

// Both arrays must pair up by position. The result belongs to the network; parts, when given,
// receives one node per pair, also in the network.
node_t* build_equivalence_node(network_t* network, array_t* a_nodes, array_t* b_nodes,
                               const char* name, array_t* parts) {
    /* step 1: a_i XNOR b_i */
    int n_pairs = array_length(a_nodes);
    array_t* equivalences = array_make(node_t*, n_pairs);
    for (int i = 0; i < n_pairs; i++) {
        node_t* a = positive_literal(array_item(node_t*, a_nodes, i));
        node_t* b = positive_literal(array_item(node_t*, b_nodes, i));
        node_t* equivalence = node_xnor(a, b);
        node_free(a);
        node_free(b);
        // Each equivalence is a node of its own in the network, so the conjunction and the parts
        // can refer to it.
        network_add_node(network, equivalence);
        array_store_last(node_t*, equivalences, equivalence);
    }

    /* step 2: their conjunction */
    node_t* result;
    if (n_pairs == 0) {
        // No pairs means nothing to violate; parts stays empty.
        result = node_constant(1);
    } else if (n_pairs == 1) {
        node_t* equivalence = array_item(node_t*, equivalences, 0);
        // A buffer of the single equivalence, so that result can be named or deleted without
        // touching the node that went into parts.
        result = node_literal(equivalence, 1);
        if (parts)
            array_store_last(node_t*, parts, equivalence);
    } else {
        array_t* buffers = array_make(node_t*, n_pairs);
        for (int i = 0; i < n_pairs; i++)
            array_store_last(node_t*, buffers,
                             node_literal(array_item(node_t*, equivalences, i), 1));
        /* an expired time limit cuts the conjunction short: the run it
           belongs to gives up */
        result = node_and(array_item(node_t*, buffers, 0), array_item(node_t*, buffers, 1));
        // The first two are already joined, so four pairs take two rounds here.
        for (int i = 2; i < n_pairs && !util_time_limit_expired(); i++) {
            node_t* wider = node_and(result, array_item(node_t*, buffers, i));
            node_free(result);
            result = wider;
        }
        for (int i = 0; i < n_pairs; i++) {
            node_t* buffer = array_item(node_t*, buffers, i);
            // With parts, the buffers join the network and outlive this call. Otherwise they can
            // be freed, because the conjunction reads the equivalences and not the buffers. All of
            // them are handled, even when the loop above stopped early.
            if (parts) {
                network_add_node(network, buffer);
                array_store_last(node_t*, parts, buffer);
            } else {
                node_free(buffer);
            }
        }
        array_free(buffers);
    }
    array_free(equivalences);

    /* step 3 */
    if (name)
        add_named(network, result, name);
    else
        network_add_node(network, result);
    return result;
}

// Returns a new array that the caller frees and leaves next_state_pos as it was. The latch inputs
// go in, and their supports decide the order.
array_t* get_po_ordering(network_t* network, array_t* next_state_pos, verif_options_t* options) {
    array_t* supports = extract_support_info(network, next_state_pos);
    set_info_t sets = {network_num_pi(network), array_length(supports),
                       array_items_copy(var_set_t*, supports)};
    array_t* order = find_best_set_order(&sets, options);
    array_t* ordered = array_make(node_t*, array_length(order));
    // order holds positions in next_state_pos: an order of 2, 0, 1 puts the third output first.
    for (int k = 0; k < array_length(order); k++)
        array_store_last(node_t*, ordered,
                         array_item(node_t*, next_state_pos, array_item(int, order, k)));
    // sets.sets is a second array of the same set pointers, so the sets are freed once, through
    // supports, and then each array on its own.
    for (int k = 0; k < array_length(supports); k++)
        var_set_free(array_item(var_set_t*, supports, k));
    FREE(sets.sets);
    array_free(supports);
    array_free(order);
    return ordered;
}
