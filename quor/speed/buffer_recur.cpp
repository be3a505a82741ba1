// Recursive buffering of the fanouts of one driving node.
#include "speed/speed_internal.h"

int sp_buffer_recur(network_t*, buf_options_t*, buf_fanout_data_t*, delay_time_t, int* counter) {
    ++*counter;
    return 0;
}
