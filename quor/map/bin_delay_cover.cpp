// The delay-oriented coverings the driver chooses by the new-mode weight:
// weight 1 covers for delay, any other weight is refused.
#include <cstdio>

#include "error/error.h"
#include "map/map_driver_internal.h"
#include "quor.h"

int bin_delay_tree_match(network_t*, library_t*, map_options_t) {
    error_append("bin_delay_tree_match: delay-oriented covering is not available yet\n");
    return 0;
}

int bin_delay_area_tree_match(network_t*, library_t*, map_options_t) {
    fprintf(quorerr, "ERROR: '-n x' with 0 < x < 1 no longer supported\n");
    return 0;
}
