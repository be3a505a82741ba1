// Start-up and end of the latch package.
#include "latch/latch.h"

void init_latch() {}

void end_latch() {}
