// The defaults of the option records of sequential verification.
#include "seqbdd/seqbdd.h"
#include "util/util.h"

// Fills two option records with defaults. The engine's function pointers start null and are not
// derived from method, so a caller must set them before breadth_first_stg_traversal, which calls
// alloc_range_data without testing it.
void verif_options_init(verif_options_t* options) {
    options->timeout = 0;
    options->keep_network = 1;
    options->output_info = nullptr;
    options->does_verification = 0;
    // Read only when does_verification is 0; verification runs to the fixed point.
    options->n_iter = 1;
    options->reverse_status = 0;
    options->method = PRODUCT_METHOD;
    options->alloc_range_data = nullptr;
    options->compute_next_states = nullptr;
    options->compute_reverse_image = nullptr;
    options->free_range_data = nullptr;
    options->check_output = nullptr;
    options->bdd_sizes = nullptr;
    options->verbose = 0;
    options->sim_file = nullptr;
    options->ordering_depth = 2;
    options->use_manual_order = 0;
    options->order_file = nullptr;
    options->order_network = nullptr;
    // Starting point for report_elapsed_time, which adds the difference to total_time and moves
    // this forward. From 2000 to 3500 it prints 1.5.
    options->last_time = util_cpu_time();
    options->total_time = 0;
}

void prl_options_init(prl_options_t* options) {
    options->verbose = 0;
    options->ordering_depth = 1;
    options->timeout = 0;
    options->last_time = util_cpu_time();
    options->total_time = 0;
    // Name and method are separate fields, so a change to one must be made to the other.
    options->method_name = "product";
    options->method = PRODUCT_METHOD;
    options->bdd_order = nullptr;
    options->init_seq_info = nullptr;
    options->free_seq_info = nullptr;
    options->compute_next_states = nullptr;
    options->compute_reverse_image = nullptr;
    options->extract_input_names = nullptr;
    options->reverse_status = 0;
    options->local_retime = 1;
    options->max_fanin = 1073741824;
    options->max_depth = 1073741824;
    options->remove_boot = 1;
}
