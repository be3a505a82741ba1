// Names of nodes in the FPGA net lists: mapped written names, and the nets
// of an XNF net list, where a node read only by a latch stands for the
// latch's register.
#include "array/array.h"
#include "io/io_internal.h"
#include "latch/latch.h"
#include "network/network.h"
#include "util/util.h"

namespace {

// "GND" or "VDD" for a node of the constant sets, else null.
const char* constant_net(node_t* node, st_table_t* vdd_nodes, st_table_t* gnd_nodes) {
    if (st_lookup(gnd_nodes, (const char*)node, nullptr))
        return "GND";
    if (st_lookup(vdd_nodes, (const char*)node, nullptr))
        return "VDD";
    return nullptr;
}

// 1 for a primary output that is a latch input.
int is_latch_input(node_t* node) {
    return node->type == NODE_PO && network_latch_end(node) != nullptr;
}

} // namespace

char* node_decide_name(node_t* node, int short_names) {
    return util_map_pathname(io_name(node, short_names));
}

array_t* xnf_latches_fed(node_t* node) {
    array_t* latches = array_make(latch_t*, 0);
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) {
        if (is_latch_input(fanout))
            array_store_last(latch_t*, latches, latch_from_node(fanout));
    }
    return latches;
}

latch_t* xnf_register_of(node_t* node) {
    /* the readers: latch inputs, and internal nodes and real outputs */
    latch_t* latch = nullptr;
    int latch_inputs = 0, other_readers = 0;
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) {
        if (is_latch_input(fanout)) {
            latch_inputs++;
            latch = latch_from_node(fanout);
        } else if (fanout->type == NODE_INTERNAL ||
                   (fanout->type == NODE_PO && network_is_real_po(fanout->network, fanout))) {
            other_readers++;
        }
    }
    return latch_inputs == 1 && other_readers == 0 ? latch : nullptr;
}

const char* node_pld_name(node_t* node, st_table_t* vdd_nodes, st_table_t* gnd_nodes) {
    if (const char* net = constant_net(node, vdd_nodes, gnd_nodes))
        return net;

    /* a register's node, and a latch input, stand for the latch output */
    if (latch_t* latch = node->type == NODE_PO ? nullptr : xnf_register_of(node))
        node = latch->latch_output;
    else if (is_latch_input(node))
        node = network_latch_end(node);

    if (const char* net = constant_net(node, vdd_nodes, gnd_nodes))
        return net;
    return node_decide_name(node, 0);
}
