// The delay evaluations that measure a resynthesised region: arrival,
// required time and slack of a region terminal.
#include "delay/delay.h"
#include "speed/speed_internal.h"
#include "util/util.h"

delay_time_t new_delay_arrival(node_t* node) { return delay_arrival_time(node); }

delay_time_t new_delay_required(node_t* node) { return delay_required_time(node); }

delay_time_t new_delay_slack(node_t*) { fail("speed/nsp_util", 1948, "Not yet implemented"); }
