// The range computation of extract_seq_dc: the reachable states of a
// machine and the don't-care network of the others.
#include "seqbdd/seqbdd.h"

network_t* range_computation_interface(network_t* network, verif_options_t* options) {
    options->does_verification = 0;
    output_info_t info;
    output_info_init(&info);
    options->output_info = &info;
    int complete = extract_network_info(network, options);
    network_t* result = nullptr;
    if (info.init_po && complete) {
        result = network;
        range_data_t* data = nullptr;
        int status = breadth_first_stg_traversal(&result, &data, options);
        if (data)
            options->free_range_data(data, options);
        if (status == STG_TRAVERSAL_GAVE_UP)
            result = nullptr;
    }
    output_info_free(&info);
    options->output_info = nullptr;
    return result;
}
