// The parts of the method records that the image methods share: the
// manager, the initial states, node BDDs, the state variable arrays and
// their release.
#include "ntbdd/ntbdd.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

namespace {

// Builds and tears down the record that the image methods fill. A record starts cleared, gets its
// manager and initial states from range_data_start, then node BDDs, and last the variable arrays.
// The later steps read data->manager, so the start has to come first. Failures come back as null
// or false, and the partly built record stays with the caller, who passes it to
// range_data_release.
void free_handles(array_t* bdds) {
    if (!bdds)
        return;
    for (int i = 0; i < array_length(bdds); i++)
        bdd_free(array_item(bdd_t*, bdds, i));
    array_free(bdds);
}

} // namespace

range_data_t* range_data_new(int kind) {
    // The value-initialisation that follows makes every pointer null; release and the size
    // functions rely on this for fields a method doesn't set.
    range_data_t* data = ALLOC(range_data_t, 1);
    *data = range_data_t{};
    data->kind = kind;
    return data;
}

bool range_data_start(range_data_t* data, verif_options_t* options) {
    output_info_t* info = options->output_info;
    data->manager = ntbdd_start_manager(info->pi_ordering->num_entries);
    if (!data->manager)
        return false;
    data->init_states = range_node_bdd(data, info->init_po, info->pi_ordering);
    return data->init_states != nullptr;
}

bdd_t* range_node_bdd(range_data_t* data, node_t* node, st_table_t* ordering) {
    // Testing the limit before each node lets range_node_bdds stop between two nodes instead of
    // finishing a long list.
    if (util_time_limit_expired())
        return nullptr;
    return ntbdd_node_to_bdd(node, data->manager, ordering);
}

array_t* range_node_bdds(range_data_t* data, array_t* nodes, st_table_t* ordering) {
    array_t* bdds = array_make(bdd_t*, array_length(nodes));
    for (int i = 0; i < array_length(nodes); i++) {
        bdd_t* bdd = range_node_bdd(data, array_item(node_t*, nodes, i), ordering);
        if (!bdd) {
            // Only the array is freed, not the BDDs already in it, the same ownership rule that
            // range_data_release applies to node arrays.
            array_free(bdds);
            return nullptr;
        }
        array_store_last(bdd_t*, bdds, bdd);
    }
    return bdds;
}

void range_data_state_variables(range_data_t* data, verif_options_t* options) {
    output_info_t* info = options->output_info;
    data->input_vars = bdd_extract_var_array(data->manager, info->pis, info->pi_ordering);
    st_table_t* present_to_next = extract_input_to_output_table(
        info->pis, info->next_state_pis, info->next_state_pos, nullptr);
    data->state_vars = extract_state_input_vars(data->manager, info->pi_ordering, present_to_next);
    data->next_vars = extract_state_output_vars(data->manager, info->pi_ordering, present_to_next);
    // An alias, not a copy: release compares the two pointers so that the handles are not freed
    // twice.
    data->count_vars = data->state_vars;
    st_free_table(present_to_next);
}

void range_data_release(range_data_t* data) {
    if (!data)
        return;
    if (data->count_vars != data->state_vars)
        free_handles(data->count_vars);
    free_handles(data->state_vars);
    free_handles(data->next_vars);
    array_t* node_arrays[] = {data->input_vars, data->output_fns, data->transition_fns};
    for (array_t* bdds : node_arrays)
        if (bdds)
            array_free(bdds);
    // The manager ends after the bdd_free calls above, which need it alive.
    if (data->manager)
        ntbdd_end_manager(data->manager);
    FREE(data);
}

int range_array_size(array_t* bdds) {
    int size = 0;
    // A null array counts as 0. Sizes are added per entry, so the same 5-node BDD stored twice
    // counts as 10.
    for (int i = 0; bdds && i < array_length(bdds); i++)
        size += bdd_size(array_item(bdd_t*, bdds, i));
    return size;
}
