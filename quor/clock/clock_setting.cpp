// The current setting of a network's clocks and its cycle time.
#include "clock/clock_internal.h"
#include "network/network.h"
#include "util/util.h"

// Holds the choice between the two sets of clock data, which the rest of the package consults
// before it touches a value or a dependency. The setting belongs to the network, so a clock
// without one has none.
void clock_fail(int line, const char* message) { fail("clock/clock", line, message); }

void clock_set_current_setting(network_t* network, int setting) {
    network->clock->current_setting = setting;
}

int clock_get_current_setting(network_t* network) { return network->clock->current_setting; }

int clock_get_current_setting_index(network_t* network) {
    int setting = network->clock->current_setting;
    // A setting other than 0 or 1 becomes -1, which is no valid subscript.
    return setting == CLOCK_SPECIFICATION || setting == CLOCK_WORKING ? setting : -1;
}

void clock_set_cycletime(network_t* network, double time) {
    network->clock->cycle_time[clock_get_current_setting_index(network)] = time;
}

double clock_get_cycletime(network_t* network) {
    return network->clock->cycle_time[clock_get_current_setting_index(network)];
}

int clock_setting_of(clock_rec_t* clock) {
    if (!clock->network)
        clock_fail(__LINE__, "Edge not part of network\n");
    return clock_get_current_setting_index(clock->network);
}

lsList_t* clock_dependency_list(clock_rec_t* clock, int edge, int setting) {
    // The falling edge (1) in the specification setting (0) uses list 1 * 2 + 0 = 2.
    return clock->dependency[edge * 2 + setting];
}
