// The local transformations that restructure a region without a divisor
// search: noalg (the region as it is), and_or, cofactor, dualize, and the
// shared last steps of every transformation (re-mapping, trace).
#include "decomp/decomp.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "resub/resub.h"
#include "speed/speed_internal.h"

network_t* sp_finish_transform(network_t* result, speed_options_t* options) {
    /* under the mapped model the result is mapped again */
    if (options->model == DELAY_MODEL_MAPPED) {
        network_t* mapped = map_network(result, lib_get_library(), 0.0, 1, 1);
        if (mapped) {
            network_free(result);
            result = mapped;
        }
    }
    delay_trace(result, options->model);
    return result;
}

node_t* sp_region_root(network_t* region) { return node_get_fanin(network_get_po(region, 0), 0); }

int sp_region_too_wide(node_t* root) { return node_num_cube(root) >= SP_REGION_CUBE_LIMIT; }

network_t* sp_noalg_opt(network_t* region, local_trans_t*, speed_options_t* options) {
    if (!region)
        return nullptr;
    return sp_finish_transform(speed_network_dup(region), options);
}

network_t* sp_and_or_opt(network_t* region, local_trans_t*, speed_options_t* options) {
    if (!region)
        return nullptr;
    network_t* copy = speed_network_dup(region);
    network_collapse(copy);
    node_t* root = sp_region_root(copy);
    if (!sp_region_too_wide(root)) {
        speed_set_library_accl(options, 1);
        speed_and_or_decomp(copy, root, options);
    } else {
        network_free(copy);
        copy = speed_network_dup(region);
    }
    copy = sp_finish_transform(copy, options);
    speed_set_library_accl(options, 0);
    return copy;
}

network_t* sp_cofactor_opt(network_t* region, local_trans_t*, speed_options_t* options) {
    if (!region)
        return nullptr;
    network_t* copy = speed_network_dup(region);
    network_collapse(copy);

    /* late inputs near the output, then two-input gates */
    network_t* factored = tdc_factor_network(copy);
    if (!factored)
        return sp_finish_transform(copy, options);
    network_free(copy);
    resub_alge_network(factored, 0);
    decomp_tech_network(factored, 2, 0);
    network_csweep(factored);
    return sp_finish_transform(factored, options);
}

network_t* sp_dual_opt(network_t* region, local_trans_t*, speed_options_t* options) {
    if (!region)
        return nullptr;
    network_t* copy = speed_network_dup(region);
    fprintf(quorout, "Not yet implemeted dualizing\n");
    delay_trace(copy, options->model);
    return copy;
}
