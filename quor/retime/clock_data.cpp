// What retiming needs of a network's latches: their common clocked type and
// clock, whether initial states can be kept, and the delay and area of the
// library's flip-flop.
#include "error/error.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "retime/retime_internal.h"

namespace {

// The flip-flop's area, and its delay at its own input load when positive.
int flip_flop_data(int latch_type, double* register_area, double* register_delay) {
    // The lookup goes by trigger type, so a library can pass for rising-edge latches and still
    // fail here for falling-edge ones.
    lib_gate_t* flip_flop = retime_flip_flop(latch_type);
    if (!flip_flop) {
        error_append("Appropriate D-FF not in the library\n");
        return 1;
    }
    *register_area = lib_gate_area(flip_flop);
    // The load comes from the gate's first input pin. A gate without inputs has no delay_info
    // entry to read, so it is simulated at 0.0.
    double load = lib_gate_num_in(flip_flop) > 0 ? flip_flop->delay_info[0]->load : 0.0;
    double delay = retime_simulate_gate(flip_flop, load);
    // A zero or negative result leaves the caller's register_delay as it was, while the area above
    // is always overwritten.
    if (delay > 0.0)
        *register_delay = delay;
    return 0;
}

} // namespace

// Returns 0 on success, or 1 with the reason in the error text. The flag, delay and area are
// written only in some cases, so callers must preset them.
int retime_get_clock_data(network_t* network, int mapped, int* unknown_type, int* initial_state_flag,
                          int* latch_type, double* register_delay, double* register_area) {
    *unknown_type = 0;
    *latch_type = UNKNOWN;

    /* the latches' types, clocks and initial values */
    bool no_known_value = true;
    latch_t* previous_clocked = nullptr;
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        int type = latch->synch_type;
        if (type == UNKNOWN) {
            *unknown_type = 1;
        } else if (type != RISING_EDGE && type != FALLING_EDGE) {
            error_append("Retiming not supported for TRANSPARENT latches\n");
            return 1;
        } else {
            if (!previous_clocked) {
                *latch_type = type;
            } else if (type != *latch_type) {
                error_append("ERROR: Synchronization types of clocked latches differ\n");
                return 1;
            } else if (previous_clocked->control && latch->control != previous_clocked->control) {
                error_append("ERROR: Latches not clocked by same signal\n");
                return 1;
            }
            // Each clocked latch is compared with the one before it. Controls A, A, B fail at the
            // third latch.
            previous_clocked = latch;
        }
        if (latch->initial_value <= 1)
            no_known_value = false;
    }
    // The flag is only ever cleared here. One latch with a value of at most 1 leaves it alone; an
    // empty latch list clears it.
    if (no_known_value)
        *initial_state_flag = 0;

    /* the flip-flop of a mapped network */
    if (!mapped || !lib_network_is_mapped(network))
        return 0;
    return flip_flop_data(*latch_type, register_area, register_delay);
}

// Area comes before delay here, the reverse of retime_get_clock_data. Both are double pointers, so
// the compiler won't notice a swap.
int retime_get_dff_info(network_t* network, double* register_area, double* register_delay,
                        int latch_type) {
    if (!lib_network_is_mapped(network))
        return 0;
    return flip_flop_data(latch_type, register_area, register_delay);
}

// Runs the full latch check and drops its results. A refusal leaves its message in the error text.
int retime_is_network_retimable(network_t* network) {
    int unknown_type, initial_state_flag = 1, latch_type;
    double register_delay = 0.0, register_area = 1.0;
    return retime_get_clock_data(network, lib_network_is_mapped(network), &unknown_type,
                                 &initial_state_flag, &latch_type, &register_delay,
                                 &register_area) == 0;
}

void retime_report_unknown_type(int unknown_type, int latch_type) {
    // Nothing is printed when every latch is unknown, since no clocked latch then supplied a type
    // to assume.
    if (unknown_type && latch_type != UNKNOWN)
        fprintf(quorout, "Latches with unknown synchronization type assumed %s triggered\n",
                latch_type == RISING_EDGE ? "rising edge" : "falling_edge");
}
