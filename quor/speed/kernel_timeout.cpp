// The time-out flag of kernel-based decomposition.
#include "speed/speed.h"

int kernel_timeout_occured = 0;
