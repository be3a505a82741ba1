// The bull image method: its own variable order, the BDDs of the
// next-state functions, and images as ranges of those functions.
#include <cstdint>

#include "latch/latch.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

namespace {

// One bull run at a time: the cache of its ranges.
bull_cache_t* range_cache = nullptr;

// The number of entries before the insertion is the new index, so indices run from 0 without gaps
// and an earlier placement wins. With a=0 and b=1 present, the list b, null, c adds only c=2.
void place_inputs(st_table_t* ordering, array_t* inputs) {
    for (int i = 0; inputs && i < array_length(inputs); i++) {
        node_t* input = array_item(node_t*, inputs, i);
        if (input && !st_lookup(ordering, (const char*)input, nullptr))
            st_insert(ordering, (const char*)input, (char*)(intptr_t)ordering->num_entries);
    }
}

// The inputs reached from the next-state outputs first, then those of the
// other outputs, then the rest.
st_table_t* bull_ordering(network_t* network, array_t* next_state_pos) {
    // The three passes share one table, so a later pass adds only what the earlier ones did not
    // reach. The table keys are the nodes themselves, which lets the helper arrays be freed at the
    // end.
    st_table_t* ordering = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* first = order_nodes(next_state_pos, 2);
    place_inputs(ordering, first);
    array_t* remaining_pos = get_remaining_po(network, next_state_pos);
    array_t* second = order_nodes(remaining_pos, 1);
    place_inputs(ordering, second);
    array_t* all = array_make(node_t*, 0);
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(network, gen, input) array_store_last(node_t*, all, input);
    place_inputs(ordering, all);
    for (array_t* array : {first, remaining_pos, second, all})
        if (array)
            array_free(array);
    return ordering;
}

} // namespace

// On failure everything made so far is released, the cache and the ordering included, and null is
// returned. On success bull_free_range_data has to undo it before another run starts, because
// range_cache is shared.
range_data_t* bull_alloc_range_data(network_t* network, verif_options_t* options) {
    output_info_t* info = options->output_info;
    range_data_t* data = range_data_new(BULL_METHOD);
    range_cache = bull_cache_new();

    /* the variable order replaces the PI ordering */
    if (info->pi_ordering)
        st_free_table(info->pi_ordering);
    info->pi_ordering = bull_ordering(network, info->next_state_pos);
    data->manager = ntbdd_start_manager(info->pi_ordering->num_entries);
    bool built = data->manager != nullptr;

    /* the next-state functions, from the last to the first */
    for (int j = array_length(info->next_state_pos) - 1; built && j >= 0; j--)
        built = range_node_bdd(data, array_item(node_t*, info->next_state_pos, j),
                               info->pi_ordering) != nullptr;
    if (built)
        built = (data->transition_fns = range_node_bdds(data, info->next_state_pos,
                                                        info->pi_ordering)) != nullptr;
    if (built)
        built = (data->init_states = range_node_bdd(data, info->init_po, info->pi_ordering));
    if (built && options->does_verification)
        built = (data->output_fns = range_node_bdds(data, info->output_nodes,
                                                    info->pi_ordering)) != nullptr;
    if (!built) {
        bull_free_range_data(data, options);
        return nullptr;
    }

    /* the states are counted over the latch outputs, in next-state order */
    data->count_vars = array_make(bdd_t*, array_length(info->next_state_pos));
    for (int j = 0; j < array_length(info->next_state_pos); j++) {
        // Entry j is the present-state variable of the latch whose next-state function is entry j
        // of transition_fns, a pairing that bull_compute_next_states depends on.
        latch_t* latch = latch_from_node(array_item(node_t*, info->next_state_pos, j));
        int index = -1;
        st_lookup_int(info->pi_ordering, (const char*)latch->latch_output, &index);
        array_store_last(bdd_t*, data->count_vars,
                         bdd_get_variable(data->manager, (unsigned int)index));
    }
    if (options->verbose > 2)
        print_node_table(info->pi_ordering);
    return data;
}

// The generalized cofactor by from lets each function take, over all inputs, only values it takes
// inside from, jointly with the others. The range of the constrained functions is thus the image
// of from, with no transition relation needed. from must not be empty, as the cofactor would be
// undefined.
bdd_t* bull_compute_next_states(bdd_t* from, range_data_t* data, verif_options_t* options) {
    output_info_t* info = options->output_info;
    array_t* fns = array_make(bdd_t*, array_length(data->transition_fns));
    for (int j = 0; j < array_length(data->transition_fns); j++) {
        bdd_t* constrained = bdd_cofactor(array_item(bdd_t*, data->transition_fns, j), from);
        if (!constrained) {
            for (int i = 0; i < array_length(fns); i++)
                bdd_free(array_item(bdd_t*, fns, i));
            array_free(fns);
            return nullptr;
        }
        array_store_last(bdd_t*, fns, constrained);
    }
    // Nothing is freed after the call below, so fns, vars and care are handed over to
    // bull_cofactor. Duplicates are passed so that count_vars and reached remain usable for the
    // next image.
    array_t* vars = array_make(bdd_t*, array_length(data->count_vars));
    for (int j = 0; j < array_length(data->count_vars); j++)
        array_store_last(bdd_t*, vars, bdd_dup(array_item(bdd_t*, data->count_vars, j)));
    // The reached set is offered as care only outside verification and once it exists; otherwise
    // care is null.
    bdd_t* care = options->does_verification || !data->reached ? nullptr : bdd_dup(data->reached);
    return bull_cofactor(fns, vars, data->manager, care, range_cache, info->pi_ordering, options);
}

bdd_t* bull_compute_reverse_image(bdd_t* to, range_data_t* data, verif_options_t* options) {
    (void)to;
    (void)data;
    (void)options;
    return nullptr;
}

// Also serves bull_alloc_range_data when a build stops halfway. Clearing range_cache and
// pi_ordering keeps a later run from freeing them again.
void bull_free_range_data(range_data_t* data, verif_options_t* options) {
    output_info_t* info = options->output_info;
    bull_cache_free(range_cache);
    range_cache = nullptr;
    if (info->pi_ordering) {
        st_free_table(info->pi_ordering);
        info->pi_ordering = nullptr;
    }
    range_data_release(data);
}

int bull_check_output(bdd_t* states, range_data_t* data, int* failed, verif_options_t* options) {
    return product_check_output(states, data, failed, options);
}

// Either pointer may be null when the caller wants only the other size.
void bull_bdd_sizes(range_data_t* data, int* transition_size, int* output_size) {
    if (transition_size)
        *transition_size = range_array_size(data->transition_fns);
    if (output_size)
        *output_size = range_array_size(data->output_fns);
}
