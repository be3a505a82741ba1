// The time-out flag of kernel-based decomposition.
#include "speed/speed.h"

volatile sig_atomic_t kernel_timeout_occured = 0;
