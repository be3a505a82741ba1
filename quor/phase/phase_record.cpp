// Applying a phase assignment to the network: every inverted node is
// implemented inverted, then the inverters are cleaned up.
#include "phase/phase_internal.h"

namespace {

// The node implemented inverted: its complement with every reader adjusted
// (unmapped), or gates computing the same function through the dual gate
// (library mode).
void phase_node_invert(network_t* network, node_t* node) {
    if (phase_keep_mapped())
        phase_lib_node_invert(network, node);
    else
        node_invert(node);
}

} // namespace

void phase_record(network_t* network, phase_t* phase) {
    /* 1: the inverted nodes */
    for (sm_row_t* row : phase->rows) {
        phase_node_t* record = phase_record_of(row);
        if (record->inverted)
            phase_node_invert(network, record->node);
    }

    /* 2: inverters cleaned up */
    if (phase_keep_mapped()) {
        map_remove_inverter(network, nullptr);
    } else {
        network_sweep(network);
        add_inv_network(network);
    }
}
