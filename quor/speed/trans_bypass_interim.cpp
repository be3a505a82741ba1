// The "bypass" transformation until the bypass transform is in the
// package: the region as it is, re-mapped and timed.
#include "speed/speed_internal.h"

network_t* sp_bypass_opt(network_t* region, local_trans_t* row, speed_options_t* options) {
    return sp_noalg_opt(region, row, options);
}
