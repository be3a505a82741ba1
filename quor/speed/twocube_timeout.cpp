// The time-out flag of double-cube decomposition, read by fast extraction.
#include "speed/speed.h"

volatile sig_atomic_t twocube_timeout_occured = 0;
