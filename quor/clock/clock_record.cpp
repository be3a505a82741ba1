// Clock records: making, freeing, adding to and removing from a network,
// finding by name.
#include <cstring>

#include "clock/clock_internal.h"
#include "error/error.h"
#include "list/list.h"
#include "network/network.h"
#include "util/util.h"

// Takes a clock from a detached record to a member of a network's list and back out. A new record
// has no network, and the calls that depend on the setting need one, so values and dependencies
// come after clock_add_to_network. Deletion runs the other way: links from other clocks go first,
// then the list item, then the memory.
clock_rec_t* clock_create(const char* name) {
    clock_rec_t* clock = ALLOC(clock_rec_t, 1);
    clock->name = util_strsav(name);
    clock->handle = nullptr;
    clock->network = nullptr;
    for (lsList_t*& list : clock->dependency)
        list = lsCreate();
    for (int edge = 0; edge < 2; edge++) {
        // Dependency lists hold the addresses of these two entries and compare by address, so a
        // record must stay where it was allocated.
        clock->edges[edge].clock = clock;
        clock->edges[edge].transition = edge;
        for (int setting = 0; setting < 2; setting++)
            for (double& value : clock->value[edge][setting])
                value = -1.0;
    }
    return clock;
}

void clock_free(clock_rec_t* clock) {
    FREE(clock->name);
    // The items point into clock records and are not owned, so just the lists are released. Other
    // clocks must have dropped their references to this one before.
    for (lsList_t* list : clock->dependency)
        lsDestroy(list, nullptr);
    FREE(clock);
}

clock_rec_t* clock_get_by_name(network_t* network, const char* name) {
    if (!network->clock)
        return nullptr;
    for (lsHandle_t* item = network->clock->clocks->first; item; item = item->next) {
        clock_rec_t* clock = (clock_rec_t*)item->data;
        if (strcmp(clock->name, name) == 0)
            return clock;
    }
    return nullptr;
}

int clock_add_to_network(network_t* network, clock_rec_t* clock) {
    // Names are unique within a network; on a refusal the caller still owns the clock.
    if (clock_get_by_name(network, clock->name))
        return 0;
    lsNewEnd(network->clock->clocks, (lsGeneric)clock, &clock->handle);
    clock->network = network;
    return 1;
}

int clock_delete_from_network(network_t* network, clock_rec_t* clock) {
    if (clock->network != network) {
        error_append("Clock is not part of network\n");
        return 0;
    }

    /* drop every dependency on the other clocks, in both settings */
    int saved = clock_get_current_setting(network);
    // clock_remove_dependency works on the current setting alone, so each setting is made current
    // in turn. This needs clock->network, hence it precedes the unlinking.
    for (int setting = 0; setting < 2; setting++) {
        clock_set_current_setting(network, setting);
        for (lsHandle_t* item = network->clock->clocks->first; item; item = item->next) {
            clock_rec_t* other = (clock_rec_t*)item->data;
            // Links between the clock's own two edges need no removal, as both lists are freed
            // with it.
            if (other == clock)
                continue;
            for (int edge = 0; edge < 2; edge++)
                for (int other_edge = 0; other_edge < 2; other_edge++)
                    clock_remove_dependency(clock, edge, other, other_edge);
        }
    }
    clock_set_current_setting(network, saved);

    /* unlink and free */
    lsGeneric data;
    lsRemoveItem(clock->handle, &data);
    clock_free(clock);
    return 1;
}

char* clock_name(clock_rec_t* clock) { return clock->name; }

int network_num_clock(network_t* network) { return lsLength(network->clock->clocks); }

lsGen_t* clock_gen_clocks(network_t* network) { return lsStart(network->clock->clocks); }
