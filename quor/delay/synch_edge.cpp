// Synchronising clock edges of nodes: the clock edge and the side of it at
// which a primary input arrives or a primary output is required.
#include "clock/clock.h"
#include "delay/delay_internal.h"
#include "util/util.h"

int delay_set_synch_edge(node_t* node, clock_rec_t* clock, int edge, int side) {
    delay_node_t* record = delay_node_record(node);
    const char* name = clock_name(clock);
    FREE(record->synch_clock_name);
    record->synch_clock_name = name ? util_strsav(name) : nullptr;
    record->synch_edge = edge;
    record->synch_side = side;
    return 1;
}

int delay_get_synch_edge(node_t* node, clock_edge_t* edge, int* side) {
    delay_node_t* record = (delay_node_t*)node->delay_slot;
    if (node->type == NODE_INTERNAL || !record || !record->synch_clock_name || !node->network)
        return 0;
    clock_rec_t* clock = clock_get_by_name(node->network, record->synch_clock_name);
    if (!clock)
        return 0;
    edge->clock = clock;
    edge->transition = record->synch_edge;
    *side = record->synch_side;
    return 1;
}
