// Start-up and end of the speed package.
#include "speed/speed_internal.h"

void init_speed() { current_speedup_alg = nullptr; }

void end_speed() { sp_free_local_trans(&current_speedup_alg); }
