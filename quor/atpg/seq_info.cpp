// The sequential record of a test-generation run: creation, the frame
// buffers and input variables of both machines, and its release.
#include <cstring>

#include "atpg/atpg_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Each frame is a vector of its own, so frames can be rewritten, added and released one by one;
// free_frames undoes both levels.
array_t* new_frames(int count, int width) {
    array_t* frames = array_make(unsigned*, count);
    for (int f = 0; f < count; f++)
        array_store_last(unsigned*, frames, atpg_new_vector(width, 0));
    return frames;
}

// Accepts null, which is also what the propagation table holds for a state pair that cannot be
// told apart.
void free_frames(array_t* frames) {
    if (!frames)
        return;
    for (int f = 0; f < array_length(frames); f++) {
        unsigned* vector = array_item(unsigned*, frames, f);
        FREE(vector);
    }
    array_free(frames);
}

void free_bdd(bdd_t* bdd) {
    if (bdd)
        bdd_free(bdd);
}

// The BDDs go first, because free_bdds_in_array reads them out of the array and leaves the array
// itself standing. Null is accepted, so callers need not test whether the array was ever made.
void free_bdd_array(array_t* bdds) {
    if (!bdds)
        return;
    free_bdds_in_array(bdds);
    array_free(bdds);
}

// A table of stored sequences (frames) with owned keys.
void free_sequence_table(st_table_t* table) {
    if (!table)
        return;
    st_generator_t* gen = st_init_gen(table);
    char *key, *frames;
    // The table owns neither kind of memory by itself: keys are util_strsav copies and values are
    // frame arrays, so both are released here. From then on the entries point to freed memory and
    // no lookup may follow before the table goes.
    while (st_gen(gen, &key, &frames)) {
        FREE(key);
        free_frames((array_t*)frames);
    }
    st_free_gen(gen);
    st_free_table(table);
}

// The input variables of a machine: as the nodes hold them, their ids
// with those of the present-state variables, and per real input of
// the machine (input order) a variable of its own.
void input_vars(range_data_t* range, verif_options_t* options, array_t** vars,
                st_table_t** var_table, array_t** var_bdds) {
    output_info_t* output_info = options->output_info;
    *vars = bdd_extract_var_array(range->manager, output_info->real_pis, output_info->pi_ordering);
    *var_table = st_init_table(st_numcmp, st_numhash);
    // Present-state and input variables both go in, because seq_minterm_of_cube fixes just the
    // variables listed in this table. An id left out would stay free in the minterms.
    bdd_add_varids_to_table(range->state_vars, *var_table);
    bdd_add_varids_to_table(*vars, *var_table);

    // This table owns a BDD for each ordered input. The wanted ones are duplicated below and the
    // whole table is then released, so var_bdds does not depend on it.
    st_table_t* pi_vars = get_pi_to_var_table(range->manager, output_info);
    *var_bdds = array_make(bdd_t*, 0);
    // The order of real_pis matters: convert_trace_to_sequence takes entry k of var_bdds to decide
    // word k of a frame.
    for (int i = 0; i < array_length(output_info->real_pis); i++) {
        char* var;
        if (st_lookup(pi_vars, array_item(char*, output_info->real_pis, i), &var))
            array_store_last(bdd_t*, *var_bdds, bdd_dup((bdd_t*)var));
    }
    st_generator_t* all = st_init_gen(pi_vars);
    char *node, *var;
    while (st_gen(all, &node, &var))
        bdd_free((bdd_t*)var);
    st_free_gen(all);
    st_free_table(pi_vars);
}

} // namespace

seq_info_t* atpg_seq_info_init(atpg_info_t* info) {
    seq_info_t* seq = ALLOC(seq_info_t, 1);
    // The zeroed record lets the release routines test each pointer, whichever set-up steps were
    // reached.
    memset(seq, 0, sizeof(seq_info_t));
    seq->good_options = ALLOC(verif_options_t, 1);
    memset(seq->good_options, 0, sizeof(verif_options_t));
    seq->good_options->output_info = ALLOC(output_info_t, 1);
    output_info_init(seq->good_options->output_info);
    seq->product_options = ALLOC(verif_options_t, 1);
    memset(seq->product_options, 0, sizeof(verif_options_t));
    seq->product_options->output_info = ALLOC(output_info_t, 1);
    output_info_init(seq->product_options->output_info);
    seq->good_rings = array_make(bdd_t*, 0);
    // Without product machines this array stays null, and both release routines test for that.
    if (info->atpg_opt->use_product_machines)
        seq->product_rings = array_make(bdd_t*, 0);
    seq->trace_frames = array_make(bdd_t*, 0);
    seq->product_ready = 0;
    return seq;
}

// Needs good_range, so seq_setup must have succeeded first. The depth + 1 frames are a starting
// size: the searches lengthen the buffers when a sequence needs more.
void atpg_setup_seq_info(atpg_info_t* info, seq_info_t* seq, int depth) {
    seq->just_frames = new_frames(depth + 1, info->n_real_pi);
    seq->prop_frames = new_frames(depth + 1, info->n_real_pi);
    input_vars(seq->good_range, seq->good_options, &seq->good_pi_vars, &seq->good_var_table,
               &seq->good_pi_var_bdds);
}

