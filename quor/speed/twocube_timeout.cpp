// The time-out flag of double-cube decomposition, read by fast extraction.
#include "speed/speed.h"

int twocube_timeout_occured = 0;
