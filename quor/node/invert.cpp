// Inverting a node in place: the node computes its complement, its internal
// fanouts read it complemented, and the primary outputs it drives get an
// inverter in front, so the network's function is unchanged.
#include <vector>

#include "factor/factor.h"
#include "network/network.h"
#include "node/node_internal.h"
#include "util/util.h"

namespace {

const char invert_source[] = "node/invert";

// The literal at `pin` of every cube of a fanout reversed.
void reverse_literal(node_t* fanout, int pin) {
    for (int c = 0; c < fanout->F->count; c++) {
        set_t cube = sf_set(fanout->F, c);
        switch (node_variable_bits(cube, pin)) {
        case 1:
        case 2:
            cube[(2 * pin) / 32 + 1] ^= 3u << ((2 * pin) % 32);
            break;
        case 3:
            break;
        default:
            fail(invert_source, 63, "node_invert: bad cube literal");
        }
    }
    node_invalid(fanout);
}

} // namespace

int node_invert(node_t* f) {
    if (node_is_terminal(f))
        return 0;
    node_require_function(f, invert_source, 30, "node_invert: node does not have a function");

    /* f computes its complement; the old cover is the new off-set */
    if (f->R) {
        sf_free(f->R);
        f->R = nullptr;
    }
    node_complement(f);
    set_family_t* F = f->F;
    f->F = f->R;
    f->R = F;
    f->cover_minimal = 1;
    node_minimum_base(f);

    /* internal fanouts read the complement; outputs are collected */
    if (f->network) {
        std::vector<node_t*> outputs;
        lsGen_t* gen;
        node_t* fanout;
        int pin;
        foreach_fanout_pin(f, gen, fanout, pin) {
            if (fanout->type == NODE_INTERNAL)
                reverse_literal(fanout, pin);
            else if (fanout->type == NODE_PO)
                outputs.push_back(fanout);
            else
                fail(invert_source, 74, "node_invert: bad node type");
        }

        /* one inverter in front of the outputs */
        if (!outputs.empty()) {
            node_t* inverter = node_literal(f, 0);
            network_add_node(f->network, inverter);
            for (node_t* output : outputs)
                node_patch_fanin(output, f, inverter);
        }
    }

    factor_invalid(f);
    return 1;
}
