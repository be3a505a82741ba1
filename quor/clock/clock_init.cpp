// Start-up and end of the clock package.
#include "clock/clock.h"

void init_clock() {}

void end_clock() {}
