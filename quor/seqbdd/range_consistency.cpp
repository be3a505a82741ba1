// The consistency image method: one relation node "consistency:output"
// and-smoothed with the frontier.
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"

// Forward and reverse images are each one and-smooth of a single relation BDD with a state set.
// The forward step quantifies input_vars and then renames next_vars to state_vars; the reverse
// step renames first and quantifies next_vars. The relation and the variable arrays come from the
// allocator, so it has to succeed before the other functions run. output_fn is built only when
// does_verification is set, and the output check depends on it.
range_data_t* consistency_alloc_range_data(network_t* network, verif_options_t* options) {
    (void)network;
    output_info_t* info = options->output_info;
    range_data_t* data = range_data_new(CONSISTENCY_METHOD);
    bool built = range_data_start(data, options);
    if (built && options->does_verification)
        built = (data->output_fn = range_node_bdd(data, info->equiv_po, info->pi_ordering));
    if (built)
        built = (data->relation = range_node_bdd(data, info->consistency_po, info->pi_ordering));
    // A failure at any step arrives here with a partly filled record, which range_data_release
    // accepts because unset fields are null.
    if (!built) {
        range_data_release(data);
        return nullptr;
    }
    range_data_state_variables(data, options);
    return data;
}

bdd_t* consistency_compute_next_states(bdd_t* from, range_data_t* data, verif_options_t* options) {
    (void)options;
    bdd_t* image = bdd_and_smooth(data->relation, from, data->input_vars);
    if (!image)
        return nullptr;
    // The image is over next_vars; after the renaming the result can serve as `from` of a further
    // step.
    bdd_t* states = bdd_substitute(image, data->next_vars, data->state_vars);
    bdd_free(image);
    return states;
}

bdd_t* consistency_compute_reverse_image(bdd_t* to, range_data_t* data,
                                         verif_options_t* options) {
    (void)options;
    bdd_t* target = bdd_substitute(to, data->state_vars, data->next_vars);
    if (!target)
        return nullptr;
    bdd_t* result = bdd_and_smooth(data->relation, target, data->next_vars);
    bdd_free(target);
    return result;
}

void consistency_free_range_data(range_data_t* data, verif_options_t* options) {
    (void)options;
    range_data_release(data);
}

int consistency_check_output(bdd_t* states, range_data_t* data, int* failed,
                             verif_options_t* options) {
    (void)failed;
    // With both phases 1 this tests that states implies output_fn; an empty state set passes.
    if (bdd_leq(states, data->output_fn, 1, 1))
        return 1;
    report_inconsistency(states, data->output_fn, options->output_info->pi_ordering);
    return 0;
}

void consistency_bdd_sizes(range_data_t* data, int* transition_size, int* output_size) {
    if (transition_size)
        *transition_size = data->relation ? bdd_size(data->relation) : 0;
    if (output_size)
        *output_size = data->output_fn ? bdd_size(data->output_fn) : 0;
}
