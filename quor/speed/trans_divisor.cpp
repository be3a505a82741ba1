// The divisor family of local transformations: divisor, 2c_kernel,
// comp_div and comp_2c. The region is collapsed into one node (complemented
// for the comp_ pair), simplified and rebuilt by the timing-driven kernel or
// double-cube decomposition under the options' time limit.
#include "network/network.h"
#include "speed/speed_internal.h"
#include "util/util.h"

void div_timeout_handler() { kernel_timeout_occured = 1; }
void comp_div_timeout_handler() { kernel_timeout_occured = 1; }
void twocube_timeout_handler() { twocube_timeout_occured = 1; }
void comp_2c_timeout_handler() { twocube_timeout_occured = 1; }

namespace {

// One member of the family.
struct divisor_variant_t {
    int (*decompose)(network_t* network, node_t* node, speed_options_t* options, int attempt);
    util_time_limit_notify_t on_expiry;
    volatile sig_atomic_t* flag;
    bool complement;
};

// The decomposition of the root under the time limit (seconds; none for 0
// or less): on expiry the variant's flag makes the search give up with what
// it has built.
void decompose_in_time(network_t* copy, node_t* root, speed_options_t* options,
                       const divisor_variant_t& variant) {
    bool limited = options->timeout > 0;
    *variant.flag = 0;
    if (limited)
        util_time_limit_start_notify((unsigned int)options->timeout, variant.on_expiry);
    speed_set_library_accl(options, 1);
    variant.decompose(copy, root, options, 0);
    if (limited)
        util_time_limit_stop();
    *variant.flag = 0;
}

network_t* divisor_transform(network_t* region, speed_options_t* options,
                             const divisor_variant_t& variant) {
    if (!region)
        return nullptr;

    /* the region as one node, simplified */
    network_t* copy = speed_network_dup(region);
    network_collapse(copy);
    node_t* root = sp_region_root(copy);
    if (variant.complement)
        node_invert(root);
    sp_simplify_region_root(root);

    /* too wide a node is left as it was; any other is decomposed */
    if (sp_region_too_wide(root)) {
        network_free(copy);
        copy = speed_network_dup(region);
    } else {
        decompose_in_time(copy, root, options, variant);
        if (variant.complement)
            network_csweep(copy);
    }
    copy = sp_finish_transform(copy, options);
    speed_set_library_accl(options, 0);
    return copy;
}

} // namespace

network_t* sp_divisor_opt(network_t* region, local_trans_t*, speed_options_t* options) {
    return divisor_transform(
        region, options, {speed_decomp_network, div_timeout_handler, &kernel_timeout_occured, false});
}

network_t* sp_2c_kernel_opt(network_t* region, local_trans_t*, speed_options_t* options) {
    network_t* result = divisor_transform(
        region, options, {speed_2c_decomp, twocube_timeout_handler, &twocube_timeout_occured, false});
    twocube_timeout_occured = 0;
    return result;
}

network_t* sp_comp_div_opt(network_t* region, local_trans_t*, speed_options_t* options) {
    return divisor_transform(region, options,
                             {speed_decomp_network, comp_div_timeout_handler,
                              &kernel_timeout_occured, true});
}

network_t* sp_comp_2c_opt(network_t* region, local_trans_t*, speed_options_t* options) {
    return divisor_transform(
        region, options, {speed_2c_decomp, comp_2c_timeout_handler, &twocube_timeout_occured, true});
}
