// A whole network minimised as one multiple-output two-level function.
#include "astg/astg.h"
#include "clock/clock.h"
#include "delay/delay.h"
#include "espresso/espresso.h"
#include "latch/latch.h"
#include "network/network.h"
#include "st/st.h"
#include "stg/stg.h"

namespace {

// Carries each latch of `from` whose ends survive by long name in `to`.
void carry_latches(network_t* from, network_t* to) {
    for (lsHandle_t* item = from->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        node_t* input = network_find_node(to, latch->latch_input->name);
        node_t* output = network_find_node(to, latch->latch_output->name);
        if (!input || !output)
            continue;
        latch_t* carried = latch_alloc();
        carried->latch_input = input;
        carried->latch_output = output;
        carried->initial_value = latch->initial_value;
        carried->current_value = latch->current_value;
        carried->synch_type = latch->synch_type;
        carried->gate = latch->gate;
        if (latch->control)
            latch_set_control(carried, network_find_node(to, latch->control->name));
        st_insert(to->latch_table, (char*)input, (char*)carried);
        st_insert(to->latch_table, (char*)output, (char*)carried);
        lsNewEnd(to->latch, (lsGeneric)carried, nullptr);
    }
}

} // namespace

network_t* network_espresso(network_t* network) {
    /* step 1: the network as a PLA */
    PLA_t* pla = network_to_pla(network);
    if (!pla)
        return nullptr;

    /* step 2: the OFF-set */
    if (pla->off_set)
        sf_free(pla->off_set);
    if (pla->dc_set) {
        pla->off_set = complement(cube2list(pla->on_set, pla->dc_set));
    } else {
        pla->dc_set = sf_new(0, cube.num_parts);
        pla->off_set = complement(cube1list(pla->on_set));
    }

    /* step 3: minimised */
    pla->on_set = espresso(pla->on_set, pla->dc_set, pla->off_set);

    /* step 4: the new network */
    network_t* result = pla_to_network(pla);
    if (!result) {
        discard_pla(pla);
        return nullptr;
    }

    /* step 5: name, delay data and don't-care network of the old one */
    network_set_name(result, network_name(network));
    delay_network_dup(result, network);
    result->dc_network = network_dup(network->dc_network);

    /* steps 6 and 7: latches, state graphs and clocks */
    carry_latches(network, result);
    result->stg = stg_dup(network->stg);
    result->astg = astg_dup(network->astg);
    network_clock_dup(network, result);

    /* step 8 */
    discard_pla(pla);
    return result;
}
