// Public interface of the speed package.
#pragma once

void init_speed();
void end_speed();

// Set to 1 by the time limit of double-cube decomposition; while set, the
// generation of double-cube occurrences stops early. 0 otherwise.
extern int twocube_timeout_occured;
