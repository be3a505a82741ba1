// Start-up and end of the speed package.
#include "speed/speed.h"

void init_speed() {}

void end_speed() {}
