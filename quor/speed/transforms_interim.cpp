// The transformation entries of the table while the transformations
// themselves are not there: each reports "does not apply" (null).
#include "speed/speed_internal.h"

// Supplies transformation entry points that build nothing. In trans_weights.cpp,
// evaluate_transformations takes the null as not applicable, marks it with "-" and moves on, so a
// row served by one of these never becomes a node's best. Several of these functions are also
// defined in the trans_ files, and a program can link only one definition of each.
network_t* sp_noalg_opt(network_t*, local_trans_t*, speed_options_t*) { return nullptr; }
network_t* sp_fanout_opt(network_t*, local_trans_t*, speed_options_t*) { return nullptr; }
network_t* sp_duplicate_opt(network_t*, local_trans_t*, speed_options_t*) { return nullptr; }
network_t* sp_and_or_opt(network_t*, local_trans_t*, speed_options_t*) { return nullptr; }
network_t* sp_divisor_opt(network_t*, local_trans_t*, speed_options_t*) { return nullptr; }
network_t* sp_2c_kernel_opt(network_t*, local_trans_t*, speed_options_t*) { return nullptr; }
network_t* sp_comp_div_opt(network_t*, local_trans_t*, speed_options_t*) { return nullptr; }
network_t* sp_comp_2c_opt(network_t*, local_trans_t*, speed_options_t*) { return nullptr; }
network_t* sp_cofactor_opt(network_t*, local_trans_t*, speed_options_t*) { return nullptr; }
network_t* sp_bypass_opt(network_t*, local_trans_t*, speed_options_t*) { return nullptr; }
network_t* sp_dual_opt(network_t*, local_trans_t*, speed_options_t*) { return nullptr; }
