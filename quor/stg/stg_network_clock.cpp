// The clock of a rebuilt network taken from the state transition graph: the
// clock record with its edge values, and the clock input as the control of
// every latch.
#include "clock/clock.h"
#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "util/util.h"

using namespace stg_internal;

void stg_network_add_clock(network_t* network, stg_t* stg) {
    stg_clock_data_t* data = get_clock(stg);
    if (!data)
        return;
    clock_rec_t* clock = clock_get_by_name(network, data->name);
    if (!clock) {
        clock = clock_create(data->name);
        clock_add_to_network(network, clock);
    }
    clock_set_cycletime(network, data->cycle_time);
    clock_set_parameter(clock, CLOCK_RISE, CLOCK_NOMINAL, data->rise_nominal);
    clock_set_parameter(clock, CLOCK_RISE, CLOCK_LOWER_RANGE, data->rise_min);
    clock_set_parameter(clock, CLOCK_RISE, CLOCK_UPPER_RANGE, data->rise_max);
    clock_set_parameter(clock, CLOCK_FALL, CLOCK_NOMINAL, data->fall_nominal);
    clock_set_parameter(clock, CLOCK_FALL, CLOCK_LOWER_RANGE, data->fall_min);
    clock_set_parameter(clock, CLOCK_FALL, CLOCK_UPPER_RANGE, data->fall_max);
}

int stg_network_connect_clock(network_t* network, stg_t* stg) {
    stg_clock_data_t* data = get_clock(stg);
    if (!data)
        return 1;

    /* the latch type of the edge kind */
    const int edge_kind = get_int(stg, STG_EDGE_KIND);
    const int type = edge_kind == 0 ? RISING_EDGE : edge_kind == 1 ? FALLING_EDGE : UNKNOWN;

    /* the clock input, made when missing */
    node_t* clock_input = network_find_node(network, data->name);
    if (clock_input && clock_input->type != NODE_PI) {
        fprintf(quorerr, "clock input %s names a node that is not a primary input\n", data->name);
        return 0;
    }
    if (!clock_input) {
        clock_input = node_alloc();
        clock_input->name = util_strsav(data->name);
        network_add_primary_input(network, clock_input);
    }
    if (type == UNKNOWN)
        return 1;

    /* the control: the input's first reader, or a new output it drives */
    node_t* control;
    if (node_num_fanout(clock_input) > 0) {
        control = node_get_fanout(clock_input, 0);
        fprintf(quorout, "Fanouts present for clcok input\n");
    } else {
        control = network_add_fake_primary_output(network, clock_input);
    }
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        latch_set_control(latch, control);
        latch->synch_type = type;
    }
    return 1;
}
