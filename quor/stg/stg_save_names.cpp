// Names of a state transition graph taken from the network that carries it:
// the real outputs, the real inputs other than clocks, made-up names when
// the network has none, and the record of the network's single clock.
#include <string>

#include "clock/clock.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "util/util.h"

using namespace stg_internal;

namespace {

// "<prefix>_0", "<prefix>_1", ... : `count` new names.
array_t* made_up_names(const char* prefix, int count) {
    array_t* names = array_make(char*, count);
    for (int i = 0; i < count; i++)
        array_store_last(char*, names,
                         util_strsav((std::string(prefix) + "_" + std::to_string(i)).c_str()));
    return names;
}

int count_real_outputs(network_t* network) {
    int count = 0;
    for (lsHandle_t* item = network->po->first; item; item = item->next)
        count += network_is_real_po(network, (node_t*)item->data);
    return count;
}

// Copies of the long names of the real outputs, in output order.
array_t* real_output_names(network_t* network) {
    array_t* names = array_make(char*, 0);
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (network_is_real_po(network, node))
            array_store_last(char*, names, util_strsav(node->name));
    }
    return names;
}

// Copies of the long names of the real inputs that name no clock, in input
// order.
array_t* real_input_names(network_t* network) {
    array_t* names = array_make(char*, 0);
    for (lsHandle_t* item = network->pi->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (network_is_real_pi(network, node) && !clock_get_by_name(network, node->name))
            array_store_last(char*, names, util_strsav(node->name));
    }
    return names;
}

} // namespace

// A new record of the clock for the network's current setting.
stg_clock_data_t* stg_internal::clock_data_of(network_t* network, clock_rec_t* clock) {
    stg_clock_data_t* data = ALLOC(stg_clock_data_t, 1);
    data->name = util_strsav(clock_name(clock));
    data->cycle_time = clock_get_cycletime(network);
    data->rise_nominal = clock_get_parameter(clock, CLOCK_RISE, CLOCK_NOMINAL);
    data->fall_nominal = clock_get_parameter(clock, CLOCK_FALL, CLOCK_NOMINAL);
    data->rise_min = clock_get_parameter(clock, CLOCK_RISE, CLOCK_LOWER_RANGE);
    data->fall_min = clock_get_parameter(clock, CLOCK_FALL, CLOCK_LOWER_RANGE);
    data->rise_max = clock_get_parameter(clock, CLOCK_RISE, CLOCK_UPPER_RANGE);
    data->fall_max = clock_get_parameter(clock, CLOCK_FALL, CLOCK_UPPER_RANGE);
    return data;
}

clock_rec_t* stg_internal::only_clock(network_t* network) {
    lsGen_t* gen = clock_gen_clocks(network);
    lsGeneric clock = nullptr;
    lsNext(gen, &clock, nullptr);
    lsFinish(gen);
    return (clock_rec_t*)clock;
}

int stg_save_names(network_t* network, stg_t* stg, int verbose) {
    if (!network || !stg)
        return 0;

    /* output names: the real outputs, made-up names without any */
    if (!stg_get_names(stg, 0)) {
        const int count = count_real_outputs(network);
        const int width = get_int(stg, STG_NUM_OUTPUTS);
        if (count == 0) {
            stg_set_names(stg, made_up_names("OUT", width), 0);
        } else if (count != width) {
            fprintf(quorerr, "Number of outputs in the STG and the BLIF file do not match.\n");
            fprintf(quorerr, "Output names from the BLIF file are ignored.\n");
            return 1;
        } else {
            stg_set_names(stg, real_output_names(network), 0);
        }
    }

    /* input names: the real inputs other than clocks, made-up names without any */
    if (!stg_get_names(stg, 1)) {
        const int count =
            network_num_pi(network) - lsLength(network->latch) - network_num_clock(network);
        const int width = get_int(stg, STG_NUM_INPUTS);
        if (count <= 0) {
            stg_set_names(stg, made_up_names("IN", width), 1);
        } else if (count != width) {
            if (verbose) {
                fprintf(quorerr, "Number of inputs in the STG and the BLIF file do not match.\n");
                fprintf(quorerr, "Input names from the BLIF file are ignored.\n");
            }
            return 1;
        } else {
            stg_set_names(stg, real_input_names(network), 1);
        }
    }

    /* the clock record of a network with a single clock */
    if (network_num_clock(network) == 1) {
        free_clock_data(get_clock(stg));
        g_set_g_slot_static(stg, STG_CLOCK_DATA, clock_data_of(network, only_clock(network)));
    }
    return 0;
}
