// Finding a network's clocks by name. No clock can be made yet: no network
// has a clock of any name, and no clock record exists to be named.
#include "clock/clock.h"

clock_rec_t* clock_get_by_name(network_t* network, const char* name) { return nullptr; }

char* clock_name(clock_rec_t* clock) { return nullptr; }
