// Start-up and end of the delay package.
#include "delay/delay.h"

void init_delay() {}

void end_delay() {}
