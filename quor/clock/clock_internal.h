// Shared helpers of the clock package.
#pragma once

#include "clock/clock.h"

// The network's setting index (0 or 1); a clock outside a network stops.
int clock_setting_of(clock_rec_t* clock);
// The dependency list of an edge in a setting.
lsList_t* clock_dependency_list(clock_rec_t* clock, int edge, int setting);
// The internal-error stop of the package.
[[noreturn]] void clock_fail(int line, const char* message);

// The commands print_clock and chng_clock.
int com_print_clock(network_t** network, int argc, char** argv);
int com_chng_clock(network_t** network, int argc, char** argv);
