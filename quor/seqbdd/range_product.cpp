// The product image method: the transition parts y_i XNOR f_i conjoined
// incrementally, with reverse images for error traces.
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"

// Images come from a list of transition BDDs handed to bdd_incr_and_smooth together with a state
// set, so no single relation is stored. The forward step keeps next_vars and renames them to
// state_vars; the reverse step renames first and keeps the variables of the inputs. Outputs are a
// list too, tested one at a time so that the failing index can be reported. All of this reads the
// record that the allocator fills.
range_data_t* product_alloc_range_data(network_t* network, verif_options_t* options) {
    (void)network;
    output_info_t* info = options->output_info;
    if (options->verbose > 2)
        print_node_table(info->pi_ordering);
    range_data_t* data = range_data_new(PRODUCT_METHOD);
    bool built = range_data_start(data, options);
    // Without verification the outputs become an empty array rather than null, so
    // product_check_output runs zero rounds and returns 1.
    if (built && options->does_verification)
        built = (data->output_fns = range_node_bdds(data, info->output_nodes,
                                                    info->pi_ordering)) != nullptr;
    else if (built)
        data->output_fns = array_make(bdd_t*, 0);
    if (built)
        built = (data->transition_fns = range_node_bdds(data, info->transition_nodes,
                                                        info->pi_ordering)) != nullptr;
    if (!built) {
        range_data_release(data);
        return nullptr;
    }
    range_data_state_variables(data, options);
    return data;
}

bdd_t* product_compute_next_states(bdd_t* from, range_data_t* data, verif_options_t* options) {
    bdd_t* image = bdd_incr_and_smooth(data->transition_fns, from, data->next_vars, options);
    if (!image)
        return nullptr;
    bdd_t* states = bdd_substitute(image, data->next_vars, data->state_vars);
    // The sizes are printed before the image is freed below, and only if the renaming succeeded.
    if (options->verbose >= 3 && states)
        fprintf(quorout, "(%d->%d)\n", bdd_size(image), bdd_size(states));
    bdd_free(image);
    return states;
}

bdd_t* product_compute_reverse_image(bdd_t* to, range_data_t* data, verif_options_t* options) {
    // The transition parts describe the successor through next_vars, so the target has to be
    // renamed before it is conjoined with them.
    bdd_t* target = bdd_substitute(to, data->state_vars, data->next_vars);
    if (!target)
        return nullptr;
    array_t* pis = options->output_info->pis;
    array_t* keep = array_make(bdd_t*, array_length(pis));
    // Inputs without a BDD are skipped; appending leaves no holes in the array. The kept variables
    // remain in the result, which therefore still tells which input values lead into the target.
    for (int i = array_length(pis) - 1; i >= 0; i--) {
        bdd_t* var = ntbdd_at_node(array_item(node_t*, pis, i));
        if (var)
            array_store_last(bdd_t*, keep, var);
    }
    bdd_t* result = bdd_incr_and_smooth(data->transition_fns, target, keep, options);
    // Only the array is freed: the variables in it were borrowed from the nodes.
    array_free(keep);
    bdd_free(target);
    return result;
}

void product_free_range_data(range_data_t* data, verif_options_t* options) {
    (void)options;
    range_data_release(data);
}

int product_check_output(bdd_t* states, range_data_t* data, int* failed,
                         verif_options_t* options) {
    // Stops at the first output that some state violates. With three outputs and the second
    // failing, *failed becomes 1 and the third is not tested; on success *failed is not written.
    for (int i = 0; i < array_length(data->output_fns); i++) {
        bdd_t* output = array_item(bdd_t*, data->output_fns, i);
        if (!bdd_leq(states, output, 1, 1)) {
            report_inconsistency(states, output, options->output_info->pi_ordering);
            if (failed)
                *failed = i;
            return 0;
        }
    }
    return 1;
}

void product_bdd_sizes(range_data_t* data, int* transition_size, int* output_size) {
    if (transition_size)
        *transition_size = range_array_size(data->transition_fns);
    if (output_size)
        *output_size = range_array_size(data->output_fns);
}
