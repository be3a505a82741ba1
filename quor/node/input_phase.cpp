// The phase in which a fanin stands in a node's cubes.
#include "node/node_internal.h"
#include "util/util.h"

namespace {

const char input_phase_source[] = "node/iphase";

} // namespace

input_phase_t node_input_phase(node_t* f, node_t* fanin) {
    if (f->type == NODE_PO)
        fail(input_phase_source, 22,
             "node_input_phase: primary output node does not have a function");
    int position = node_get_fanin_index(f, fanin);
    if (position < 0)
        return PHASE_NONE;

    /* the literals of the fanin over all cubes */
    int positive = 0, negative = 0;
    for (int c = 0; c < f->F->count; c++) {
        switch (node_variable_bits(sf_set(f->F, c), position)) {
        case 2:
            positive = 1;
            break;
        case 1:
            negative = 1;
            break;
        case 3:
            break;
        default:
            fail(input_phase_source, 42, "node_input_phase: bad cube");
        }
    }
    if (positive && negative)
        return PHASE_BINATE;
    if (positive)
        return PHASE_POS_UNATE;
    return negative ? PHASE_NEG_UNATE : PHASE_NONE;
}
