// Fanout optimisation of an annotated network as the mapping driver calls
// it. The passes over every signal and the area recovery come later; until
// then the step fails with its reason in the error buffer.
#include "error/error.h"
#include "map/fanout_internal.h"
#include "map/map_driver_internal.h"

void* map_fanout_algorithms() { return fanout_opt_get_fanout_alg(0, nullptr); }

int fanout_optimization(network_t*, map_options_t) {
    error_append("fanout_optimization: fanout optimization is not available yet\n");
    return 0;
}
