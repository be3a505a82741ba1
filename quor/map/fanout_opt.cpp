// Fanout optimisation of an annotated network as the mapping driver calls
// it: the algorithm array, the optimisation and its node log.
#include "error/error.h"
#include "map/map_driver_internal.h"

void* map_fanout_algorithms() { return nullptr; }

int fanout_optimization(network_t*, map_options_t) {
    error_append("fanout_optimization: fanout optimization is not available yet\n");
    return 0;
}

void fanout_log_cleanup_network(network_t*) {}
