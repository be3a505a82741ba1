// Start-up and end of the sim package.
#include "sim/sim.h"

void init_sim() {}

void end_sim() {}
