// The clock record of a network: made with the network, copied with it and
// released with it.
#include "clock/clock_internal.h"
#include "list/list.h"
#include "network/network.h"
#include "util/util.h"

// Gives a network an empty clock record in the specification setting, tears it down, or fills it
// from another network. Copying needs a record on both sides and makes two passes: first the
// clocks with their values, then the dependencies, which may refer to clocks later in the list.
// Names are what connect a clock to its copy.
void network_clock_alloc(network_t* network) {
    network_clock_t* record = ALLOC(network_clock_t, 1);
    record->current_setting = CLOCK_SPECIFICATION;
    record->cycle_time[0] = record->cycle_time[1] = -1.0;
    record->clocks = lsCreate();
    network->clock = record;
}

void network_clock_free(network_t* network) {
    network_clock_t* record = network->clock;
    if (!record)
        return;
    // Each deletion removes and frees the head, so the loop starts again from the new first item
    // instead of stepping on from a freed one. The record must still be attached, since deletion
    // reads the setting and list through the network.
    while (record->clocks->first)
        clock_delete_from_network(network, (clock_rec_t*)record->clocks->first->data);
    lsDestroy(record->clocks, nullptr);
    FREE(record);
    // The null pointer makes a second call return at once.
    network->clock = nullptr;
}

void network_clock_dup(network_t* from, network_t* to) {
    if (!from->clock || !to->clock)
        return;
    int saved = clock_get_current_setting(from);

    /* cycle times */
    for (int setting = 0; setting < 2; setting++)
        to->clock->cycle_time[setting] = from->clock->cycle_time[setting];

    /* clocks of the same names with their values */
    for (lsHandle_t* item = from->clock->clocks->first; item; item = item->next) {
        clock_rec_t* clock = (clock_rec_t*)item->data;
        clock_rec_t* copy = clock_create(clock->name);
        clock_add_to_network(to, copy);
        for (int setting = 0; setting < 2; setting++) {
            // The getter reads the current setting of `from` and the setter writes that of `to`,
            // so the two must move together.
            clock_set_current_setting(from, setting);
            clock_set_current_setting(to, setting);
            for (int edge = 0; edge < 2; edge++) {
                // New copies have no dependencies yet, so this write reaches one edge.
                clock_set_parameter(copy, edge, CLOCK_NOMINAL,
                                    clock_get_parameter(clock, edge, CLOCK_NOMINAL));
                clock_set_parameter(copy, edge, CLOCK_LOWER_RANGE,
                                    clock_get_parameter(clock, edge, CLOCK_LOWER_RANGE));
                clock_set_parameter(copy, edge, CLOCK_UPPER_RANGE,
                                    clock_get_parameter(clock, edge, CLOCK_UPPER_RANGE));
            }
        }
        /* a copy the target network refused stays outside any network */
        if (copy->network != to)
            clock_free(copy);
    }

    /* the dependencies between the copies */
    for (lsHandle_t* item = from->clock->clocks->first; item; item = item->next) {
        clock_rec_t* clock = (clock_rec_t*)item->data;
        clock_rec_t* copy = clock_get_by_name(to, clock->name);
        for (int setting = 0; setting < 2; setting++) {
            clock_set_current_setting(from, setting);
            clock_set_current_setting(to, setting);
            for (int edge = 0; edge < 2; edge++) {
                lsList_t* list = clock_dependency_list(clock, edge, setting);
                for (lsHandle_t* dep = list->first; dep; dep = dep->next) {
                    clock_edge_t* other = (clock_edge_t*)dep->data;
                    // Nominal values must already be in place, because edges at different
                    // positions are refused. Each pair turns up from both of its ends; the second
                    // call finds the link and changes nothing.
                    clock_add_dependency(copy, edge, clock_get_by_name(to, other->clock->name),
                                         other->transition);
                }
            }
        }
    }

    clock_set_current_setting(from, saved);
    // The target ends in the setting that `from` had on entry, not in its own former one.
    clock_set_current_setting(to, saved);
}
