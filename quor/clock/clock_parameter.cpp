// The values of clock edges in the current setting.
#include "clock/clock_internal.h"
#include "error/error.h"
#include "list/list.h"
#include "network/network.h"

// Both functions choose a slot by edge, by the network's current setting and by code, so a clock
// must belong to a network first: without one the setter reports an error and returns 0, while the
// getter stops the program. A nominal write spreads to the dependent edges, which keeps a class at
// one position, as clock_add_dependency demands of edges it joins. Range writes touch one edge.
int clock_set_parameter(clock_rec_t* clock, int edge, int code, double value) {
    if (!clock->network) {
        error_append("Clock not part of network\n");
        return 0;
    }
    int setting = clock_get_current_setting_index(clock->network);
    switch (code) {
    case CLOCK_NOMINAL: {
        /* the edge and every edge that occurs with it */
        clock->value[edge][setting][0] = value;
        lsList_t* list = clock_dependency_list(clock, edge, setting);
        for (lsHandle_t* item = list->first; item; item = item->next) {
            clock_edge_t* other = (clock_edge_t*)item->data;
            // Stored directly, because dependency lists are symmetric and calling the setter for
            // each listed edge would never end.
            other->clock->value[other->transition][setting][0] = value;
        }
        return 1;
    }
    case CLOCK_LOWER_RANGE:
        clock->value[edge][setting][1] = value;
        return 1;
    case CLOCK_UPPER_RANGE:
        clock->value[edge][setting][2] = value;
        return 1;
    // CLOCK_NOMINAL_TIME ends here too: it is computed on reading and has no slot.
    default:
        clock_fail(__LINE__, "bad enum value in clock_set_parameter");
    }
}

double clock_get_parameter(clock_rec_t* clock, int edge, int code) {
    if (!clock->network)
        clock_fail(__LINE__, "Clock not part of a network\n");
    int setting = clock_get_current_setting_index(clock->network);
    switch (code) {
    case CLOCK_NOMINAL:
        return clock->value[edge][setting][0];
    case CLOCK_NOMINAL_TIME: {
        double cycle = clock_get_cycletime(clock->network);
        // The nominal value is a percentage of the cycle: 25.0 with a cycle time of 8.0 gives 2.0.
        return cycle == -1.0 ? -1.0 : clock->value[edge][setting][0] * cycle * 0.01;
    }
    case CLOCK_LOWER_RANGE:
        return clock->value[edge][setting][1];
    case CLOCK_UPPER_RANGE:
        return clock->value[edge][setting][2];
    default:
        clock_fail(__LINE__, "bad enum value in clock_get_parameter");
    }
}