// Needs product_range from seq_product_setup. The ready flag is raised last, when the variables
// and their tables exist.
void atpg_product_setup_seq_info(seq_info_t* seq) {
    input_vars(seq->product_range, seq->product_options, &seq->product_pi_vars,
               &seq->product_var_table, &seq->product_pi_var_bdds);
    seq->product_ready = 1;
}

// Pointers released here are set to null, so seq_info_free, which looks at product_start_states
// again, does not release it twice.
void seq_info_product_free(seq_info_t* seq) {
    /* every BDD of the product machine before its manager ends */
    seq->product_ready = 0;
    if (seq->product_rings) {
        free_bdds_in_array(seq->product_rings);
        // The array lives on and only its count is reset, so that the freed BDDs are not seen
        // again. The array itself goes in seq_info_free.
        seq->product_rings->count = 0;
    }
    free_bdd(seq->product_start_states);
    seq->product_start_states = nullptr;
    free_bdd_array(seq->saved_product_outputs);
    free_bdd_array(seq->saved_product_transitions);
    seq->saved_product_outputs = seq->saved_product_transitions = nullptr;
    free_bdd_array(seq->product_pi_var_bdds);
    seq->product_pi_var_bdds = nullptr;
    if (seq->product_pi_vars)
        array_free(seq->product_pi_vars);
    seq->product_pi_vars = nullptr;
    if (seq->product_var_table)
        st_free_table(seq->product_var_table);
    seq->product_var_table = nullptr;
    if (seq->product_range)
        product_free_range_data(seq->product_range, seq->product_options);
    seq->product_range = nullptr;
    if (seq->product_network)
        network_free(seq->product_network);
    seq->product_network = nullptr;
    // Releases what the record holds; the record itself stays allocated until seq_info_free.
    output_info_free(seq->product_options->output_info);
    if (seq->product_copy)
        st_free_table(seq->product_copy);
    seq->product_copy = nullptr;
    if (seq->product_half)
        st_free_table(seq->product_half);
    seq->product_half = nullptr;
}

// Expects the product machine to be released already by seq_info_product_free: product_rings is
// dropped below without a look at its entries.
void seq_info_free(atpg_info_t* info, seq_info_t* seq) {
    atpg_options_t* opt = info->atpg_opt;

    /* the state sets and stored sequences */
    free_bdd_array(seq->good_rings);
    free_bdd(seq->justified_states);
    if (seq->pair_state_hi)
        array_free(seq->pair_state_hi);
    if (seq->pair_state_lo)
        array_free(seq->pair_state_lo);
    free_sequence_table(seq->just_table);
    free_sequence_table(seq->prop_table);
    if (seq->latch_var_index)
        array_free(seq->latch_var_index);
    if (opt->use_internal_states) {
        free_bdd(seq->internal_states);
        if (seq->internal_state_table) {
            st_generator_t* gen = st_init_gen(seq->internal_state_table);
            char *key, *tests;
            while (st_gen(gen, &key, &tests)) {
                FREE(key);
                // The value is a list, as made in record_reset_state. With no item routine passed,
                // just the list is destroyed.
                lsDestroy((lsList_t*)tests, nullptr);
            }
            st_free_gen(gen);
            st_free_table(seq->internal_state_table);
        }
        if (opt->use_product_machines)
            free_bdd(seq->product_start_states); // product machines released it already
    }
    if (seq->product_latch_var_index)
        array_free(seq->product_latch_var_index);
    free_bdd(seq->trace_start);

    /* the good machine; its variables go with its manager */
    free_bdd_array(seq->good_pi_var_bdds);
    if (seq->product_rings)
        array_free(seq->product_rings); // emptied with the product machine
    free_bdd_array(seq->trace_frames);
    if (seq->good_range) {
        // The reached set is released here and nulled before the range is handed on, so
        // product_free_range_data never meets a pointer to a freed BDD.
        free_bdd(seq->good_range->reached);
        seq->good_range->reached = nullptr;
        product_free_range_data(seq->good_range, seq->good_options);
    }
    if (seq->good_network)
        network_free(seq->good_network);
    output_info_free(seq->good_options->output_info);
    if (seq->reachable_network) {
        atpg_free_node_info(seq->reachable_network);
        network_free(seq->reachable_network);
    }
    if (seq->good_pi_vars)
        array_free(seq->good_pi_vars);
    if (seq->good_var_table)
        st_free_table(seq->good_var_table);

    /* the option records and frame buffers */
    FREE(seq->good_options->output_info);
    // Goes this late because the range and the output information above were released through this
    // record.
    FREE(seq->good_options);
    FREE(seq->product_options->output_info);
    FREE(seq->product_options);
    free_frames(seq->just_frames);
    free_frames(seq->prop_frames);
    FREE(seq);
}
