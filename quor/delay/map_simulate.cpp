// The arrival at a gate output simulated from the arrivals at its inputs
// and their pin records, at the load the gate drives.
#include "delay/delay_internal.h"
#include "util/util.h"

namespace {

constexpr char mapdelay_file[] = "delay/mapdelay";

} // namespace

delay_time_t delay_map_simulate(int count, delay_time_t** arrivals, delay_pin_t** pins,
                                double load) {
    delay_time_t arrival = {-DELAY_INFINITY, -DELAY_INFINITY};
    if (count > 0 && !pins)
        fail(mapdelay_file, __LINE__, "no delay model -- should have been caught earlier");
    for (int i = count - 1; i >= 0; i--) {
        if (!pins[i])
            fail(mapdelay_file, __LINE__, "no pin delay -- should have been caught earlier");
        if (!arrivals || !arrivals[i])
            fail(mapdelay_file, __LINE__, "no pin_arrival time ?");
        if (pins[i]->phase == DELAY_PHASE_NOT_GIVEN)
            continue;
        delay_time_t delay = delay_at_load(pins[i], load, true);
        arrival = delay_time_max(arrival, delay_forward(*arrivals[i], delay, pins[i]->phase));
    }
    return arrival;
}
