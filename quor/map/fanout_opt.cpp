// Fanout optimisation of an annotated network: the passes over every signal
// and the area recovery. Not available yet: the step stops the process
// until the passes are built on the pieces of this package.
#include "map/fanout_internal.h"
#include "util/util.h"

void fanout_optimization(network_t*, map_options_t*) {
    fail("map/fanout_opt", __LINE__, "fanout_optimization: not available yet");
}
