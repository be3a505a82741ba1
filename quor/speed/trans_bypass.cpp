// The "bypass" local transformation: the generalized bypass transform on a
// copy of the region, then algebraic resubstitution and full
// simplification with level-preserving don't cares.
#include "network/network.h"
#include "resub/resub.h"
#include "simplify/simplify.h"
#include "speed/speed_internal.h"

network_t* sp_bypass_opt(network_t* region, local_trans_t*, speed_options_t* options) {
    if (!region)
        return nullptr;
    network_t* copy = speed_network_dup(region);
    do_bypass_transform(&copy, 1.0, 0, 2.0, options->model, 2, options->debug, 0);
    resub_alge_network(copy, 0);

    /* what full_simplify -l runs */
    full_simplify_options_t settings;
    settings.method = SIM_METHOD_SNOCOMP;
    settings.dctype = SIM_DCTYPE_ALL;
    settings.level_code = SIM_DCTYPE_LEVEL;
    settings.ordering = 0;
    settings.time_limit = 0;
    full_simplify(copy, &settings);
    return sp_finish_transform(copy, options);
}
