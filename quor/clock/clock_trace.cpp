// Tracing a node back through its fanins to the clock input that drives it.
#include "clock/clock_internal.h"
#include "network/network.h"
#include "node/node.h"

namespace {

// The clock reached from `node`, adding the delay and phase of the path on
// the way back.
clock_rec_t* visit(network_t* network, node_t* node, delay_model_t model, delay_time_t* delay,
                   int* phase) {
    /* an output stands for its driver; an input is a clock or not */
    if (node->type == NODE_PO)
        node = node_get_fanin(node, 0);
    if (node->type == NODE_PI)
        return clock_get_by_name(network, node->name);

    /* the first fanin that leads to a clock */
    for (int i = 0; i < node_num_fanin(node); i++) {
        node_t* fanin = node_get_fanin(node, i);
        clock_rec_t* clock = visit(network, fanin, model, delay, phase);
        if (!clock)
            continue;
        delay_time_t pin = delay_node_pin(node, i, model);
        delay->rise += pin.rise;
        delay->fall += pin.fall;
        switch (node_input_phase(node, fanin)) {
        case PHASE_BINATE:
            *phase = 2;
            break;
        case PHASE_NEG_UNATE:
            if (*phase != 2)
                *phase = 1 - *phase;
            break;
        default:
            break;
        }
        return clock;
    }
    return nullptr;
}

} // namespace

clock_rec_t* clock_get_transitive_clock(network_t* network, node_t* node, delay_model_t model,
                                        delay_time_t* delay_out, int* phase_out) {
    delay_time_t delay{0.0, 0.0};
    int phase = 0;
    clock_rec_t* clock = visit(network, node, model, &delay, &phase);
    *delay_out = delay;
    *phase_out = phase;
    return clock;
}
